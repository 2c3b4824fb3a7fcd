// Whole runs of the setup program: a fresh installation from the release
// cabinet that the organizer then starts on, a migration of a 1.1.0.4
// installation with its ZIP backup, Cancel at each phase, and failures that
// are undone.
#include "setupfixture.h"

#include "catalogue.h"
#include "testmain.h"
#include "../store/adhoc.h"
#include "platform/cataloguelock.h"
#include "platform/instancelock.h"
#include "platform/pathsafety.h"
#include "setup/directoryinuse.h"
#include "setup/formselectyourcbd.h"
#include "setup/formsetupprogress.h"
#include "setup/formvolumesummary.h"
#include "setup/setupstate.h"
#include "setup/setuputils.h"
#include "store/connection.h"

#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>

using namespace qvo::setup;
using qvo::test::SetupHarness;
using qvo::test::catalogueRows;
using qvo::test::entriesOf;

namespace {

// Clicks "Cancel" once, when the extraction bar first shows the value.
void cancelAt(SetupHarness& h, int percent) {
  TFormSetupProgress* progress = h.wizard->FormSetupProgress;
  // Parenting to the progress window ties this helper's life to it. Because the connection's
  // context is this object, deleteLater() ends the connection after the first matching value, so
  // Cancel is clicked at most once. If the bar never shows exactly this percent, nothing is
  // clicked.
  auto* once = new QObject(progress);
  QObject::connect(progress->ProgressBar1, &QProgressBar::valueChanged, once, [progress, percent, once](int value) {
    if (value != percent) return;
    // The window refuses to close while the run goes on.
    progress->close();
    // close() is tried first so that this check can show the window stayed open while the worker
    // was still running.
    QVERIFY(progress->isVisible());
    // The confirmation box this opens takes the answer queued earlier with answerMessage().
    progress->CmdCancel->click();
    once->deleteLater();
  });
}

}  // namespace

// Each slot builds its own SetupHarness. The slots share only the runtime folder made in
// initTestCase, which XDG_RUNTIME_DIR points at for the whole run.
class TestRun : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void freshInstallationFromTheReleaseCabinet();
  void migrationOfAnEarlierInstallation();
  void cancelDuringExtraction_data();
  void cancelDuringExtraction();
  void cancelAfterTheLastItemComesTooLate_data();
  void cancelAfterTheLastItemComesTooLate();
  void catalogueThatIsNoLongerACatalogue();
  void damagedCabinetIsUndone();
  void aProgramStartedFromTheOldFolderStopsTheSwap();
  void anOrganizerOfAnotherSessionStaysOut();

 private:
  bool install(SetupHarness& h);
  QString prepareMigration(SetupHarness& h);
  QTemporaryDir runtime_;
};

void TestRun::initTestCase() {
  QVERIFY(runtime_.isValid());
  // Owner-only access; the lock files keyed on XDG_RUNTIME_DIR are made in this folder.
  QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
}

// Installs with the common base and database backup both on rwp and the archives on rop. Returns
// true only when the Install click left the summary page for the progress page. A false return
// means the wizard stopped earlier or refused the click.
bool TestRun::install(SetupHarness& h) {
  const QString rwp = h.drive(QStringLiteral("rwp"));
  const QString rop = h.drive(QStringLiteral("rop"));
  if (!h.toPartitions() || !h.toSummary(rwp, rop, rwp)) return false;
  h.wizard->FormSetupSummary->CmdInstall->click();
  return h.wizard->FormSetupProgress->isVisible() && !h.wizard->FormSetupSummary->isVisible();
}

QString TestRun::prepareMigration(SetupHarness& h) {
  const QString cbd = h.drive(QStringLiteral("rwp")) + QStringLiteral("/MyCBD/");
  qvo::test::makeOldInstallation(cbd);
  return cbd;
}

void TestRun::freshInstallationFromTheReleaseCabinet() {
  SetupHarness h(qvo::test::CabItems{});
  // QFile::copy never overwrites, so this succeeds only if the harness, built with no items, left
  // nothing at h.cabinet.
  QVERIFY(QFile::copy(QStringLiteral(QVO_RELEASE_CABINET), h.cabinet));
  // Both values are set before the run so that the wizard checks and starts what the release
  // cabinet holds, not the test's own list.
  h.wizard->expected = releaseCabinet();
  h.wizard->executables = releaseExecutables();
  QVERIFY(install(h));
  TFormSetupProgress* progress = h.wizard->FormSetupProgress;
  QCOMPARE(progress->LabelProgress->text(), QStringLiteral("Installing Quarvo 1.2.0.1, please wait..."));
  QVERIFY(h.waitForEnd());
  TFormSetupEnd* end = h.wizard->FormSetupEnd;
  QCOMPARE(end->Label1->text(), QStringLiteral("Quarvo 1.2.0.1 has been successfully installed."));
  QVERIFY(end->PanelLastOp->isVisible());
  QVERIFY(!progress->isVisible());
  QCOMPARE(progress->ProgressBar1->value(), 100);
  QVERIFY(!progress->CmdCancel->isEnabled());
  QVERIFY(h.services.dialogs->messageTexts().isEmpty());

  const SetupState& s = setupState();
  const QString rwp = h.dir.filePath(QStringLiteral("rwp"));
  QCOMPARE(s.CBDPath, rwp + QStringLiteral("/MyCBD/"));
  QCOMPARE(s.InstallDir, rwp + QStringLiteral("/MyCBD/Quarvo/"));
  // "2015" is the first volume folder and "Quarvo" the program folder. Nothing else may appear in
  // the common base.
  QCOMPARE(entriesOf(s.CBDPath), (QStringList{"2015", "Quarvo"}));
  QVERIFY(QFileInfo(s.ABDPath).isDir() && QFileInfo(s.DBBDPath).isDir());
  QStringList installed = releaseCabinet().items;
  // Reduces item paths to their top-level names. For example, "Programs/a" and "Programs/b" both
  // become "Programs", and removeDuplicates() then keeps a single "Programs" entry.
  installed.replaceInStrings(QRegularExpression(QStringLiteral("/.*")), QString());
  installed.removeDuplicates();
  installed.sort();
  QCOMPARE(entriesOf(s.InstallDir), installed);
  // The organizer binary must be executable, since it is started from this folder below.
  QCOMPARE(qvo::test::modeOf(s.InstallDir + QStringLiteral("Quarvo")), 0755u);
  const QString catalogue = s.InstallDir + QStringLiteral("Quarvo_DB12.quarvo");
  // The config row comes back with its columns joined by '|', so the three folders must be stored
  // exactly as the state holds them, trailing slashes included.
  QCOMPARE(catalogueRows(catalogue, QStringLiteral("select base_path, archive_path, db_backup_path from config")),
           QStringList{s.CBDPath + u'|' + s.ABDPath + u'|' + s.DBBDPath});
  QCOMPARE(catalogueRows(catalogue, QStringLiteral("select volume from volumes")), QStringList{"2015"});

  // The organizer starts on its new catalogue: it takes its single-instance
  // lock, and from then on its folder is in use.
  QProcess organizer;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  organizer.setProcessEnvironment(env);
  organizer.setWorkingDirectory(h.dir.path());
  organizer.start(s.InstallDir + QStringLiteral("Quarvo"), {});
  QVERIFY(organizer.waitForStarted());
  // The organizer needs time to start. The test waits up to 30 s for the lock's holder to be the
  // canonical path of the installed binary.
  QTRY_COMPARE_WITH_TIMEOUT(qvo::InstanceLock::holderProgram(QStringLiteral("Quarvo")),
                            qvo::canonicalPath(s.InstallDir + QStringLiteral("Quarvo")), 30000);
  QCOMPARE(int(IsDirectoryInUse(s.InstallDir).use), int(DirectoryUse::InUse));
  QCOMPARE(organizer.state(), QProcess::Running);
  // kill() gives the organizer no chance to clean up, yet the folder must be reported Free
  // afterwards.
  organizer.kill();
  organizer.waitForFinished();
  QCOMPARE(int(IsDirectoryInUse(s.InstallDir).use), int(DirectoryUse::Free));
}

void TestRun::migrationOfAnEarlierInstallation() {
  SetupHarness h;
  const QString cbd = prepareMigration(h);
  // The user's own file beside the program goes along.
  const QString drives = cbd + QStringLiteral("Quarvo/Quarvo.drives");
  {
    QFile f(drives);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("# my second disk\n/home/me/SecondDisk\n");
  }
  // These snapshots are taken before the run. They are later compared with the migrated catalogue
  // and with the unzipped backup.
  const QMap<QString, QByteArray> oldFiles = qvo::test::treeContents(cbd + QStringLiteral("Quarvo"));
  const QString oldCatalogue = cbd + QStringLiteral("Quarvo/Quarvo_DB11.quarvo");
  const QStringList subjects = catalogueRows(oldCatalogue, QStringLiteral("select id, mots_cles, categorie from qvo_data order by id"));
  const QStringList config = catalogueRows(oldCatalogue, QStringLiteral("select * from config"));
  const QStringList volumes = catalogueRows(oldCatalogue, QStringLiteral("select * from volumes"));
  QVERIFY(h.toExistingBase());
  h.chooseExistingBase(cbd);
  TFormSetupProgress* progress = h.wizard->FormSetupProgress;
  QCOMPARE(progress->LabelProgress->text(), QStringLiteral("Migrating Quarvo from version 1.1.0.4 to 1.2.0.1, please wait..."));
  QVERIFY(h.waitForEnd());
  QCOMPARE(h.wizard->FormSetupEnd->Label1->text(),
           QStringLiteral("Quarvo has been successfully migrated from version 1.1.0.4 to 1.2.0.1."));
  QVERIFY(h.wizard->FormSetupEnd->PanelLastOp->isVisible());
  QCOMPARE(progress->LabelBackup->text(), QStringLiteral("Backing up your old version..."));
  QCOMPARE(progress->ProgressBarBackup->value(), 100);
  QVERIFY(h.services.dialogs->messageTexts().isEmpty());

  // The common base: the new program folder and the backup, nothing else.
  const QStringList top = entriesOf(cbd);
  // entriesOf returns names in sorted order, so "Backup_..." comes before "Quarvo". The pattern
  // requires the old version, then a date and a time, each separated by underscores.
  QCOMPARE(top.size(), 2);
  QCOMPARE(top[1], QStringLiteral("Quarvo"));
  QVERIFY2(QRegularExpression(QStringLiteral("^Backup_Quarvo_1\\.1\\.0\\.4_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.zip$"))
               .match(top[0]).hasMatch(), qPrintable(top[0]));
  QCOMPARE(entriesOf(cbd + QStringLiteral("Quarvo")),
           (QStringList{"EULA.txt", "Programs", "Quarvo", "Quarvo.drives", "Quarvo_DB12.quarvo"}));
  // The user's file must keep its exact bytes, not merely exist.
  QCOMPARE(qvo::test::treeContents(cbd + QStringLiteral("Quarvo")).value(QStringLiteral("Quarvo.drives")),
           QByteArray("# my second disk\n/home/me/SecondDisk\n"));
  const QString migrated = cbd + QStringLiteral("Quarvo/Quarvo_DB12.quarvo");
  QCOMPARE(catalogueRows(migrated, QStringLiteral("select id, mots_cles, categorie from qvo_data order by id")), subjects);
  QCOMPARE(catalogueRows(migrated, QStringLiteral("select * from config")), config);
  QCOMPARE(catalogueRows(migrated, QStringLiteral("select * from volumes")), volumes);
  // The migration must add a wiki_name column to qvo_data.
  QCOMPARE(catalogueRows(migrated, QStringLiteral("select count(*) from pragma_table_info('qvo_data') where name = 'wiki_name'")),
           QStringList{"1"});
  // The wiki_name foreign key must point at wikis, cascade on update and set null on delete.
  QCOMPARE(catalogueRows(migrated, QStringLiteral("select \"table\", \"on_update\", \"on_delete\" from pragma_foreign_key_list('qvo_data') "
                                           "where \"from\" = 'wiki_name'")),
           QStringList{"wikis|CASCADE|SET NULL"});

  // The backup holds the old program folder whole, and unzip agrees.
  const QString zip = cbd + top[0];
  QString listing;
  // "unzip -t" tests every member. Its output is kept so that a failure shows it, and the lines
  // below check that two members are listed.
  QVERIFY2(qvo::test::runTool(QStringLiteral(QVO_UNZIP), {QStringLiteral("-t"), zip}, {}, &listing), qPrintable(listing));
  QVERIFY(listing.contains(QStringLiteral("testing: Quarvo_DB11.quarvo ")));
  QVERIFY(listing.contains(QStringLiteral("testing: Quarvo ")));
  const QString out = h.dir.filePath(QStringLiteral("unzipped"));
  QVERIFY(qvo::test::runTool(QStringLiteral(QVO_UNZIP), {QStringLiteral("-q"), zip, QStringLiteral("-d"), out}));
  const QMap<QString, QByteArray> saved = qvo::test::treeContents(out);
  // Keys are compared first and then each value, so a mismatch names the file concerned.
  QCOMPARE(saved.keys(), oldFiles.keys());
  for (const QString& name : oldFiles.keys()) QVERIFY2(saved.value(name) == oldFiles.value(name), qPrintable(name));
  // The empty subfolder named Empty must come out of the archive as a directory.
  QVERIFY(QFileInfo(out + QStringLiteral("/Empty")).isDir());
}

// Every combination of run kind and answer, so that both the undo and the declined cancel are
// tested for install and migration.
void TestRun::cancelDuringExtraction_data() {
  QTest::addColumn<bool>("migrate");
  QTest::addColumn<bool>("confirm");
  QTest::newRow("install, Yes") << false << true;
  QTest::newRow("install, No") << false << false;
  QTest::newRow("migrate, Yes") << true << true;
  QTest::newRow("migrate, No") << true << false;
}

void TestRun::cancelDuringExtraction() {
  QFETCH(bool, migrate);
  QFETCH(bool, confirm);
  SetupHarness h;
  QString cbd;
  QMap<QString, QByteArray> oldFiles;
  if (migrate) {
    cbd = prepareMigration(h);
    oldFiles = qvo::test::treeContents(cbd);
  }
  // The answer is queued before the run because the box appears from inside the progress window.
  h.services.dialogs->answerMessage(confirm ? qvo::Yes : qvo::No);
  // At 25 % the extraction is still running, so the cancel falls inside it.
  cancelAt(h, 25);
  if (migrate) {
    QVERIFY(h.toExistingBase());
    h.chooseExistingBase(cbd);
  } else {
    QVERIFY(install(h));
  }
  QVERIFY(h.waitForEnd());
  // Asked once, on the GUI thread, over the progress window.
  QCOMPARE(h.services.dialogs->messageTexts(), QStringList{"Cancel Setup ?"});
  const qvo::test::Shown& box = h.services.dialogs->shown().last();
  QVERIFY(box.onGuiThread);
  QCOMPARE(box.caption, QStringLiteral("Quarvo 1.2.0 Rev 1 Setup"));
  QCOMPARE(int(box.icon), int(qvo::MsgIcon::Question));
  QCOMPARE(box.buttons, int(qvo::Yes | qvo::No));
  QCOMPARE(int(box.defaultButton), int(qvo::No));
  TFormSetupEnd* end = h.wizard->FormSetupEnd;
  const SetupState& s = setupState();
  // A confirmed cancel must undo the run. A migration must leave the old tree exactly as it was,
  // and an install must remove all three folders it made.
  if (confirm) {
    QCOMPARE(end->Label1->text(), QStringLiteral("Quarvo 1.2.0.1 Setup has been successfully canceled."));
    QVERIFY(!end->PanelLastOp->isVisible());
    if (migrate) {
      QCOMPARE(qvo::test::treeContents(cbd), oldFiles);
      QCOMPARE(entriesOf(cbd), QStringList{"Quarvo"});
    } else {
      for (const QString& dir : {s.CBDPath, s.ABDPath, s.DBBDPath}) QVERIFY2(!QFileInfo::exists(dir), qPrintable(dir));
    }
    end->CmdClose->click();
    // Closing after a cancel must not launch anything through the shell.
    QVERIFY(h.services.shell->started.isEmpty());
  } else {
    // Declining lets the run go on to the ordinary success text.
    QCOMPARE(end->Label1->text(), migrate ? migratedText(QStringLiteral("1.1.0.4")) : installedText());
    QVERIFY(end->PanelLastOp->isVisible());
  }
}

void TestRun::cancelAfterTheLastItemComesTooLate_data() {
  QTest::addColumn<bool>("migrate");
  QTest::newRow("install") << false;
  QTest::newRow("migrate") << true;
}

// At 100 % the last item is done. The click arrives too late, and QAbstractButton::click() does
// nothing on a disabled button.
void TestRun::cancelAfterTheLastItemComesTooLate() {
  QFETCH(bool, migrate);
  SetupHarness h;
  cancelAt(h, 100);
  if (migrate) {
    const QString cbd = prepareMigration(h);
    QVERIFY(h.toExistingBase());
    h.chooseExistingBase(cbd);
  } else {
    QVERIFY(install(h));
  }
  QVERIFY(h.waitForEnd());
  // Nothing is asked and nothing of the finished run is deleted.
  QVERIFY(h.services.dialogs->messageTexts().isEmpty());
  QVERIFY(!h.wizard->FormSetupProgress->CmdCancel->isEnabled());
  // The worker's flag must never be set, so nothing of the finished run is undone.
  QVERIFY(!h.wizard->FormSetupProgress->Worker->CancelRequested.load());
  QCOMPARE(h.wizard->FormSetupEnd->Label1->text(), migrate ? migratedText(QStringLiteral("1.1.0.4")) : installedText());
  QVERIFY(QFileInfo(setupState().InstallDir + QStringLiteral("Quarvo_DB12.quarvo")).isFile());
}

// The check made at Browse passes on the real catalogue. The run itself must look again, because
// the file is swapped after that check.
void TestRun::catalogueThatIsNoLongerACatalogue() {
  SetupHarness h;
  const QString cbd = prepareMigration(h);
  QVERIFY(h.toExistingBase());
  h.services.dialogs->answerFolder(cbd);
  h.wizard->FormSelectYourCBD->CmdBrowse->click();
  QVERIFY(h.wizard->FormSelectYourCBD->CmdMigrate->isEnabled());
  // Between the check and the run the catalogue is replaced by another file.
  const QString catalogue = cbd + QStringLiteral("Quarvo/Quarvo_DB11.quarvo");
  QVERIFY(QFile::remove(catalogue));
  QVERIFY(QFile::copy(QStringLiteral(QVO_TEST_DATA "/jet_catalogue_1.1.0.4.quarvo"), catalogue));
  // The snapshot is taken after the swap, so the replacement file is what must survive untouched.
  const QMap<QString, QByteArray> oldFiles = qvo::test::treeContents(cbd);
  h.wizard->FormSelectYourCBD->CmdMigrate->click();
  QVERIFY(h.waitForEnd());
  QCOMPARE(h.wizard->FormSetupEnd->Label1->text(),
           QStringLiteral("Quarvo has not been migrated from version 1.1.0.4 to 1.2.0.1.\n"
                          "Your Quarvo database %1 cannot be migrated : the file is an Access database, which this version "
                          "cannot read !\nYour previous version is left as it was.")
               .arg(catalogue));
  QVERIFY(!h.wizard->FormSetupEnd->PanelLastOp->isVisible());
  QCOMPARE(qvo::test::treeContents(cbd), oldFiles);
  QCOMPARE(entriesOf(cbd), QStringList{"Quarvo"});
}

void TestRun::damagedCabinetIsUndone() {
  SetupHarness h;
  // A block of the cabinet is damaged: its table of items and its size are
  // those expected, so only the extraction finds it.
  QFile f(h.cabinet);
  QVERIFY(f.open(QIODevice::ReadWrite));
  QByteArray bytes = f.readAll();
  // One byte near the end is changed in place while the length is kept, so the size check passes
  // and only extraction fails.
  bytes[bytes.size() - 30] = char(bytes[bytes.size() - 30] ^ 0x33);
  f.seek(0);
  f.write(bytes);
  f.close();
  QVERIFY(install(h));
  QVERIFY(h.waitForEnd());
  const QStringList lines = h.wizard->FormSetupEnd->Label1->text().split(u'\n');
  QCOMPARE(lines.size(), 3);
  QCOMPARE(lines[0], QStringLiteral("Quarvo 1.2.0.1 has not been installed."));
  QVERIFY2(lines[1].startsWith(QStringLiteral("Unable to extract the setup files : ")) && lines[1].endsWith(QStringLiteral(" !")),
           qPrintable(lines[1]));
  QCOMPARE(lines[2], QStringLiteral("The directories created by Setup have been removed."));
  QVERIFY(!h.wizard->FormSetupEnd->PanelLastOp->isVisible());
  const SetupState& s = setupState();
  for (const QString& dir : {s.CBDPath, s.ABDPath, s.DBBDPath}) QVERIFY2(!QFileInfo::exists(dir), qPrintable(dir));
  // Undoing must leave rwp empty; nothing made by Setup may stay behind.
  QVERIFY(entriesOf(h.dir.filePath(QStringLiteral("rwp"))).isEmpty());
}

// A program started from the old folder after "Migrate now" (an organizer
// from the old launcher): Setup holds the organizer's lock for the whole run,
// looks again before the swap, and leaves the old version as it was.
void TestRun::aProgramStartedFromTheOldFolderStopsTheSwap() {
  SetupHarness h;
  const QString cbd = prepareMigration(h);
  const QMap<QString, QByteArray> oldFiles = qvo::test::treeContents(cbd);
  TFormSetupProgress* progress = h.wizard->FormSetupProgress;
  QString holder;
  QProcess intruder;
  auto* once = new QObject(progress);
  // When extraction reaches 100 %, this records who holds the organizer's lock, then starts a
  // process whose working directory is inside the old program folder.
  QObject::connect(progress->ProgressBar1, &QProgressBar::valueChanged, once, [&, once](int value) {
    if (value != 100) return;
    holder = qvo::InstanceLock::holderProgram(QStringLiteral("Quarvo"));
    intruder.setWorkingDirectory(cbd + QStringLiteral("Quarvo"));
    intruder.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    QVERIFY(intruder.waitForStarted());
    once->deleteLater();
  });
  QVERIFY(h.toExistingBase());
  h.chooseExistingBase(cbd);
  QVERIFY(h.waitForEnd());
  intruder.kill();
  intruder.waitForFinished();
  // The holder must be this test program, where Setup runs in-process, showing that the lock is
  // held during the run.
  QCOMPARE(holder, qvo::canonicalPath(QCoreApplication::applicationFilePath()));
  QCOMPARE(h.wizard->FormSetupEnd->Label1->text(),
           QStringLiteral("Quarvo has not been migrated from version 1.1.0.4 to 1.2.0.1.\n"
                          "Your Quarvo install directory %1 is used by others processes !\n"
                          "Your previous version is left as it was.")
               .arg(cbd + QStringLiteral("Quarvo/")));
  QVERIFY(!h.wizard->FormSetupEnd->PanelLastOp->isVisible());
  QCOMPARE(qvo::test::treeContents(cbd), oldFiles);
  QCOMPARE(entriesOf(cbd), QStringList{"Quarvo"});
  // The lock is given back once the run is over.
  QCOMPARE(qvo::InstanceLock::holderProgram(QStringLiteral("Quarvo")), QString());
}

// The organizer started during a migration from a session whose runtime
// folder is another (so the per-user lock is another file): the lock beside
// the catalogue keeps it out, and it says why, instead of writing into the
// folder that becomes the backup.
void TestRun::anOrganizerOfAnotherSessionStaysOut() {
  SetupHarness h;
  const QString cbd = h.drive(QStringLiteral("rwp")) + QStringLiteral("/MyCBD/");
  // A version whose catalogue has this version's name, so that the
  // organizer of this build opens it.
  qvo::test::makeOldInstallation(cbd, QStringLiteral("1.2.0.1"));
  const QString install = cbd + QStringLiteral("Quarvo/");
  const QFileInfo built(QStringLiteral(QVO_ORGANIZER));
  const QString organizerFile = install + QStringLiteral("QuarvoOrganizer");
  // The built organizer and its shared libraries are copied into the program folder, so that it
  // starts from the folder under migration.
  QVERIFY(QFile::copy(built.filePath(), organizerFile));
  for (const QFileInfo& lib : built.dir().entryInfoList({QStringLiteral("*.so*")}, QDir::Files))
    QVERIFY(QFile::copy(lib.filePath(), install + lib.fileName()));
  // The path is made canonical so that it can be compared with the /proc fd link targets below.
  const QString catalogue = qvo::canonicalPath(install + QStringLiteral("Quarvo_DB12.quarvo"));
  // A different runtime folder means the other session's per-user lock is a different file. Only
  // the lock beside the catalogue can keep this organizer out.
  QTemporaryDir otherSession;
  QVERIFY(otherSession.isValid());

  TFormSetupProgress* progress = h.wizard->FormSetupProgress;
  QString said;
  // Both flags start at values that fail the final checks, so the test fails if the handler never
  // runs.
  bool catalogueOpened = true;
  bool ran = false;
  auto* once = new QObject(progress);
  QObject::connect(progress->ProgressBar1, &QProgressBar::valueChanged, once, [&, once](int value) {
    if (value != 100) return;
    once->deleteLater();
    QProcess organizer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), otherSession.path());
    organizer.setProcessEnvironment(env);
    organizer.start(organizerFile, {});
    QVERIFY(organizer.waitForStarted());
    // Standard error is collected until the whole message has arrived or the process exits, with a
    // 30 s limit.
    QTRY_VERIFY_WITH_TIMEOUT((said += QString::fromLocal8Bit(organizer.readAllStandardError()))
                                     .contains(QStringLiteral("\nStart Quarvo again when the migration is over.")) ||
                                 organizer.state() != QProcess::Running,
                             30000);
    // Still running here means it is waiting on its message box rather than having exited.
    ran = organizer.state() == QProcess::Running;
    // It waits on its box without having opened the catalogue.
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(organizer.processId()));
    catalogueOpened = false;
    for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
      catalogueOpened = catalogueOpened || fd.symLinkTarget() == catalogue;
    organizer.kill();
    organizer.waitForFinished();
  });
  QVERIFY(h.toExistingBase());
  h.chooseExistingBase(cbd);
  QVERIFY(h.waitForEnd());
  // The message names Setup's process. Since the worker runs inside this test program, that
  // process is this program's pid.
  QVERIFY2(said.contains(QStringLiteral("Quarvo cannot start : Quarvo Setup is migrating it to a new version (process %1).\n"
                                        "Start Quarvo again when the migration is over.")
                             .arg(QCoreApplication::applicationPid())),
           qPrintable(said));
  QVERIFY(ran);
  QVERIFY(!catalogueOpened);
  // Migrating to the same version is still expected to succeed and to report both versions.
  QCOMPARE(h.wizard->FormSetupEnd->Label1->text(),
           QStringLiteral("Quarvo has been successfully migrated from version 1.2.0.1 to 1.2.0.1."));
  // Nothing of the locks is left beside the catalogue.
  QVERIFY(!QFileInfo::exists(install + QStringLiteral("Quarvo_DB12.quarvo.lock")));
  // A holder pid of 0 is taken to mean that nobody holds the catalogue lock any more.
  QCOMPARE(qvo::CatalogueLock::holder(install + QStringLiteral("Quarvo_DB12.quarvo")).pid, 0);
}

// Expands to the entry point that runs the TestRun slots.
QVO_TEST_MAIN(TestRun)
#include "tst_run.moc"
