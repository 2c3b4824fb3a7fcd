// The upkeep commands from the main window on real folders: the database
// backup and its reconnect, the trash and common base sizes, and emptying the
// trash with its base checks, the folders shared with subjects in use, the
// folders already gone and the archive fingerprint.
#include "startedapp.h"
#include "testmain.h"
#include "trees.h"

#include "maintenance/formemptytrash.h"
#include "maintenance/formtrashsize.h"
#include "maintenance/trash.h"
#include "platform/filetree.h"
#include "platform/processguard.h"
#include "shell/searchpanel.h"
#include "store/config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>

using namespace qvo;

// Each test slot gets a fresh StartedApp from init and loses it in cleanup, so folders, catalogue
// and scripted dialog answers never carry over between tests. The helpers below queue their dialog
// answers before calling a main-window command, because the command itself shows the question or
// form and takes the waiting answer then.
class UpkeepTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::StartedApp> started_;

  test::ScriptedDialogs& dialogs() { return started_->dialogs(); }
  QString common(const QString& rest) const { return started_->common + rest; }
  QString archive(const QString& rest) const { return started_->archive + rest; }
  // The query result is carried out of the withCatalogue callback through v, captured by
  // reference.
  QVariant sqlValue(const QString& text) {
    QVariant v;
    started_->withCatalogue([&](Connection& db) { v = test::value(db, text); });
    return v;
  }
  // Polls for up to 60 seconds until no holder of the ProcessGuard is left; emptyTrash and cleanup
  // use it so work started by a command has ended before folders or the catalogue are read or torn
  // down.
  static bool waitForProcess() { return QTest::qWaitFor([] { return !ProcessGuard::isSet(); }, 60000); }

  // The size window's label once its scan has ended.
  QString measured(void (*command)(), TFormTrashSize* form) {
    QString label;
    dialogs().answerForm([&](QObject* f) {
      // The answer callback may be offered other forms; anything that is not the expected size
      // window is passed over by returning 0 untouched.
      if (f != form) return 0;
      // The spy is created before show() so a scanEnded emitted as soon as the scan starts is
      // still caught.
      QSignalSpy ended(form, &TFormTrashSize::scanEnded);
      form->show();
      // On a 60-second timeout the label stays empty, so the caller's compare fails instead of the
      // test hanging.
      if (!ended.wait(60000)) return 0;
      label = form->LabelSize->text();
      // Closed once the result is there.
      form->CmdClose->click();
      return 0;
    });
    // The label is only filled inside the callback, which is why the answer is queued before the
    // command runs.
    command();
    return label;
  }
  // "Empty Trash" answered Yes, its window run to its end.
  void emptyTrash() {
    // Two answers queued in order: Yes for the confirmation, then a handler that shows the
    // emptying window and waits up to 60 seconds for it to hide.
    dialogs().answerMessage(Yes);
    dialogs().answerForm([](QObject* f) {
      auto* form = qobject_cast<TFormEmptyTrash*>(f);
      if (form == nullptr) return 0;
      form->show();
      (void)QTest::qWaitFor([form] { return !form->isVisible(); }, 60000);
      return 0;
    });
    EmptyTrash();
    // The work can outlast the hidden window, so the guard is awaited before the caller checks
    // folders or counters.
    QVERIFY(waitForProcess());
  }
  // The three archive counters from config, returned as folders, files, bytes, the order every
  // compare below uses.
  QList<qint64> fingerprint() {
    return {sqlValue("select archive_folders_count from config").toLongLong(),
            sqlValue("select archive_files_count from config").toLongLong(),
            sqlValue("select archive_size from config").toLongLong()};
  }
  // Stores the counts countTree measures over the archive folder, so the stored fingerprint
  // matches the disk at that moment; files written afterwards make it stale.
  void setFingerprintToArchive() {
    TreeCount c;
    countTree(QFile::encodeName(started_->archive), c);
    started_->withCatalogue([&](Connection& db) {
      test::execute(db, "update config set archive_folders_count=:p1, archive_files_count=:p2, archive_size=:p3",
                    {c.folders, c.files, c.bytes});
    });
  }

 private slots:
  // An ordinary user is needed so that mode 0555 on a base really blocks writes, which root would
  // ignore.
  void initTestCase() { QVERIFY2(test::dropRootPrivileges(), "cannot become an ordinary user"); }
  void init() { started_ = std::make_unique<test::StartedApp>(); }
  // The dialog state is read before teardown and compared only after it, so a failing compare
  // cannot skip restoreRights and the reset of the app.
  void cleanup() {
    QVERIFY(waitForProcess());
    const QStringList unanswered = dialogs().unanswered();
    const bool allUsed = dialogs().allAnswersUsed();
    test::restoreRights(started_->catalogue->folder());
    started_.reset();
    QCOMPARE(unanswered, QStringList());
    QVERIFY(allUsed);
  }

  // --- backup

  void backupAsksThenCopiesAndReconnects() {
    started_->addSubject({{"mots_cles", "Tax return"}, {"volume", 1003}, {"num_ordre", 1}});
    QVERIFY(started_->start());
    // Results are open before the backup so the test can tell whether the backup closed them.
    RunSearch(true);
    QVERIFY(started_->results().Active());
    // Declining must leave the backup folder empty and the results still open.
    dialogs().answerMessage(No);
    BackupDatabase();
    QVERIFY(QDir(started_->backup).isEmpty());
    QVERIFY(started_->results().Active());
    // The first shown dialog is the confirmation; with No as default, a plain Enter declines.
    const test::Shown& question = dialogs().shown().constFirst();
    QCOMPARE(question.text, QStringLiteral("This will disconnect Quarvo and resume it after DB Backup ! Proceed ?"));
    QCOMPARE(question.caption, QStringLiteral("Quarvo - DB Backup"));
    QCOMPARE(question.defaultButton, No);

    // Into a folder that does not exist yet, twice in a row.
    QvoConfig->backupPath = started_->backup + "deep/er/";
    // Two backups in a row into a folder the backup has to create; two files afterwards show the
    // second did not replace the first.
    for (int i = 0; i < 2; ++i) {
      dialogs().answerMessage(Yes);
      BackupDatabase();
    }
    const QStringList made = QDir(started_->backup + "deep/er").entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(made.size(), 2);
    // Only the fixed start and end of each name are checked, since the two names must differ in
    // between.
    for (const QString& name : made) QVERIFY(name.startsWith("Quarvo_DB12.quarvo.") && name.endsWith(".DBBackup"));
    QCOMPARE(dialogs().messageTexts().size(), 3);  // the three questions, no failure
    // The results are empty until the next search; the connection is whole again.
    QVERIFY(!started_->results().Active());
    Connection& db = started_->data().ADOConnection1;
    // Foreign keys on and the format call giving the same answer show the reconnect restored the
    // connection's settings and functions, not only the open file.
    Statement fk(db, StatementDef{"fk", "PRAGMA foreign_keys;", {}, CursorKind::Static});
    fk.Open();
    QCOMPARE(fk.FieldByName(QStringLiteral("foreign_keys")).asInt64(), 1);
    Statement jet(db, StatementDef{"jet", "select format(7, '0000') as v;", {}, CursorKind::Static});
    jet.Open();
    QCOMPARE(jet.FieldByName(QStringLiteral("v")).asString(), QStringLiteral("0007"));
    // A new search finds the subject again through the renewed connection.
    RunSearch(true);
    QCOMPARE(started_->found(), QStringList{"Tax return"});
  }

  void backupRefusedWhileAProcessRuns() {
    QVERIFY(started_->start());
    // Taking the guard here makes every command below see a process as running.
    QVERIFY(ProcessGuard::tryAcquire());
    BackupDatabase();
    // The tray's item too.
    for (QAction* a : started_->app->PopupMenuTray->actions())
      if (a->objectName() == u"CmdQvoDbBackupTray") a->trigger();
    ProcessGuard::release();
    // One identical refusal per entry point; the connection stays open and no backup file is
    // written.
    QCOMPARE(dialogs().messageTexts(), (QStringList{processRunningText(), processRunningText()}));
    QVERIFY(started_->data().Connected());
    QVERIFY(QDir(started_->backup).isEmpty());
  }

  // --- sizes

  void trashSizeCountsTrashedFoldersOnly() {
    // Trash size sums only folders of deleted subjects over both bases: 10 bytes of Bills plus 5
    // of Deed gives 15, while Live's 4 bytes are left out.
    test::writeFile(common("1003/1003-02/Bills/b.txt"), "0123456789");
    test::writeFile(archive("1002/1002-03/Deed/d.txt"), "12345");
    test::writeFile(common("1003/1003-01/Live/l.txt"), "live");
    started_->addSubject({{"mots_cles", "Bills"}, {"volume", 1003}, {"num_ordre", 2}, {"supprime", -1}});
    started_->addSubject({{"mots_cles", "Deed"}, {"volume", 1002}, {"num_ordre", 3}, {"supprime", -1}});
    started_->addSubject({{"mots_cles", "Live"}, {"volume", 1003}, {"num_ordre", 1}});
    // A deleted subject without a volume has no folder and adds nothing to either size.
    started_->addSubject({{"mots_cles", "No volume"}, {"supprime", -1}});
    QVERIFY(started_->start());
    QCOMPARE(measured(&TrashSize, FormTrashSize), QStringLiteral("15 bytes"));
    QCOMPARE(dialogs().shown().constFirst().caption, QStringLiteral("Quarvo - Trash size"));
    QCOMPARE(FormTrashSize->LabelCaption->text(), QStringLiteral("Trash Size : "));
    // The window is hidden again once its close button was clicked.
    QVERIFY(!FormTrashSize->isVisible());
    // The common base size counts every file there whatever the subject state: 10 of Bills plus 4
    // of Live gives 14, and the archive's 5 bytes are not part of it.
    QCOMPARE(measured(&CommonBaseSize, FormCommonBaseSize), QStringLiteral("14 bytes"));
    QCOMPARE(dialogs().shown().constLast().caption, QStringLiteral("Quarvo - Common Base Size"));
  }

  void emptyTrashSizeIsZero() {
    QVERIFY(started_->start());
    // With no subject and no file the label still reads a measured zero, not an empty text.
    QCOMPARE(measured(&TrashSize, FormTrashSize), QStringLiteral("0 bytes"));
  }

  void sizeWindowRefusedWhileAProcessRuns() {
    QVERIFY(started_->start());
    QVERIFY(ProcessGuard::tryAcquire());
    TrashSize();
    CommonBaseSize();
    EmptyTrash();
    ProcessGuard::release();
    // All three commands refuse with the same text, so no form answer is queued here.
    QCOMPARE(dialogs().messageTexts(), QStringList(3, processRunningText()));
  }

  // --- emptying

  void emptyingKeepsTheRowsAndEmptyFolders() {
    test::writeFile(common("1003/1003-02/Bills/b.txt"), "0123456789");
    // This file sits beside Bills in the same numbered folder; the 11 bytes expected below (10
    // plus 1) show the whole numbered folder is emptied, not only the subject's own folder.
    test::writeFile(common("1003/1003-02/extra/e.txt"), "e");
    const qint64 id = started_->addSubject({{"mots_cles", "Bills"}, {"volume", 1003}, {"num_ordre", 2}, {"supprime", -1}});
    // Already gone: counts as emptied, made again.
    started_->addSubject({{"mots_cles", "Gone"}, {"volume", 1003}, {"num_ordre", 5}, {"supprime", -1}});
    started_->withCatalogue([](Connection& db) {
      // A fingerprint unrelated to the disk; only the common base is emptied, so it must come back
      // as 1, 2, 3.
      test::execute(db, "update config set archive_folders_count=1, archive_files_count=2, archive_size=3");
    });
    QVERIFY(started_->start());
    emptyTrash();
    QCOMPARE(dialogs().shown().constFirst().text, QStringLiteral("Empty Trash ?"));
    QCOMPARE(dialogs().shown().constFirst().caption, QStringLiteral("Quarvo - Confirmation"));
    QCOMPARE(dialogs().shown().at(1).caption, QStringLiteral("Quarvo - Empty Trash"));
    // The user is told what was emptied: the folder already gone frees nothing.
    QCOMPARE(dialogs().messageTexts(),
             (QStringList{"Empty Trash ?", "The trash was emptied: 2 folders, 11 bytes freed."}));
    QCOMPARE(dialogs().shown().constLast().caption, QStringLiteral("Quarvo"));
    // The missing folder for order 5 is listed as emptied next to the real one.
    QCOMPARE(FormEmptyTrash->LastEmptied, (QStringList{common("1003/1003-02"), common("1003/1003-05")}));
    for (const QString& f : {common("1003/1003-02"), common("1003/1003-05")}) {
      // Each emptied numbered folder keeps exactly one entry, its subject folder, which is left
      // empty.
      QCOMPARE(QDir(f).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
    }
    QVERIFY(QDir(common("1003/1003-02/Bills")).isEmpty());
    QVERIFY(QDir(common("1003/1003-05/Gone")).isEmpty());
    // The row stays marked deleted with -1: emptying removes files, not catalogue rows.
    QCOMPARE(sqlValue(QStringLiteral("select supprime from qvo_data where id=%1").arg(id)).toInt(), -1);
    // Only the current volume: the fingerprint is not touched.
    QCOMPARE(fingerprint(), (QList<qint64>{1, 2, 3}));
    QVERIFY(!FormEmptyTrash->LastFingerprintRenewed);
  }

  void anEmptyTrashSaysSo() {
    QVERIFY(started_->start());
    // Even with nothing to delete the confirmation is asked first, and the result message then
    // says so.
    emptyTrash();
    QCOMPARE(dialogs().messageTexts(),
             (QStringList{"Empty Trash ?", "The trash is already empty: there is nothing to delete."}));
  }

  void folderSharedWithALiveSubjectIsKept() {
    // A deleted and a live subject share volume 1003 and order 2, so both map to the same numbered
    // folder.
    test::writeFile(common("1003/1003-02/Bills/b.txt"), "keep me");
    started_->addSubject({{"mots_cles", "Old bills"}, {"volume", 1003}, {"num_ordre", 2}, {"supprime", -1}});
    started_->addSubject({{"mots_cles", "Bills"}, {"volume", 1003}, {"num_ordre", 2}});
    QVERIFY(started_->start());
    // The whole volume is snapshotted so the compare after emptying proves not a single entry
    // changed.
    const test::Snapshot before = test::snapshot(common("1003"));
    emptyTrash();
    QCOMPARE(dialogs().messageTexts().constLast(), keptFolderText({common("1003/1003-02")}));
    QCOMPARE(test::snapshot(common("1003")), before);
    QVERIFY(FormEmptyTrash->LastEmptied.isEmpty());
  }

  void readOnlyBasesDeleteNothing_data() {
    QTest::addColumn<bool>("commonReadOnly");
    QTest::addColumn<QStringList>("warnings");
    // Rows choose which bases are read-only: the archive is made read-only in both, the common
    // base only in the second, and each read-only base adds its own warning.
    QTest::newRow("archive base") << false << QStringList{"Archive Base is not ready for write !"};
    // Each base gives its own warning.
    QTest::newRow("both bases") << true
                                << QStringList{"Archive Base is not ready for write !", "Common Base is not ready for write !"};
  }
  void readOnlyBasesDeleteNothing() {
    QFETCH(bool, commonReadOnly);
    QFETCH(QStringList, warnings);
    test::writeFile(archive("1002/1002-03/Deed/d.txt"), "deed");
    test::writeFile(common("1003/1003-02/Bills/b.txt"), "bills");
    started_->addSubject({{"mots_cles", "Deed"}, {"volume", 1002}, {"num_ordre", 3}, {"supprime", -1}});
    started_->addSubject({{"mots_cles", "Bills"}, {"volume", 1003}, {"num_ordre", 2}, {"supprime", -1}});
    QVERIFY(started_->start());
    const test::Snapshot archived = test::snapshot(started_->archive);
    const test::Snapshot current = test::snapshot(started_->common);
    // 0555 keeps the base readable but not writable, which holds only because initTestCase dropped
    // root.
    test::setMode(started_->archive, 0555);
    if (commonReadOnly) test::setMode(started_->common, 0555);
    emptyTrash();
    QCOMPARE(dialogs().messageTexts(), QStringList{"Empty Trash ?"} + warnings);
    QCOMPARE(dialogs().shown().constLast().caption, QStringLiteral("Quarvo - Warning"));
    QCOMPARE(dialogs().shown().constLast().icon, MsgIcon::Warning);
    // Rights are given back before the compares so a failing one does not leave the bases
    // read-only.
    test::setMode(started_->archive, 0755);
    test::setMode(started_->common, 0755);
    QCOMPARE(test::snapshot(started_->archive), archived);
    QCOMPARE(test::snapshot(started_->common), current);
    // The warnings end the run with the emptying window hidden.
    QVERIFY(!FormEmptyTrash->isVisible());
  }

  // Cancel while the archive is counted, before anything is deleted: the
  // run ends there, nothing is deleted and the fingerprint is not touched.
  void cancelWhileTheArchiveIsCountedDeletesNothing() {
    test::writeFile(archive("1002/1002-03/Deed/d.txt"), "deed");
    started_->addSubject({{"mots_cles", "Deed"}, {"volume", 1002}, {"num_ordre", 3}, {"supprime", -1}});
    // The fingerprint matches the disk before start, so any change afterwards could only come from
    // the emptying.
    setFingerprintToArchive();
    const QList<qint64> before = fingerprint();
    QVERIFY(started_->start());
    const test::Snapshot archived = test::snapshot(started_->archive);
    dialogs().answerMessage(Yes);
    dialogs().answerForm([](QObject* f) {
      auto* form = qobject_cast<TFormEmptyTrash*>(f);
      if (form == nullptr) return 0;
      form->show();
      // Pressed before the worker counted anything.
      form->CmdAnnuler->click();
      (void)QTest::qWaitFor([form] { return !form->isVisible(); }, 60000);
      return 0;
    });
    EmptyTrash();
    QVERIFY(waitForProcess());
    // Only the confirmation was shown: a cancelled run reports no result.
    QCOMPARE(dialogs().messageTexts(), QStringList{"Empty Trash ?"});
    QCOMPARE(test::snapshot(started_->archive), archived);
    QVERIFY(FormEmptyTrash->LastEmptied.isEmpty());
    QVERIFY(!FormEmptyTrash->LastFingerprintRenewed);
    QCOMPARE(fingerprint(), before);
    // The file label still shows the archive count at zero, the state before any file was counted.
    QCOMPARE(FormEmptyTrash->LabelFile->text(), countingArchiveText(0));
  }

  void archivedTrashRenewsAMatchingFingerprint_data() {
    QTest::addColumn<bool>("matching");
    QTest::newRow("archive as fingerprinted") << true;
    QTest::newRow("archive changed since") << false;
  }
  // In the matching row the stored fingerprint equals the archive; the other row writes a 3-byte
  // file after fingerprinting so it no longer does.
  void archivedTrashRenewsAMatchingFingerprint() {
    QFETCH(bool, matching);
    test::writeFile(archive("1002/1002-03/Deed/d.txt"), "deed");
    test::writeFile(archive("1002/1002-04/Keep/k.txt"), "keep");
    started_->addSubject({{"mots_cles", "Deed"}, {"volume", 1002}, {"num_ordre", 3}, {"supprime", -1}});
    setFingerprintToArchive();
    const QList<qint64> before = fingerprint();
    if (!matching) test::writeFile(archive("1002/1002-04/Keep/added.txt"), "new");
    QVERIFY(started_->start());
    emptyTrash();
    QVERIFY(QDir(archive("1002/1002-03/Deed")).isEmpty());
    if (matching) {
      QCOMPARE(dialogs().messageTexts(), (QStringList{"Empty Trash ?", "The trash was emptied: 1 folder, 4 bytes freed."}));
      QVERIFY(FormEmptyTrash->LastFingerprintRenewed);
      // One file of 4 bytes less.
      QCOMPARE(fingerprint(), (QList<qint64>{before[0], before[1] - 1, before[2] - 4}));
      // The in-memory config follows the stored size; the folder count is unchanged because the
      // emptied Deed folder itself is kept.
      QCOMPARE(QvoConfig->archiveSize, before[2] - 4);
    } else {
      // On a mismatch the user is warned before the result, the folder is still emptied and the
      // stored counts stay as they were.
      QCOMPARE(dialogs().messageTexts(), (QStringList{"Empty Trash ?", fingerprintMismatchText(),
                                                      "The trash was emptied: 1 folder, 4 bytes freed."}));
      QVERIFY(!FormEmptyTrash->LastFingerprintRenewed);
      QCOMPARE(fingerprint(), before);
    }
  }

  // Last: the program asks the event loop to end, which later waits would see.
  void failedBackupAndFailedReconnectEndTheProgram() {
    QVERIFY(started_->start());
    // The catalogue is gone under the program: no backup, no reconnect.
    started_->app->connectionSettings.dataSource = QStringLiteral("Moved_away.quarvo");
    dialogs().answerMessage(Yes);
    BackupDatabase();
    // The error text names the missing file as the catalogue folder joined with the data source
    // set above.
    const QString moved = started_->catalogue->folder() + QStringLiteral("/Moved_away.quarvo");
    QCOMPARE(dialogs().messageTexts(), (QStringList{"This will disconnect Quarvo and resume it after DB Backup ! Proceed ?",
                                                    "Failed to Backup Quarvo DataBase !",
                                                    "Failed to get data from Quarvo DataBase !\nThe catalogue file is missing (" +
                                                        moved + "): put it back beside the program, or go back to a backup."}));
    // Exit code 1 together with the terminate request: a failed reconnect ends the program instead
    // of leaving it without data.
    QCOMPARE(started_->app->exitCode(), 1);
    QCOMPARE(dialogs().shown().at(1).caption, QStringLiteral("Quarvo - DB Backup"));
    // The backup failure is critical under the backup caption; the reconnect failure follows under
    // the database error caption.
    QCOMPARE(dialogs().shown().at(1).icon, MsgIcon::Critical);
    QCOMPARE(dialogs().shown().at(2).caption, QStringLiteral("Quarvo - DataBase Error"));
    QVERIFY(started_->app->terminateRequested());
    QVERIFY(!started_->data().Connected());
    QVERIFY(QDir(started_->backup).isEmpty());
  }
};

// Qt Test runs the private slots in declaration order, which the last test relies on by ending the
// event loop.
QVO_TEST_MAIN(UpkeepTest)
#include "tst_upkeep.moc"
