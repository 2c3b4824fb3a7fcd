// A migration ended at each of its steps, as by a power cut: the run is made
// in a child process that kills itself there, then Setup is started again on
// the same common base. It must finish or undo the migration, leave the
// program folder whole with the user's catalogue, leave nothing unmentioned
// beside it, and say where everything is.
#include "setupfixture.h"

#include "catalogue.h"
#include "testmain.h"
#include "../store/adhoc.h"
#include "setup/formselectyourcbd.h"
#include "setup/formsetupprogress.h"
#include "setup/migrationjournal.h"
#include "setup/setupstate.h"
#include "setup/setuputils.h"
#include "setup/softwaresetup.h"
#include "store/connection.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <cstring>

using namespace qvo::setup;
using qvo::test::SetupHarness;
using qvo::test::catalogueRows;
using qvo::test::entriesOf;

namespace {

const char kChildArgument[] = "--interrupted-migration";

const QString kSubjects = QStringLiteral("select id, mots_cles, categorie from qvo_data order by id");

// The child: the migration worker of the progress window, on the cabinet,
// common base and new folder given. Ending normally means the crash point
// was never reached.
int runMigration(int argc, char** argv) {
  qvo::Application app(argc, argv);
  qvo::test::TestServices services;
  services.mounts->points = {QStringLiteral("/")};
  SetupState state;
  state.CabFileName = QString::fromLocal8Bit(argv[2]);
  state.SetupMode = QString::fromUtf16(kModeMigrate);
  state.CBDPath = QString::fromLocal8Bit(argv[3]);
  state.InstallDir = state.CBDPath + QStringLiteral("Quarvo/");
  state.MigrationDir = QString::fromLocal8Bit(argv[4]);
  state.OldVersion = QStringLiteral("1.1.0.4");
  qvo::test::RecordingSetupView view;
  TSoftwareSetup worker(state, qvo::test::testExecutables(), &view);
  QObject::connect(&worker, &QThread::finished, &app, [] { QCoreApplication::exit(3); });
  worker.start();
  const int code = app.exec();
  worker.wait();
  return code;
}

}  // namespace

class TestInterrupted : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void killedAtEachStep_data();
  void killedAtEachStep();

 private:
  QTemporaryDir runtime_;
};

void TestInterrupted::initTestCase() {
  QVERIFY(runtime_.isValid());
  QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
}

void TestInterrupted::killedAtEachStep_data() {
  QTest::addColumn<QString>("point");
  // What the kill leaves, relative to the common base: "%M" the new folder,
  // "%B" the backup folder; and whether the program folder is there.
  QTest::addColumn<QString>("leftByTheKill");
  QTest::addColumn<bool>("programFolderLeft");
  QTest::addColumn<bool>("undone");
  QTest::newRow("new folder being filled") << "extracting" << "%M" << true << true;
  QTest::newRow("catalogue copied") << "catalogue-copied" << "%M/Quarvo_DB11.quarvo.migrating" << true << true;
  QTest::newRow("new version ready") << "new-version-ready" << "%M/Quarvo_DB12.quarvo" << true << true;
  QTest::newRow("before the first move") << "moving-old" << "%M/Quarvo" << true << true;
  QTest::newRow("first move made, not journalled") << "old-folder-moved" << "%B/Quarvo_DB11.quarvo" << false << false;
  QTest::newRow("between the two moves") << "moving-new" << "%B/Quarvo_DB11.quarvo" << false << false;
  QTest::newRow("second move made, not journalled") << "new-folder-moved" << "%B/Quarvo_DB11.quarvo" << true << false;
  QTest::newRow("before the backup") << "backing-up" << "%B/Quarvo_DB11.quarvo" << true << false;
  QTest::newRow("backup not yet named") << "backup-part-written" << "%B.zip.part" << true << false;
  QTest::newRow("backup verified, old folder kept") << "backup-verified" << "%B.zip" << true << false;
}

void TestInterrupted::killedAtEachStep() {
  QFETCH(QString, point);
  QFETCH(QString, leftByTheKill);
  QFETCH(bool, programFolderLeft);
  QFETCH(bool, undone);
  SetupHarness h;
  const QString cbd = h.drive(QStringLiteral("rwp")) + QStringLiteral("/MyCBD/");
  qvo::test::makeOldInstallation(cbd);
  const QString install = cbd + QStringLiteral("Quarvo/");
  const QMap<QString, QByteArray> oldFiles = qvo::test::treeContents(install);
  const QStringList subjects = catalogueRows(install + QStringLiteral("Quarvo_DB11.quarvo"), kSubjects);
  QVERIFY(!subjects.isEmpty());
  // The new folder as "Migrate now" makes it.
  const QString migrationName = QStringLiteral("20260101120000");
  const QString migration = cbd + migrationName + u'/';
  QVERIFY(createFolderExclusive(migration));

  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("QVO_TEST_CRASH_AT"), point);
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildArgument), h.cabinet, cbd, migration});
  QVERIFY(child.waitForFinished(120000));
  QCOMPARE(child.exitStatus(), QProcess::CrashExit);

  // The kill left the common base half-way, as the journal says.
  const QStringList backups = entriesOf(cbd).filter(QRegularExpression(QStringLiteral("^Backup_Quarvo_1\\.1\\.0\\.4_[-_0-9]+$")));
  const QString backup = backups.isEmpty() ? QString() : cbd + backups.first();
  QCOMPARE(backup.isEmpty(), undone);
  QString left = leftByTheKill;
  left.replace(QStringLiteral("%M"), migrationName).replace(QStringLiteral("%B"), QFileInfo(backup).fileName());
  QVERIFY2(QFileInfo::exists(cbd + left), qPrintable(left));
  QCOMPARE(QFileInfo::exists(install), programFolderLeft);
  QVERIFY(QFileInfo::exists(cbd + QStringLiteral("Quarvo_Migration.journal")));

  // Setup started again on the same common base.
  QVERIFY(h.toExistingBase());
  h.services.dialogs->answerFolder(cbd);
  h.wizard->FormSelectYourCBD->CmdBrowse->click();

  QStringList said{QStringLiteral("The migration of Quarvo from version 1.1.0.4 to 1.2.0.1 in %1 was interrupted.").arg(cbd)};
  const QString zip = backup + QStringLiteral(".zip");
  if (undone) {
    said << QStringLiteral("It has been undone : your previous version is in %1 .").arg(install)
         << QStringLiteral("The unfinished new version %1 has been removed.").arg(migration);
  } else {
    if (!programFolderLeft) said << QStringLiteral("The new version has been given its name %1 .").arg(install);
    if (point == u"backup-part-written") said << QStringLiteral("The unfinished backup %1.part has been removed.").arg(zip);
    said << QStringLiteral("It has been completed : Quarvo 1.2.0.1 with your migrated database is in %1 .").arg(install)
         << QStringLiteral("Your previous version is saved in %1 .").arg(zip)
         << QStringLiteral("The directory %1 has been removed.").arg(backup);
  }
  QCOMPARE(h.services.dialogs->messageTexts(), QStringList{said.join(QStringLiteral("\r\n"))});
  QCOMPARE(int(h.services.dialogs->shown().last().icon), int(qvo::MsgIcon::Information));

  // The program folder is whole, with every subject; beside it the backup
  // alone, and no journal, part or time-named folder.
  if (undone) {
    QCOMPARE(entriesOf(cbd), QStringList{"Quarvo"});
    QCOMPARE(qvo::test::treeContents(install), oldFiles);
    QCOMPARE(h.wizard->FormSelectYourCBD->LabelVersion->text(), QStringLiteral("1.1.0.4"));
  } else {
    QCOMPARE(entriesOf(cbd), (QStringList{QFileInfo(zip).fileName(), QStringLiteral("Quarvo")}));
    QCOMPARE(entriesOf(install), (QStringList{"EULA.txt", "Programs", "Quarvo", "Quarvo_DB12.quarvo"}));
    QCOMPARE(catalogueRows(install + QStringLiteral("Quarvo_DB12.quarvo"), kSubjects), subjects);
    // The backup holds the old program folder as it was.
    const QString out = h.dir.filePath(QStringLiteral("unzipped"));
    QVERIFY(qvo::test::runTool(QStringLiteral(QVO_UNZIP), {QStringLiteral("-q"), zip, QStringLiteral("-d"), out}));
    QCOMPARE(qvo::test::treeContents(out), oldFiles);
    QCOMPARE(h.wizard->FormSelectYourCBD->LabelVersion->text(), QStringLiteral("1.2.0.1"));
  }
  QCOMPARE(h.wizard->FormSelectYourCBD->LabelStatus->text(), QStringLiteral("OK"));
  QVERIFY(h.wizard->FormSelectYourCBD->CmdMigrate->isEnabled());

  // Chosen again, the common base has nothing more to say.
  h.wizard->FormSelectYourCBD->CmdBrowse->click();
  QCOMPARE(h.services.dialogs->messageTexts().size(), 1);

  if (undone) {
    // The migration undone can be made again, to its end.
    h.wizard->FormSelectYourCBD->CmdMigrate->click();
    QVERIFY(h.waitForEnd());
    QCOMPARE(h.wizard->FormSetupEnd->Label1->text(), migratedText(QStringLiteral("1.1.0.4")));
    QCOMPARE(catalogueRows(install + QStringLiteral("Quarvo_DB12.quarvo"), kSubjects), subjects);
    QVERIFY(!QFileInfo::exists(cbd + QStringLiteral("Quarvo_Migration.journal")));
  }
}

int main(int argc, char* argv[]) {
  if (argc == 5 && std::strcmp(argv[1], kChildArgument) == 0) return runMigration(argc, argv);
  qvo::Application app(argc, argv);
  app.setAttribute(Qt::AA_Use96Dpi, true);
  TestInterrupted tc;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&tc, argc, argv);
}

#include "tst_interrupted.moc"
