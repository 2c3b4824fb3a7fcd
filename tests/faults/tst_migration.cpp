// Migrating an installation with every call that changes the disk failed in
// turn, and killed at a sample of them: the old version is never lost (it is
// whole under the program's name, in the backup folder or in the verified
// backup), the end window tells a failure whenever the run did not end as a
// clean run does, and Setup started again on the same common base finishes
// or undoes the migration and leaves nothing it does not mention.
#include "campaign.h"
#include "catalogue.h"
#include "setupfixture.h"

#include "platform/application.h"
#include "setup/migrationjournal.h"
#include "setup/migrationrecovery.h"
#include "setup/setupstate.h"
#include "setup/setuputils.h"
#include "setup/softwaresetup.h"

#include <QDir>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace qvo;
using namespace qvo::faults;
using namespace qvo::setup;

namespace {

const QString kOperation = QStringLiteral("Migrating an installation");
const QString kSubjects = QStringLiteral("select id, mots_cles, categorie from qvo_data order by id");

QString commonBase(const QString& fixture) { return fixture + QStringLiteral("/data/MyCBD/"); }

// The child: the migration worker as "Migrate now" starts it, on the
// cabinet named in the fixture; the end window's kind and lines are written
// to outcome.txt.
int runScenario(const ChildArgs& args) {
  test::TestServices services;
  services.mounts->points = {QStringLiteral("/")};
  QFile cabinet(args.fixture + QStringLiteral("/cabinet.txt"));
  if (!cabinet.open(QIODevice::ReadOnly)) return 3;
  SetupState state;
  const QStringList given = QString::fromUtf8(cabinet.readAll()).split(u'\n');
  state.CabFileName = given.value(0);
  state.SetupMode = QString::fromUtf16(kModeMigrate);
  state.CBDPath = QDir(args.data()).canonicalPath() + QStringLiteral("/MyCBD/");
  state.InstallDir = state.CBDPath + QStringLiteral("Quarvo/");
  state.MigrationDir = state.CBDPath + given.value(1) + u'/';
  state.OldVersion = QStringLiteral("1.1.0.4");
  test::RecordingSetupView view;
  TSoftwareSetup worker(state, test::testExecutables(), &view);
  QObject::connect(&worker, &QThread::finished, qApp, [] { QCoreApplication::exit(0); });
  arm();
  worker.start();
  QCoreApplication::exec();
  worker.wait();
  disarm();
  writeShown(args.shownFile(), services.dialogs->shown());
  QSaveFile out(args.fixture + QStringLiteral("/outcome.txt"));
  if (!out.open(QIODevice::WriteOnly)) return 4;
  out.write(QByteArray::number(int(view.outcome.kind)) + '\n' + view.outcome.lines.join(u'\n').toUtf8() + '\n');
  return out.commit() ? 0 : 4;
}

struct Said {
  bool present = false;
  SetupOutcome::Kind kind = SetupOutcome::Failed;
  QStringList lines;
};

Said readSaid(const QString& fixture) {
  const QStringList lines = readLines(fixture + QStringLiteral("/outcome.txt"));
  Said s;
  if (lines.isEmpty()) return s;
  s.present = true;
  s.kind = SetupOutcome::Kind(lines.first().toInt());
  s.lines = lines.mid(1);
  while (!s.lines.isEmpty() && s.lines.last().isEmpty()) s.lines.removeLast();
  return s;
}

// The files of a tree, by path, with their digests.
QMap<QString, QByteArray> filesOf(const Tree& tree, const QString& below) {
  QMap<QString, QByteArray> out;
  const QString prefix = below.isEmpty() ? QString() : below + u'/';
  for (auto it = tree.begin(); it != tree.end(); ++it)
    if (it->kind == 'F' && it.key().startsWith(prefix)) out.insert(it.key().mid(prefix.size()), it->digest);
  return out;
}

}  // namespace

class MigrationCampaign : public QObject {
  Q_OBJECT

 public:
  explicit MigrationCampaign(bool full) : full_(full) {}

 private:
  bool full_;
  std::unique_ptr<QTemporaryDir> root_;
  test::TestServices services_;  // the mount table Setup looks at
  QString cabinet_;
  int fixtures_ = 0;
  QStringList subjects_;                 // the old catalogue's subjects
  QMap<QString, QByteArray> oldFiles_;   // the old program folder's files
  QMap<QString, QByteArray> newFiles_;   // a migrated program folder's files, the catalogue aside

  // A fresh fixture: an installation of 1.1.0.4 in data/MyCBD, the empty new
  // folder "Migrate now" makes beside it, and a folder the run has no
  // business with.
  QString freshFixture() {
    const QString fixture = root_->filePath(QStringLiteral("run%1").arg(++fixtures_));
    const QString cbd = commonBase(fixture);
    test::makeOldInstallation(cbd);
    // The journal and the new folder, as "Migrate now" makes them.
    SetupState state;
    state.CBDPath = cbd;
    state.OldVersion = QStringLiteral("1.1.0.4");
    if (!prepareMigrationFolder(state)) return {};
    QDir().mkpath(fixture + QStringLiteral("/data/outside"));
    QFile keep(fixture + QStringLiteral("/data/outside/keep.txt"));
    if (keep.open(QIODevice::WriteOnly)) keep.write("keep");
    keep.close();
    QFile cab(fixture + QStringLiteral("/cabinet.txt"));
    if (cab.open(QIODevice::WriteOnly))
      cab.write(cabinet_.toUtf8() + '\n' + QFileInfo(withoutSeparator(state.MigrationDir)).fileName().toUtf8());
    return fixture;
  }

  // The files of the first backup ZIP of the common base, unzipped; empty
  // when there is none or it cannot be read.
  QMap<QString, QByteArray> zipFiles(const QString& fixture, const QString& zip) {
    const QString out = fixture + QStringLiteral("/unzipped");
    QDir(out).removeRecursively();
    if (!test::runTool(QStringLiteral(QVO_UNZIP), {QStringLiteral("-q"), zip, QStringLiteral("-d"), out})) return {};
    return filesOf(snapshot(out), QString());
  }

  // A folder of the common base is the old version, whole (lock files,
  // which the program makes beside its catalogue and leaves, aside).
  static bool isOldVersion(const QMap<QString, QByteArray>& files, const QMap<QString, QByteArray>& old) {
    QMap<QString, QByteArray> f = files;
    for (auto it = f.begin(); it != f.end();)
      it = it.key().endsWith(QLatin1String(".lock")) ? f.erase(it) : std::next(it);
    return f == old;
  }

  // Where the old version's files are after a run: at their place, in the
  // backup folder or in the backup ZIP. One sentence per file found nowhere.
  QStringList oldFilesLost(const QString& fixture, const Tree& after) {
    const QString cbd = QStringLiteral("MyCBD");
    QList<QMap<QString, QByteArray>> places{filesOf(after, cbd + QStringLiteral("/Quarvo"))};
    for (const QString& e : test::entriesOf(commonBase(fixture))) {
      if (e.startsWith(QLatin1String("Backup_Quarvo_")) && QFileInfo(commonBase(fixture) + e).isDir())
        places << filesOf(after, cbd + u'/' + e);
      if (e.startsWith(QLatin1String("Backup_Quarvo_")) && e.endsWith(QLatin1String(".zip")))
        places << zipFiles(fixture, commonBase(fixture) + e);
    }
    QStringList lost;
    for (auto it = oldFiles_.begin(); it != oldFiles_.end(); ++it) {
      bool found = false;
      for (const auto& place : places) found = found || place.value(it.key()) == it.value();
      if (!found) lost << QStringLiteral("the old version's %1 is nowhere").arg(it.key());
    }
    return lost;
  }

  // The common base holds the new version, whole, with every subject.
  QString newVersionProblem(const QString& fixture) {
    const QString install = commonBase(fixture) + QStringLiteral("Quarvo/");
    QMap<QString, QByteArray> files = filesOf(snapshot(install), QString());
    for (auto it = files.begin(); it != files.end();)
      it = it.key().startsWith(QLatin1String("Quarvo_DB12.quarvo")) ? files.erase(it) : std::next(it);
    if (files != newFiles_) return QStringLiteral("Quarvo/ is neither the old version nor the new one");
    const QString db = install + QStringLiteral("Quarvo_DB12.quarvo");
    const QString integrity = integrityCheck(db);
    if (integrity != QLatin1String("ok")) return QStringLiteral("the migrated catalogue fails its integrity check: ") + integrity;
    QString error;
    QStringList rows;
    for (const QStringList& r : query(db, kSubjects, &error)) rows << r.join(u'|');
    if (rows != subjects_) return QStringLiteral("the migrated catalogue lacks subjects (%1)").arg(error);
    return {};
  }

  // An entry of the common base besides the program folder and the backup
  // ZIP, named by a line the user was shown.
  static bool mentioned(const QString& cbd, const QString& entry, const QStringList& lines) {
    const QString path = cbd + entry;
    for (const QString& line : lines)
      if (line.contains(path) || line.contains(QDir::toNativeSeparators(path))) return true;
    return false;
  }

  QStringList problems(const QString& fixture, const Tree& before, const ChildRun& run, MigrationRecovery* recovery) {
    const QString cbd = commonBase(fixture);
    const QString data = fixture + QStringLiteral("/data");
    const bool killed = run.hit && run.hit->killed;
    const bool failed = run.hit && run.hit->failed;
    QStringList out;
    const Tree after = snapshot(data);
    for (const QString& change : summarized(changesOutside(before, after, {QStringLiteral("MyCBD")})))
      out << QStringLiteral("something outside the common base changed: ") + change;
    out << summarized(oldFilesLost(fixture, after));

    const Said said = readSaid(fixture);
    const bool programIsOld = isOldVersion(filesOf(after, QStringLiteral("MyCBD/Quarvo")), oldFiles_);
    if (!killed) {
      if (!said.present) {
        out << QStringLiteral("the run ended without its end window");
      } else {
        const bool plainSuccess = said.kind == SetupOutcome::Migrated && said.lines.size() == 1;
        if (said.kind == SetupOutcome::Migrated) {
          const QString problem = newVersionProblem(fixture);
          if (!problem.isEmpty()) out << QStringLiteral("the end window says migrated, but ") + problem;
        }
        if (said.lines.contains(QStringLiteral("Your previous version is left as it was.")) && !programIsOld)
          out << QStringLiteral("the end window says the previous version is left as it was, but Quarvo/ is not it");
        if (failed && plainSuccess) {
          QStringList extra = test::entriesOf(cbd);
          extra.removeOne(QStringLiteral("Quarvo"));
          for (const QString& e : extra)
            if (!e.endsWith(QLatin1String(".zip")))
              out << QStringLiteral("the end window tells a plain success, but %1 is left").arg(e);
        }
      }
    }

    // Setup started again on the same common base.
    *recovery = recoverInterruptedMigration(cbd);
    if (recovery->found && !recovery->settled)
      out << QStringLiteral("started again, Setup did not settle the migration: ") + recovery->lines.join(u' ');
    const bool nowOld = isOldVersion(filesOf(snapshot(cbd + QStringLiteral("Quarvo")), QString()), oldFiles_);
    if (!nowOld) {
      const QString problem = newVersionProblem(fixture);
      if (!problem.isEmpty()) out << QStringLiteral("started again: ") + problem;
    }
    out << summarized(oldFilesLost(fixture, snapshot(data)));
    const QStringList told = said.lines + recovery->lines;
    for (const QString& e : test::entriesOf(cbd)) {
      if (e == QLatin1String("Quarvo")) continue;
      if (!nowOld && e.startsWith(QLatin1String("Backup_Quarvo_")) && e.endsWith(QLatin1String(".zip"))) continue;
      if (!mentioned(cbd, e, told)) out << QStringLiteral("started again, %1 is left in the common base and nothing says so").arg(e);
    }
    if (!out.isEmpty())
      out << QStringLiteral("(the end window: \"%1\"; started again: \"%2\")")
                 .arg(said.lines.join(QStringLiteral(" / ")), recovery->lines.join(QStringLiteral(" / ")));
    return out;
  }

  QString sentence(const ChildRun& run, const Point& p, const QStringList& broken) const {
    return QStringLiteral("%1, %2 %3: %4").arg(kOperation, p.kind, run.callText(p.at), broken.join(QStringLiteral("; ")));
  }

 private slots:
  void initTestCase() {
    QVERIFY(test::dropRootPrivileges());
    services_.mounts->points = {QStringLiteral("/")};
    root_ = std::make_unique<QTemporaryDir>();
    QVERIFY(root_->isValid());
    root_->setAutoRemove(qEnvironmentVariableIsEmpty("QVO_DEBUG_KEEP"));
    // The organizer's own lock of the run lives in the runtime folder.
    const QString runtime = root_->filePath(QStringLiteral("runtime"));
    QVERIFY(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    cabinet_ = root_->filePath(QStringLiteral("setup/") + cabinetFileName());
    QVERIFY(QDir().mkpath(QFileInfo(cabinet_).path()));
    QVERIFY(test::makeCabinet(cabinet_, test::testRelease()));
  }

  void migrate_data() {
    QTest::addColumn<qlonglong>("at");
    QTest::addColumn<QString>("kind");
    if (!root_) initTestCase();
    const QString fixture = freshFixture();
    QVERIFY(!fixture.isEmpty());
    const QString cbd = commonBase(fixture);
    oldFiles_ = filesOf(snapshot(cbd + QStringLiteral("Quarvo")), QString());
    QString error;
    for (const QStringList& r : query(cbd + QStringLiteral("Quarvo/Quarvo_DB11.quarvo"), kSubjects, &error)) subjects_ << r.join(u'|');
    QVERIFY2(!subjects_.isEmpty(), qPrintable(error));
    const ChildRun clean = runChild(QStringLiteral("migrate"), fixture, Fault{});
    QVERIFY2(clean.started && !clean.crashed && clean.exitCode == 0, clean.output.constData());
    const Said said = readSaid(fixture);
    QCOMPARE(said.lines, QStringList{migratedText(QStringLiteral("1.1.0.4"))});
    newFiles_ = filesOf(snapshot(cbd + QStringLiteral("Quarvo")), QString());
    for (auto it = newFiles_.begin(); it != newFiles_.end();)
      it = it.key().startsWith(QLatin1String("Quarvo_DB12.quarvo")) ? newFiles_.erase(it) : std::next(it);
    const QString problem = newVersionProblem(fixture);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const long long n = clean.calls();
    QVERIFY2(n > 0, "the clean run counted no call");
    qInfo("%s: %lld calls that change the disk", qPrintable(kOperation), n);
    for (const Point& p : points(n, full_))
      QTest::newRow(qPrintable(QStringLiteral("%1@%2").arg(p.kind).arg(p.at))) << qlonglong(p.at) << p.kind;
  }

  void migrate() {
    QFETCH(qlonglong, at);
    QFETCH(QString, kind);
    const Point p{at, kind};
    const QString fixture = freshFixture();
    QVERIFY(!fixture.isEmpty());
    const Tree before = snapshot(fixture + QStringLiteral("/data"));
    const ChildRun run = runChild(QStringLiteral("migrate"), fixture, Fault{at, kind});
    QVERIFY2(run.endedBadly().isEmpty(), qPrintable(sentence(run, p, {run.endedBadly()})));
    MigrationRecovery recovery;
    const QStringList broken = problems(fixture, before, run, &recovery);
    QVERIFY2(broken.isEmpty(), qPrintable(sentence(run, p, broken)));
    QDir(fixture).removeRecursively();
  }
};

int main(int argc, char* argv[]) { return campaignMain<MigrationCampaign>(argc, argv, runScenario); }

#include "tst_migration.moc"
