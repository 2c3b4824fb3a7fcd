// One running copy per user: the lock itself, and the organizer started twice
// as real processes.
#include "catalogue.h"
#include "platform/instancelock.h"

#include <QLockFile>
#include <QProcess>
#include <QtTest>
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

// A program folder of its own: a copy of the organizer beside a copy of the
// shipped catalogue whose base paths and first volume are set, so that it
// starts without asking anything. Each copy gets a private runtime folder.
struct Installation {
  qvo::test::TempCatalogue catalogue;
  QTemporaryDir runtime;
  QString program;

  QString lockFile() const { return QDir(runtime.path()).filePath(QStringLiteral("Quarvo.lock")); }

  void start(QProcess& process) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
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

 private:
  QTemporaryDir ownRuntime_;
  std::unique_ptr<Installation> inst_;
};

void TestInstance::initTestCase() {
  QVERIFY(ownRuntime_.isValid());
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(ownRuntime_.path()));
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
  QCOMPARE(lock.fileName(), QDir(ownRuntime_.path()).filePath(QStringLiteral("Quarvo.lock")));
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

QTEST_GUILESS_MAIN(TestInstance)
#include "tst_instance.moc"
