// One running copy per user and one organizer per catalogue: the locks
// themselves, what the organizer makes of them at start, and the organizer
// started as real processes beside another copy, a migration and a runtime
// folder that refuses the lock. Run as root, the test gives up root first,
// so that folder modes apply.
#include "catalogue.h"
#include "platform/cataloguelock.h"
#include "platform/instancelock.h"
#include "scripteddialogs.h"
#include "shell/startlocks.h"

#include <QLockFile>
#include <QProcess>
#include <QtTest>
#include <map>
#include <memory>

namespace {

QString sqlText(QString s) { return u'\'' + s.replace(u'\'', QLatin1String("''")) + u'\''; }

// The process id written in a lock file; 0 when there is no readable lock.
qint64 lockOwner(const QString& file) {
  QLockFile probe(file);
  qint64 pid = 0;
  QString host, app;
  return probe.getLockInfo(&pid, &host, &app) ? pid : 0;
}

// Whether the process has the file open.
bool hasOpen(qint64 pid, const QString& file) {
  const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
  for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
    if (fd.symLinkTarget() == file) return true;
  return false;
}

// The per-user lock of a session whose runtime folder is another (and whose
// temporary folder too, when given), for this process.
std::unique_ptr<qvo::InstanceLock> runtimeLockIn(const QString& runtime, const QString& temporary = QString()) {
  const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
  const QByteArray savedTemporary = qgetenv("TMPDIR");
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
  if (!temporary.isEmpty()) qputenv("TMPDIR", QFile::encodeName(temporary));
  auto lock = std::make_unique<qvo::InstanceLock>(QStringLiteral("Quarvo"));
  qputenv("XDG_RUNTIME_DIR", savedRuntime);
  if (savedTemporary.isEmpty()) qunsetenv("TMPDIR");
  else qputenv("TMPDIR", savedTemporary);
  return lock;
}

void setMode(const QString& path, QFile::Permissions mode) { QVERIFY(QFile::setPermissions(path, mode)); }
const QFile::Permissions kReadOnlyFolder = QFile::ReadOwner | QFile::ExeOwner;
const QFile::Permissions kOwnFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// A program folder of its own: a copy of the organizer beside a copy of the
// shipped catalogue whose base paths and first volume are set, so that it
// starts without asking anything. Each copy gets a private runtime folder.
struct Installation {
  qvo::test::TempCatalogue catalogue;
  QTemporaryDir runtime;
  QString program;

  QString lockFile() const { return QDir(runtime.path()).filePath(QStringLiteral("Quarvo.lock")); }

  void start(QProcess& process) const { start(process, runtime.path()); }
  // Started in a session whose runtime folder is another (and whose
  // temporary folder too, when given).
  void start(QProcess& process, const QString& runtimeFolder, const QString& temporary = QString()) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
    if (!temporary.isEmpty()) env.insert(QStringLiteral("TMPDIR"), temporary);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(catalogue.folder());
    process.start(program, {});
  }
};

}  // namespace

class TestInstance : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void lockFileInRuntimeFolder();
  void secondLockInSameProcessFails();
  void secondCopyEndsSilently();
  void staleLockDoesNotBlockStart();
  void runtimeLockAttempts_data();
  void runtimeLockAttempts();
  void catalogueLockAttempts_data();
  void catalogueLockAttempts();
  void catalogueLockFollowsItsFolder();
  void organizerStart_data();
  void organizerStart();
  void organizerThatMustNotStart_data();
  void organizerThatMustNotStart();

 private:
  std::unique_ptr<QTemporaryDir> ownRuntime_;
  std::unique_ptr<Installation> inst_;
};

void TestInstance::initTestCase() {
  QVERIFY(qvo::test::dropRootPrivileges());
  // Made after giving up root, so that it can be written and removed.
  ownRuntime_ = std::make_unique<QTemporaryDir>();
  QVERIFY(ownRuntime_->isValid());
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(ownRuntime_->path()));
}

void TestInstance::init() {
  inst_ = std::make_unique<Installation>();
  Installation& in = *inst_;
  QVERIFY(in.runtime.isValid());
  // The program and whatever libraries lie beside it.
  const QFileInfo built(QStringLiteral(QVO_PROGRAM_FILE));
  in.program = QDir(in.catalogue.folder()).filePath(built.fileName());
  QVERIFY(QFile::copy(built.filePath(), in.program));
  for (const QFileInfo& lib : built.dir().entryInfoList({QStringLiteral("*.so*")}, QDir::Files))
    QVERIFY(QFile::copy(lib.filePath(), QDir(in.catalogue.folder()).filePath(lib.fileName())));

  const auto base = [&](const QString& name) { return sqlText(in.catalogue.makeFolder(name) + u'/'); };
  in.catalogue.execute(QStringLiteral("update config set base_path = %1, archive_path = %2, db_backup_path = %3")
                           .arg(base(QStringLiteral("Common")), base(QStringLiteral("Archive")),
                                base(QStringLiteral("Backup"))));
  in.catalogue.execute(QStringLiteral("insert into volumes(volume) values(1000)"));
  QDir().mkpath(in.catalogue.folder() + QStringLiteral("/Common/1000"));
}

void TestInstance::cleanup() { inst_.reset(); }

void TestInstance::lockFileInRuntimeFolder() {
  qvo::InstanceLock lock(QStringLiteral("Quarvo"));
  QCOMPARE(lock.fileName(), QDir(ownRuntime_->path()).filePath(QStringLiteral("Quarvo.lock")));
  QVERIFY(!QFile::exists(lock.fileName()));
  QVERIFY(lock.acquire());
  QCOMPARE(lockOwner(lock.fileName()), QCoreApplication::applicationPid());
}

void TestInstance::secondLockInSameProcessFails() {
  auto first = std::make_unique<qvo::InstanceLock>(QStringLiteral("Quarvo"));
  QVERIFY(first->acquire());
  qvo::InstanceLock second(QStringLiteral("Quarvo"));
  QVERIFY(!second.acquire());
  // Another name is another lock.
  qvo::InstanceLock other(QStringLiteral("QuarvoOther"));
  QVERIFY(other.acquire());
  // Released with its holder.
  first.reset();
  QVERIFY(second.acquire());
}

void TestInstance::secondCopyEndsSilently() {
  QProcess first;
  inst_->start(first);
  QVERIFY2(first.waitForStarted(20000), qPrintable(first.errorString()));
  QTRY_COMPARE_WITH_TIMEOUT(lockOwner(inst_->lockFile()), first.processId(), 20000);

  QProcess second;
  inst_->start(second);
  QVERIFY2(second.waitForFinished(20000), "the second copy is still running");
  QCOMPARE(second.exitStatus(), QProcess::NormalExit);
  QCOMPARE(second.exitCode(), 0);
  QCOMPARE(second.readAllStandardOutput(), QByteArray());
  QCOMPARE(second.readAllStandardError(), QByteArray());

  QCOMPARE(first.state(), QProcess::Running);
  QCOMPARE(lockOwner(inst_->lockFile()), first.processId());
  first.terminate();
  QVERIFY(first.waitForFinished(20000));
}

void TestInstance::staleLockDoesNotBlockStart() {
  QProcess dead;
  inst_->start(dead);
  QTRY_COMPARE_WITH_TIMEOUT(lockOwner(inst_->lockFile()), dead.processId(), 20000);
  const qint64 deadPid = dead.processId();
  dead.kill();
  QVERIFY(dead.waitForFinished(20000));
  QCOMPARE(lockOwner(inst_->lockFile()), deadPid);  // left behind

  QProcess next;
  inst_->start(next);
  QVERIFY2(next.waitForStarted(20000), qPrintable(next.errorString()));
  QTRY_COMPARE_WITH_TIMEOUT(lockOwner(inst_->lockFile()), next.processId(), 20000);
  QCOMPARE(next.state(), QProcess::Running);
  next.terminate();
  QVERIFY(next.waitForFinished(20000));
}

void TestInstance::runtimeLockAttempts_data() {
  QTest::addColumn<QString>("situation");
  QTest::addColumn<int>("state");
  QTest::addColumn<QString>("reason");
  QTest::newRow("free") << "free" << int(qvo::LockAttempt::Taken) << QString();
  QTest::newRow("held by another copy") << "held" << int(qvo::LockAttempt::Held) << QString();
  QTest::newRow("left by a copy that ended") << "stale" << int(qvo::LockAttempt::Taken) << QString();
  // Not "another copy runs": the file cannot be made at all. (A runtime
  // folder that its owner cannot write is passed over for the temporary
  // folder, whose refusal then counts.)
  QTest::newRow("runtime and temporary folders refuse") << "read-only" << int(qvo::LockAttempt::CannotMake)
                                                        << "Permission denied";
}

void TestInstance::runtimeLockAttempts() {
  QFETCH(QString, situation);
  QFETCH(int, state);
  QFETCH(QString, reason);
  QTemporaryDir runtime;
  QVERIFY(runtime.isValid());
  std::unique_ptr<qvo::InstanceLock> other;
  if (situation == u"held") {
    other = runtimeLockIn(runtime.path());
    QVERIFY(other->acquire());
  }
  if (situation == u"stale") {
    QFile left(QDir(runtime.path()).filePath(QStringLiteral("Quarvo.lock")));
    QVERIFY(left.open(QIODevice::WriteOnly));
    left.write("999999999\nQuarvo\n" + QSysInfo::machineHostName().toUtf8() + "\n");
  }
  if (situation == u"read-only") setMode(runtime.path(), kReadOnlyFolder);
  auto lock = situation == u"read-only" ? runtimeLockIn(runtime.filePath(QStringLiteral("gone")), runtime.path())
                                        : runtimeLockIn(runtime.path());
  const qvo::LockAttempt attempt = lock->acquire();
  setMode(runtime.path(), kOwnFolder);
  QCOMPARE(int(attempt.state), state);
  QCOMPARE(bool(attempt), state == qvo::LockAttempt::Taken);
  QCOMPARE(attempt.folder, runtime.path());
  QCOMPARE(attempt.reason, reason);
}

void TestInstance::catalogueLockAttempts_data() {
  QTest::addColumn<QString>("situation");
  QTest::addColumn<int>("state");
  QTest::addColumn<QString>("reason");
  QTest::newRow("free") << "free" << int(qvo::LockAttempt::Taken) << QString();
  QTest::newRow("held by the setup") << "setup" << int(qvo::LockAttempt::Held) << QString();
  QTest::newRow("left by a holder that ended") << "stale" << int(qvo::LockAttempt::Taken) << QString();
  QTest::newRow("folder read-only") << "read-only" << int(qvo::LockAttempt::CannotMake) << "Permission denied";
  QTest::newRow("folder read-only, file left there") << "read-only, stale" << int(qvo::LockAttempt::Taken) << QString();
  QTest::newRow("folder missing") << "missing" << int(qvo::LockAttempt::CannotMake) << "No such file or directory";
}

void TestInstance::catalogueLockAttempts() {
  QFETCH(QString, situation);
  QFETCH(int, state);
  QFETCH(QString, reason);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString folder = situation == u"missing" ? dir.filePath(QStringLiteral("gone")) : dir.path();
  const QString catalogue = folder + QStringLiteral("/Quarvo_DB12.quarvo");
  const QString lockFile = catalogue + QStringLiteral(".lock");
  QCOMPARE(qvo::CatalogueLock::lockFilePath(catalogue), lockFile);
  qvo::CatalogueLock setup(catalogue, qvo::CatalogueLock::Role::Migration);
  if (situation == u"setup") QVERIFY(setup.acquire());
  if (situation.endsWith(u"stale")) {
    QFile left(lockFile);
    QVERIFY(left.open(QIODevice::WriteOnly));
    left.write("999999999\nmigration\n");
  }
  if (situation.startsWith(u"read-only")) setMode(folder, kReadOnlyFolder);

  const qint64 self = QCoreApplication::applicationPid();
  {
    qvo::CatalogueLock lock(catalogue, qvo::CatalogueLock::Role::Organizer);
    const qvo::LockAttempt attempt = lock.acquire();
    QCOMPARE(int(attempt.state), state);
    QCOMPARE(bool(attempt), state == qvo::LockAttempt::Taken);
    QCOMPARE(lock.isTaken(), bool(attempt));
    QCOMPARE(attempt.folder, folder);
    QCOMPARE(attempt.reason, reason);
    // The file says who holds it, for the one that meets it.
    const qvo::CatalogueLock::Holder holder = qvo::CatalogueLock::holder(catalogue);
    if (attempt.taken()) {
      QCOMPARE(int(holder.role), int(qvo::CatalogueLock::Role::Organizer));
      QCOMPARE(holder.pid, self);
      // Another lock of the same file, even in this process, meets it.
      qvo::CatalogueLock second(catalogue, qvo::CatalogueLock::Role::Migration);
      QCOMPARE(int(second.acquire().state), int(qvo::LockAttempt::Held));
    } else if (attempt.held()) {
      QCOMPARE(int(holder.role), int(qvo::CatalogueLock::Role::Migration));
      QCOMPARE(holder.pid, self);
    }
  }
  // Let go: the next one takes it, and nothing is left beside the catalogue
  // where the folder could be written (a read-only one keeps the file it had).
  setMode(dir.path(), kOwnFolder);
  if (situation == u"missing") return;
  setup.release();
  QCOMPARE(QFileInfo::exists(lockFile), situation == u"read-only, stale");
  qvo::CatalogueLock next(catalogue, qvo::CatalogueLock::Role::Organizer);
  QVERIFY(next.acquire());
}

// A migration renames the program folders under its locks: the lock goes
// with its file, and is removed from where the file went.
void TestInstance::catalogueLockFollowsItsFolder() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString before = dir.filePath(QStringLiteral("Quarvo.new"));
  const QString after = dir.filePath(QStringLiteral("Quarvo"));
  QVERIFY(QDir().mkpath(before));
  qvo::CatalogueLock setup(before + QStringLiteral("/Quarvo_DB12.quarvo"), qvo::CatalogueLock::Role::Migration);
  QVERIFY(setup.acquire());
  QVERIFY(QDir().rename(before, after));
  const QString catalogue = after + QStringLiteral("/Quarvo_DB12.quarvo");
  qvo::CatalogueLock organizer(catalogue, qvo::CatalogueLock::Role::Organizer);
  QCOMPARE(int(organizer.acquire().state), int(qvo::LockAttempt::Held));
  QCOMPARE(int(qvo::CatalogueLock::holder(catalogue).role), int(qvo::CatalogueLock::Role::Migration));
  setup.followMove(catalogue);
  setup.release();
  QVERIFY(!QFileInfo::exists(catalogue + QStringLiteral(".lock")));
  QVERIFY(organizer.acquire());
}

void TestInstance::organizerStart_data() {
  QTest::addColumn<QString>("own");      // the per-user lock: taken, held, refused
  QTest::addColumn<QString>("holder");   // of the catalogue's lock: none, organizer, migration, index, read-only
  QTest::addColumn<int>("start");
  QTest::addColumn<QString>("message");  // <catalogue>, <pid> (this process), <folder> (the catalogue's)
  using Start = qvo::OrganizerLocks::Start;
  QTest::newRow("alone") << "taken" << "none" << int(Start::Go) << QString();
  QTest::newRow("second copy of this user") << "held" << "organizer" << int(Start::EndSilently) << QString();
  QTest::newRow("copy of this user on another catalogue") << "held" << "none" << int(Start::EndSilently) << QString();
  const QString migrating = QStringLiteral("Quarvo cannot start : Quarvo Setup is migrating it to a new version (process <pid>).\n"
                                           "Start Quarvo again when the migration is over.");
  QTest::newRow("setup of this session migrating") << "held" << "migration" << int(Start::Refused) << migrating;
  QTest::newRow("setup of another session migrating") << "taken" << "migration" << int(Start::Refused) << migrating;
  QTest::newRow("organizer of another session")
      << "taken" << "organizer" << int(Start::Refused)
      << "Quarvo cannot start : it is already running on the database <catalogue> (process <pid>), in another session.";
  QTest::newRow("document index being updated")
      << "taken" << "index" << int(Start::Refused)
      << "Quarvo cannot start : the document index of the database <catalogue> is being updated (process <pid>).\n"
         "Start Quarvo again when the update is over.";
  QTest::newRow("runtime folder refuses its lock")
      << "refused" << "none" << int(Start::Refused)
      << "Quarvo cannot start : its lock file cannot be made in /run/user/1000 : Permission denied !";
  QTest::newRow("catalogue folder read-only")
      << "taken" << "read-only" << int(Start::Refused)
      << "Quarvo cannot start : its lock file cannot be made in <folder> : Permission denied !";
}

void TestInstance::organizerStart() {
  QFETCH(QString, own);
  QFETCH(QString, holder);
  QFETCH(int, start);
  QFETCH(QString, message);
  qvo::test::TestServices services;
  const QString catalogue = inst_->catalogue.file();
  const QString folder = inst_->catalogue.folder();
  qvo::LockAttempt ownAttempt;
  ownAttempt.state = own == u"taken" ? qvo::LockAttempt::Taken
                     : own == u"held" ? qvo::LockAttempt::Held
                                      : qvo::LockAttempt::CannotMake;
  ownAttempt.folder = QStringLiteral("/run/user/1000");
  if (own == u"refused") ownAttempt.reason = QStringLiteral("Permission denied");
  const std::map<QString, qvo::CatalogueLock::Role> roles{{QStringLiteral("organizer"), qvo::CatalogueLock::Role::Organizer},
                                                          {QStringLiteral("migration"), qvo::CatalogueLock::Role::Migration},
                                                          {QStringLiteral("index"), qvo::CatalogueLock::Role::DocumentIndex}};
  std::unique_ptr<qvo::CatalogueLock> other;
  if (roles.count(holder)) {
    other = std::make_unique<qvo::CatalogueLock>(catalogue, roles.at(holder));
    QVERIFY(other->acquire());
  }
  if (holder == u"read-only") setMode(folder, kReadOnlyFolder);
  if (!message.isEmpty()) services.dialogs->answerMessage(qvo::Ok);

  qvo::OrganizerLocks locks(catalogue);
  const qvo::OrganizerLocks::Start result = locks.take(ownAttempt);
  setMode(folder, kOwnFolder);
  QCOMPARE(int(result), start);
  const QStringList expected =
      message.isEmpty() ? QStringList{}
                        : QStringList{QString(message)
                                          .replace(QLatin1String("<catalogue>"), catalogue)
                                          .replace(QLatin1String("<pid>"), QString::number(QCoreApplication::applicationPid()))
                                          .replace(QLatin1String("<folder>"), folder)};
  QCOMPARE(services.dialogs->messageTexts(), expected);
  if (!expected.isEmpty()) QCOMPARE(services.dialogs->shown().last().icon, qvo::MsgIcon::Critical);
  // Only a start keeps the catalogue's lock; a refusal leaves it as it found it.
  const bool ours = result == qvo::OrganizerLocks::Start::Go;
  qvo::CatalogueLock probe(catalogue, qvo::CatalogueLock::Role::Migration);
  QCOMPARE(probe.acquire().taken(), !ours && !other);
  if (ours) QCOMPARE(int(qvo::CatalogueLock::holder(catalogue).role), int(qvo::CatalogueLock::Role::Organizer));
}

// The organizer as a program: each case stops it before it opens its
// catalogue, and says why (the box waits for the user, the log has the same).
void TestInstance::organizerThatMustNotStart_data() {
  QTest::addColumn<QString>("situation");
  QTest::addColumn<QString>("message");  // <catalogue>, <pid> (the holder), <temporary> (the organizer's temporary folder)
  const QString migrating = QStringLiteral("Quarvo cannot start : Quarvo Setup is migrating it to a new version (process <pid>).\n"
                                           "Start Quarvo again when the migration is over.");
  // The setup holds the lock beside the catalogue: an organizer whose
  // session has another runtime folder used to start, and what it wrote was
  // lost with the old folder.
  QTest::newRow("setup migrating, organizer of another session") << "setup, other session" << migrating;
  // The setup holds the per-user lock too: the organizer used to end silently.
  QTest::newRow("setup migrating, organizer of this session") << "setup, this session" << migrating;
  QTest::newRow("organizer running in another session")
      << "organizer" << "Quarvo cannot start : it is already running on the database <catalogue> (process <pid>), in another session.";
  // It used to end silently, as if another copy ran.
  QTest::newRow("no runtime folder, temporary folder read-only")
      << "read-only runtime" << "Quarvo cannot start : its lock file cannot be made in <temporary> : Permission denied !";
}

void TestInstance::organizerThatMustNotStart() {
  QFETCH(QString, situation);
  QFETCH(QString, message);
  Installation& in = *inst_;
  const QString catalogue = QFileInfo(in.catalogue.file()).canonicalFilePath();
  QTemporaryDir otherSession;
  QVERIFY(otherSession.isValid());
  qint64 holderPid = QCoreApplication::applicationPid();
  QString runtime = in.runtime.path();
  std::unique_ptr<qvo::InstanceLock> setupOwn;
  std::unique_ptr<qvo::CatalogueLock> setupLock;
  QProcess first;
  if (situation.startsWith(u"setup")) {
    if (situation.endsWith(u"this session")) {
      setupOwn = runtimeLockIn(in.runtime.path());
      QVERIFY(setupOwn->acquire());
    } else {
      runtime = otherSession.path();
    }
    setupLock = std::make_unique<qvo::CatalogueLock>(catalogue, qvo::CatalogueLock::Role::Migration);
    QVERIFY(setupLock->acquire());
  } else if (situation == u"organizer") {
    in.start(first);
    QVERIFY2(first.waitForStarted(20000), qPrintable(first.errorString()));
    QTRY_COMPARE_WITH_TIMEOUT(qvo::CatalogueLock::holder(catalogue).pid, first.processId(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(hasOpen(first.processId(), catalogue), 20000);
    holderPid = first.processId();
    runtime = otherSession.path();
  }
  QString temporary;
  if (situation == u"read-only runtime") {
    // No usable runtime folder, and a temporary folder that cannot be written.
    setMode(runtime, kReadOnlyFolder);
    temporary = runtime;
    runtime += QStringLiteral("/gone");
  }

  QProcess organizer;
  in.start(organizer, runtime, temporary);
  QVERIFY2(organizer.waitForStarted(20000), qPrintable(organizer.errorString()));
  const QString expected = QString(message)
                               .replace(QLatin1String("<catalogue>"), catalogue)
                               .replace(QLatin1String("<pid>"), QString::number(holderPid))
                               .replace(QLatin1String("<temporary>"), temporary);
  QString said;
  QTRY_VERIFY2_WITH_TIMEOUT((said += QString::fromLocal8Bit(organizer.readAllStandardError())).contains(expected),
                            qPrintable(said), 20000);
  // It waits on its box, without its catalogue.
  QCOMPARE(organizer.state(), QProcess::Running);
  QVERIFY(!hasOpen(organizer.processId(), catalogue));
  if (situation != u"read-only runtime") QCOMPARE(qvo::CatalogueLock::holder(catalogue).pid, holderPid);
  organizer.kill();
  QVERIFY(organizer.waitForFinished(20000));
  setMode(in.runtime.path(), kOwnFolder);
  if (first.state() == QProcess::Running) {
    QCOMPARE(lockOwner(in.lockFile()), first.processId());
    first.terminate();
    QVERIFY(first.waitForFinished(20000));
  }
}

QTEST_GUILESS_MAIN(TestInstance)
#include "tst_instance.moc"
