// What the file system refuses, with the undo checked: folders that cannot
// be made on the summary page, a program folder that cannot be written, and a
// migration that fails after the program folders were swapped. Run as root,
// the tests give up root first, so that file modes apply.
#include "setupfixture.h"

#include "catalogue.h"
#include "testmain.h"
#include "platform/cataloguelock.h"
#include "setup/formsetupprogress.h"
#include "setup/formvolumesummary.h"
#include "setup/migrationrecovery.h"
#include "setup/setupstate.h"
#include "setup/setuputils.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <sys/stat.h>

using namespace qvo::setup;
using qvo::test::SetupHarness;

namespace {

QStringList entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

void makeReadOnly(const QString& folder) {
  QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
}

// Runs an action on the GUI thread when a widget is first shown.
class OnFirstShow : public QObject {
 public:
  OnFirstShow(QWidget* widget, std::function<void()> action) : QObject(widget), action_(std::move(action)) {
    widget->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && action_) {
      auto action = std::move(action_);
      action_ = nullptr;
      action();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> action_;
};

}  // namespace

class TestFailures : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void foldersThatCannotBeMade_data();
  void foldersThatCannotBeMade();
  void programFolderThatCannotBeWritten();
  void failureAfterTheSwapPutsTheOldFolderBack();
  void backupThatCannotBeWrittenNorUndoneSaysWhatIsWhere();
  void locksThatCannotBeTaken_data();
  void locksThatCannotBeTaken();

 private:
  std::unique_ptr<QTemporaryDir> runtime_;
};

void TestFailures::initTestCase() {
  QVERIFY(qvo::test::dropRootPrivileges());
  // Made after giving up root, so that it can be removed at the end.
  runtime_ = std::make_unique<QTemporaryDir>();
  QVERIFY(runtime_->isValid());
  QFile::setPermissions(runtime_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_->path()));
}

void TestFailures::foldersThatCannotBeMade_data() {
  QTest::addColumn<QString>("refusing");  // the drive that refuses, or "volume"
  QTest::addColumn<QString>("message");
  QTest::newRow("RWP") << "rwp" << "Unable to create CBD !\r\nPlease, check your RWP partition !";
  QTest::newRow("ROP") << "rop" << "Unable to create ABD !\r\nPlease, check your ROP partition !";
  QTest::newRow("DBBP") << "dbbp" << "Unable to create DBBD !\r\nPlease, check your DBBP partition !";
  QTest::newRow("first volume") << "volume"
                                << "Unable to create first volume directory <2015> in CBD ! \r\nPlease, check your RWP partition !";
}

void TestFailures::foldersThatCannotBeMade() {
  QFETCH(QString, refusing);
  QFETCH(QString, message);
  SetupHarness h;
  const QString rwp = h.drive(QStringLiteral("rwp"));
  const QString rop = h.drive(QStringLiteral("rop"));
  const QString dbbp = h.drive(QStringLiteral("dbbp"));
  // Folders already on the drives are never the run's to remove.
  QVERIFY(QDir().mkpath(rwp + QStringLiteral("/Other")));
  QVERIFY(h.toPartitions());
  QVERIFY(h.toSummary(rwp, rop, dbbp));
  if (refusing != u"volume") makeReadOnly(h.dir.filePath(refusing));
  // New folders that their owner cannot write into: the volume cannot be made
  // inside the new common base.
  const mode_t mask = refusing == u"volume" ? ::umask(0277) : ::umask(022);
  h.wizard->FormSetupSummary->CmdInstall->click();
  ::umask(mask);
  QCOMPARE(h.services.dialogs->messageTexts(), QStringList{message});
  QCOMPARE(h.services.dialogs->shown().last().caption, QStringLiteral("Quarvo 1.2.0 Rev 1 Setup"));
  QVERIFY(h.wizard->FormSetupSummary->isVisible());
  QVERIFY(!h.wizard->FormSetupProgress->isVisible());
  QCOMPARE(entries(rwp), QStringList{"Other"});
  QVERIFY(entries(rop).isEmpty());
  QVERIFY(entries(dbbp).isEmpty());
  if (refusing != u"volume") QFile::setPermissions(h.dir.filePath(refusing), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestFailures::programFolderThatCannotBeWritten() {
  SetupHarness h;
  const QString rwp = h.drive(QStringLiteral("rwp"));
  const QString rop = h.drive(QStringLiteral("rop"));
  // The folders as the summary page makes them, the program folder read-only.
  SetupState& s = setupState();
  s = SetupState{h.cabinet, QStringLiteral("INSTALL"), rwp + u'/', rop + u'/', rwp + u'/', rwp + QStringLiteral("/MyCBD/"),
                 rop + QStringLiteral("/MyABD/"), rwp + QStringLiteral("/MyDBBD/"), QStringLiteral("2015"),
                 rwp + QStringLiteral("/MyCBD/Quarvo/"), {}, {}};
  for (const QString& dir : {s.CBDPath, s.ABDPath, s.DBBDPath, s.CBDPath + s.FirstVolume, s.InstallDir})
    QVERIFY(createFolderExclusive(dir));
  makeReadOnly(s.InstallDir);
  h.wizard->FormSetupProgress->show();
  QVERIFY(h.waitForEnd());
  const QStringList lines = h.wizard->FormSetupEnd->Label1->text().split(u'\n');
  QCOMPARE(lines.size(), 3);
  QCOMPARE(lines[0], QStringLiteral("Quarvo 1.2.0.1 has not been installed."));
  QVERIFY2(lines[1].startsWith(QStringLiteral("Unable to extract the setup files : EULA.txt: ")), qPrintable(lines[1]));
  QCOMPARE(lines[2], QStringLiteral("The directories created by Setup have been removed."));
  QVERIFY(!h.wizard->FormSetupEnd->PanelLastOp->isVisible());
  QVERIFY(entries(rwp).isEmpty());
  QVERIFY(entries(rop).isEmpty());
}

void TestFailures::failureAfterTheSwapPutsTheOldFolderBack() {
  SetupHarness h;
  const QString cbd = h.drive(QStringLiteral("rwp")) + QStringLiteral("/MyCBD/");
  qvo::test::makeOldInstallation(cbd);
  // A file of the old version that Setup cannot read: its backup cannot be
  // made, which is found only after the program folders were swapped.
  const QString locked = cbd + QStringLiteral("Quarvo/Programs/locked.dat");
  QFile f(locked);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write("private");
  f.close();
  QVERIFY(QFile::setPermissions(locked, {}));
  const QMap<QString, QByteArray> oldFiles = qvo::test::treeContents(cbd);
  QVERIFY(h.toExistingBase());
  h.chooseExistingBase(cbd);
  QVERIFY(h.waitForEnd());
  const QString backup = h.wizard->FormSetupProgress->Worker->backupDir();
  QVERIFY(backup.startsWith(cbd + QStringLiteral("Backup_Quarvo_1.1.0.4_")));
  QCOMPARE(h.wizard->FormSetupEnd->Label1->text(),
           QStringLiteral("Quarvo has not been migrated from version 1.1.0.4 to 1.2.0.1.\n"
                          "Unable to write the backup %1.zip : %2/Programs/locked.dat: Permission denied !\n"
                          "Your previous version is left as it was.")
               .arg(backup, backup));
  QVERIFY(!h.wizard->FormSetupEnd->PanelLastOp->isVisible());
  // The old folder is back under its name, whole; the new one, the backup
  // folder and the archive are gone.
  QCOMPARE(entries(cbd), QStringList{"Quarvo"});
  QCOMPARE(qvo::test::treeContents(cbd), oldFiles);
  QVERIFY(QFileInfo::exists(cbd + QStringLiteral("Quarvo/Quarvo_DB11.quarvo")));
  QVERIFY(!QFileInfo::exists(cbd + QStringLiteral("Quarvo/Quarvo_DB12.quarvo")));
  QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner);
}

void TestFailures::backupThatCannotBeWrittenNorUndoneSaysWhatIsWhere() {
  SetupHarness h;
  const QString cbd = h.drive(QStringLiteral("rwp")) + QStringLiteral("/MyCBD/");
  qvo::test::makeOldInstallation(cbd);
  // Once the folders are swapped the common base refuses every change: the
  // backup cannot be written there, nor can the swap be undone.
  new OnFirstShow(h.wizard->FormSetupProgress->LabelBackup, [cbd] { makeReadOnly(cbd); });
  QVERIFY(h.toExistingBase());
  h.chooseExistingBase(cbd);
  QVERIFY(h.waitForEnd());
  QVERIFY(QFile::setPermissions(cbd, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  const QString backup = h.wizard->FormSetupProgress->Worker->backupDir();
  QVERIFY(backup.startsWith(cbd + QStringLiteral("Backup_Quarvo_1.1.0.4_")));
  QCOMPARE(h.wizard->FormSetupEnd->Label1->text().split(u'\n'),
           (QStringList{QStringLiteral("Quarvo 1.2.0.1 is in place, but your previous version could not be backed up."),
                        QStringLiteral("Unable to write the backup %1.zip : %1.zip.part: Permission denied !").arg(backup),
                        QStringLiteral("Quarvo 1.2.0.1 with your migrated database is in %1 .").arg(cbd + QStringLiteral("Quarvo/")),
                        QStringLiteral("Your previous version is in %1 , not in a backup file !").arg(backup),
                        QStringLiteral("Setup will try again to finish the migration the next time this CBD is chosen.")}));
  QVERIFY(!h.wizard->FormSetupEnd->PanelLastOp->isVisible());
  // Each is where the lines say; the journal stays for the next run.
  QCOMPARE(entries(cbd), (QStringList{QFileInfo(backup).fileName(), QStringLiteral("Quarvo"), QStringLiteral("Quarvo_Migration.journal")}));
  QVERIFY(QFileInfo::exists(cbd + QStringLiteral("Quarvo/Quarvo_DB12.quarvo")));
  QVERIFY(QFileInfo::exists(backup + QStringLiteral("/Quarvo_DB11.quarvo")));

  // Once the common base can be written again, the next run writes the
  // backup from the old folder and then removes it.
  const MigrationRecovery again = recoverInterruptedMigration(cbd);
  QVERIFY(again.settled);
  QCOMPARE(again.lines.mid(1),
           (QStringList{QStringLiteral("It has been completed : Quarvo 1.2.0.1 with your migrated database is in %1 .").arg(cbd + QStringLiteral("Quarvo/")),
                        QStringLiteral("Your previous version is saved in %1.zip .").arg(backup),
                        QStringLiteral("The directory %1 has been removed.").arg(backup)}));
  QCOMPARE(entries(cbd), (QStringList{QFileInfo(backup).fileName() + QStringLiteral(".zip"), QStringLiteral("Quarvo")}));
}

// The migration's locks, each refused in its own way: it says which, and
// leaves the old version untouched.
void TestFailures::locksThatCannotBeTaken_data() {
  QTest::addColumn<QString>("situation");
  QTest::addColumn<QString>("reason");  // <runtime> and <install>: those folders
  // Not "Quarvo is running": nothing runs, the lock file cannot be made (no
  // usable runtime folder, and a temporary folder that cannot be written).
  QTest::newRow("runtime folder refuses") << "read-only runtime"
                                            << "Unable to make the lock file of Quarvo in <runtime> : Permission denied !";
  QTest::newRow("install folder read-only") << "read-only install"
                                            << "Unable to make the lock file of your Quarvo database in <install> : Permission denied !";
  // Holders of the lock beside the catalogue, in a session of their own.
  QTest::newRow("organizer of another session") << "organizer"
                                                << "Quarvo is running : please close it and start the migration again !";
  QTest::newRow("another setup") << "migration" << "Another Quarvo Setup is migrating this installation !";
  QTest::newRow("document index update")
      << "index" << "The document index of your Quarvo database is being updated : please wait for its end and start the migration again !";
}

void TestFailures::locksThatCannotBeTaken() {
  QFETCH(QString, situation);
  QFETCH(QString, reason);
  SetupHarness h;
  const QString cbd = h.drive(QStringLiteral("rwp")) + QStringLiteral("/MyCBD/");
  qvo::test::makeOldInstallation(cbd);
  const QString install = cbd + QStringLiteral("Quarvo");
  const QString oldCatalogue = install + QStringLiteral("/Quarvo_DB11.quarvo");
  const QMap<QString, QByteArray> oldFiles = qvo::test::treeContents(cbd);
  std::unique_ptr<qvo::CatalogueLock> holder;
  if (situation == u"organizer") holder = std::make_unique<qvo::CatalogueLock>(oldCatalogue, qvo::CatalogueLock::Role::Organizer);
  if (situation == u"migration") holder = std::make_unique<qvo::CatalogueLock>(oldCatalogue, qvo::CatalogueLock::Role::Migration);
  if (situation == u"index") holder = std::make_unique<qvo::CatalogueLock>(oldCatalogue, qvo::CatalogueLock::Role::DocumentIndex);
  if (holder) QVERIFY(holder->acquire());
  QVERIFY(h.toExistingBase());
  h.chooseExistingBase(cbd);
  // Refused once the run has started, as a lock taken meanwhile would be.
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  if (situation == u"read-only runtime") {
    makeReadOnly(runtime_->path());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_->filePath(QStringLiteral("gone"))));
    qputenv("TMPDIR", QFile::encodeName(runtime_->path()));
  }
  if (situation == u"read-only install") makeReadOnly(install);
  const bool ended = h.waitForEnd();
  qputenv("XDG_RUNTIME_DIR", runtime);
  qunsetenv("TMPDIR");
  QFile::setPermissions(runtime_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QFile::setPermissions(install, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QVERIFY(ended);
  QCOMPARE(h.wizard->FormSetupEnd->Label1->text().split(u'\n'),
           (QStringList{QStringLiteral("Quarvo has not been migrated from version 1.1.0.4 to 1.2.0.1."),
                        QString(reason).replace(QLatin1String("<runtime>"), runtime_->path())
                            .replace(QLatin1String("<install>"), install),
                        QStringLiteral("Your previous version is left as it was.")}));
  QVERIFY(!h.wizard->FormSetupEnd->PanelLastOp->isVisible());
  holder.reset();
  QCOMPARE(entries(cbd), QStringList{"Quarvo"});
  QCOMPARE(qvo::test::treeContents(cbd), oldFiles);
}

QVO_TEST_MAIN(TestFailures)
#include "tst_failures.moc"
