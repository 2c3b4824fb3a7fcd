// The files panel's commands on real subject folders: the denials for
// archived subjects and subjects without folder, open and parent, copy to
// the clipboard in the file managers' formats, paste and drop through the
// copy engine (a folder into its own sub-folder, the archive base copied
// only, "Not found"), delete, rename with hostile names, new folder.
#include "startedapp.h"
#include "testmain.h"
#include "trees.h"

#include "platform/fsauxhost.h"
#include "platform/processguard.h"
#include "search/searcher.h"
#include "shell/filedroplist.h"
#include "shell/filespanel.h"
#include "transfer/formcopieprogress.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>

using namespace qvo;

// Each test gets a new started program with its own catalogue, and a separate temporary folder for
// source files outside every subject.
class FilesPanelTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::StartedApp> started_;
  std::unique_ptr<QTemporaryDir> outsideDir_;
  std::unique_ptr<QTemporaryDir> configDir_;
  // A path in the temporary folder outside the catalogue's folders, used as a copy source or link
  // target.
  QString outside(const QString& name) const { return outsideDir_->filePath(name); }

  test::ScriptedDialogs& dialogs() { return started_->dialogs(); }
  TFilesPanel& files() { return *started_->window().filesPanel(); }
  // The subject folder of 1003-01 and its content folder "Tax return".
  QString subject() const { return started_->common + "1003/1003-01"; }
  // The panel lists this content folder, named after the subject's keywords, rather than the
  // subject folder.
  QString content() const { return subject() + "/Tax return"; }

  // Starts with one subject of the given volume selected.
  void startWith(const QVariantMap& fields) {
    // The subject is added on a connection of its own before the program starts. The keyword field
    // is cleared so the search returns every subject, and LocateSubject then selects the new one.
    const qint64 id = started_->addSubject(fields);
    QVERIFY(started_->start());
    started_->window().EditKeyWord->clear();
    RunSearch(true);
    QVERIFY(LocateSubject(id));
  }
  // The files are written before start, so the first listing already holds them.
  void startInCurrentVolume() {
    test::writeFile(content() + "/letter.txt", "dear");
    test::makeFolder(content() + "/scans/2014");
    startWith({{"mots_cles", "Tax return"}, {"volume", 1003}, {"num_ordre", 1}});
    QCOMPARE(files().listedFolder(), content());
  }
  // Makes the one item with exactly this text both current and the only one selected. Zero or
  // several matches fail the test.
  void select(const QString& name) {
    QListWidget* list = files().JvFileListBox1;
    list->clearSelection();
    const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    list->setCurrentItem(found.first());
    found.first()->setSelected(true);
  }
  // A copy run holds the process guard until it ends, so this waits up to 60 s for the guard to be
  // released.
  static bool waitForProcess() { return QTest::qWaitFor([] { return !ProcessGuard::isSet(); }, 60000); }
  // Puts the paths on the clipboard in the same format the panel's own copy writes.
  void setClipboardPaths(const QStringList& paths) { QGuiApplication::clipboard()->setMimeData(fileDropData(paths)); }

 private slots:
  // Points XDG_CONFIG_HOME at a temporary folder, so QSettings writes this run's settings there.
  void initTestCase() {
    QVERIFY2(test::dropRootPrivileges(), "cannot become an ordinary user");
    // The settings of this run only, in a folder of the user the test now is.
    configDir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(configDir_->isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configDir_->path()));
  }
  void init() {
    started_ = std::make_unique<test::StartedApp>();
    outsideDir_ = std::make_unique<QTemporaryDir>();
    installFsauxHost();
  }
  // Waits for any copy run first. The dialog checks are taken before the program is destroyed but
  // compared only after, so a failing check cannot leave the program, clipboard or folder behind.
  void cleanup() {
    QVERIFY(waitForProcess());
    const QStringList unanswered = dialogs().unanswered();
    const bool allUsed = dialogs().allAnswersUsed();
    started_.reset();
    QGuiApplication::clipboard()->clear();
    outsideDir_.reset();
    QCOMPARE(unanswered, QStringList());
    QVERIFY(allUsed);
  }

  void archivedSubjectIsReadOnly_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("denial");
    QTest::newRow("paste") << "paste" << "Denied copy ! Subject is in archive volume !";
    QTest::newRow("drop") << "drop" << "Denied copy ! Subject is in archive volume !";
    QTest::newRow("delete") << "delete" << "Denied delete ! Subject is in archive volume !";
    QTest::newRow("rename") << "rename" << "Denied rename ! Subject is in archive volume !";
    QTest::newRow("new folder") << "folder" << "Denied access ! Subject is in archive volume !";
    QTest::newRow("new memo") << "memo" << "Denied access ! Subject is in archive volume !";
    QTest::newRow("scan") << "scan" << "Denied scan ! Subject is in archive volume !";
  }
  // On an archived subject each changing command shows one denial. No process starts, the folder
  // keeps its single file, and the clipboard file stays where it was.
  void archivedSubjectIsReadOnly() {
    QFETCH(QString, command);
    QFETCH(QString, denial);
    const QString folder = started_->archive + "1002/1002-04/Old deed";
    test::writeFile(folder + "/deed.pdf", "deed");
    const QString loose = outside("loose.txt");
    test::writeFile(loose, "x");
    startWith({{"mots_cles", "Old deed"}, {"volume", 1002}, {"num_ordre", 4}});
    QCOMPARE(files().listedFolder(), folder);
    select("deed.pdf");
    setClipboardPaths({loose});
    if (command == u"paste") FilesPaste(true);
    if (command == u"drop") DropFiles({loose}, false);
    if (command == u"delete") FilesDelete();
    if (command == u"rename") FilesRename();
    if (command == u"folder") FilesNewFolder();
    if (command == u"memo") FilesNewMemo();
    if (command == u"scan") files().CmdScanTool->trigger();
    QCOMPARE(dialogs().messageTexts(), QStringList{denial});
    QCOMPARE(dialogs().shown().constFirst().caption, QStringLiteral("Quarvo"));
    QVERIFY(!ProcessGuard::isSet());
    QCOMPARE(files().entries(), QStringList{"deed.pdf"});
    QVERIFY(QFileInfo::exists(loose));

    // Copy to the clipboard still works there, in both formats.
    FilesCopy();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(fileDropPaths(data), QStringList{folder + "/deed.pdf"});
    // The GNOME file-manager format is "copy", a newline, then the encoded file URL.
    QCOMPARE(data->data("x-special/gnome-copied-files"),
             QByteArray("copy\n") + QUrl::fromLocalFile(folder + "/deed.pdf").toEncoded());
  }

  void subjectWithoutFolder_data() {
    QTest::addColumn<QString>("command");
    for (const char* c : {"paste", "drop", "folder", "memo", "scan"}) QTest::newRow(c) << QString::fromUtf8(c);
  }
  // The subject has no volume or order number, so it has no folder, and each command that needs
  // one refuses.
  void subjectWithoutFolder() {
    QFETCH(QString, command);
    startWith({{"mots_cles", "No folder"}});
    if (command == u"paste") FilesPaste(false);
    if (command == u"drop") DropFiles({outsideDir_->path()}, true);
    if (command == u"folder") FilesNewFolder();
    if (command == u"memo") FilesNewMemo();
    if (command == u"scan") files().CmdScanPopUp->trigger();
    QCOMPARE(dialogs().messageTexts(), QStringList{"No folder for this subject !"});
  }

  // Subject 1003-07 has no folder on disk, so the panel shows "Not found". Paste and drop both
  // refuse with the target path, and neither creates the folder.
  void pasteRefusedWhileNotFound() {
    startWith({{"mots_cles", "Gone"}, {"volume", 1003}, {"num_ordre", 7}});
    QCOMPARE(files().LabelFolderName->text(), QStringLiteral("Not found"));
    const QString loose = outside("loose.txt");
    test::writeFile(loose, "x");
    setClipboardPaths({loose});
    FilesPaste(false);
    DropFiles({loose}, false);
    const QString text = "Target directory " + started_->common + "1003/1003-07/ not found !";
    QCOMPARE(dialogs().messageTexts(), (QStringList{text, text}));
    QVERIFY(!QFileInfo::exists(started_->common + "1003/1003-07"));
    QVERIFY(QFileInfo::exists(loose));
  }

  void openAndParentStayInTheSubject() {
    startInCurrentVolume();
    // At the content folder, Parent climbs to the subject folder, then no further.
    FilesParent();
    QCOMPARE(files().listedFolder(), subject());
    FilesParent();
    QCOMPARE(files().listedFolder(), subject());
    select("Tax return");
    FilesOpen();
    QCOMPARE(files().listedFolder(), content());
    select("scans");
    FilesOpen();
    QCOMPARE(files().listedFolder(), content() + "/scans");
    FilesParent();
    QCOMPARE(files().listedFolder(), content());
    // A file goes to the desktop's program.
    select("letter.txt");
    FilesOpen();
    QCOMPARE(started_->services->shell->opened, QList<QUrl>{QUrl::fromLocalFile(content() + "/letter.txt")});
    QVERIFY(dialogs().shown().isEmpty());
    // A desktop with no program for the file names it.
    started_->services->shell->result = false;
    FilesOpen();
    started_->services->shell->result = true;
    QCOMPARE(dialogs().messageTexts(),
             QStringList{QStringLiteral("The desktop could not open the file:\n%1/letter.txt\nOpen it by hand.").arg(content())});
    // Clears what was shown and the failed open, so the link check below counts only its own
    // results.
    dialogs().forgetShown();
    started_->services->shell->opened.removeLast();
    // A link to a folder outside the subject is not listed as the subject's.
    test::makeLink(outsideDir_->path(), content() + "/elsewhere");
    // The panel sees the new link only after reread.
    files().reread();
    select("elsewhere");
    FilesOpen();
    // The link to a folder outside the subject is not entered. It goes to the desktop like a file,
    // which makes two opens in all.
    QCOMPARE(files().listedFolder(), content());
    QCOMPARE(started_->services->shell->opened.size(), 2);
  }

  void pasteCopiesAndMoves_data() {
    QTest::addColumn<bool>("move");
    QTest::newRow("copy") << false;
    QTest::newRow("move") << true;
  }
  // Paste starts a copy run in the background, so the guard is set at once. A run with no error
  // shows no message, closes its window and empties the clipboard, for a copy as for a move.
  void pasteCopiesAndMoves() {
    QFETCH(bool, move);
    startInCurrentVolume();
    const QString file = outside("bill.txt");
    const QString folder = outside("photos");
    test::writeFile(file, "bill");
    test::writeFile(folder + "/a.jpg", "jpg");
    setClipboardPaths({file, folder});
    FilesPaste(move);
    QVERIFY(ProcessGuard::isSet());
    QVERIFY(waitForProcess());
    QVERIFY(dialogs().messageTexts().isEmpty());
    QCOMPARE(FormCopieProgress->LabelTitle->text(),
             move ? QStringLiteral("Quarvo moving files to subject folder") : QStringLiteral("Quarvo copying files to subject folder"));
    // A run without error closes the copy window by itself; the new entries show.
    QVERIFY(!FormCopieProgress->isVisible());
    // Folders are listed before files, each group by name.
    QCOMPARE(files().entries(), (QStringList{"photos", "scans", "bill.txt", "letter.txt"}));
    QCOMPARE(QFileInfo::exists(file), !move);
    QCOMPARE(QFileInfo::exists(folder), !move);
    QVERIFY(QFileInfo::exists(content() + "/photos/a.jpg"));
    QVERIFY(fileDropPaths(QGuiApplication::clipboard()->mimeData()).isEmpty());
  }

  // A file of the same name already exists, so the move fails. The failure message is answered Ok,
  // the copy window stays open with the error, the source stays, and the subject's file keeps its
  // bytes.
  void pasteOverAnExistingFileFails() {
    startInCurrentVolume();
    const QString file = outside("letter.txt");
    test::writeFile(file, "other");
    setClipboardPaths({file});
    dialogs().answerMessage(Ok);
    FilesPaste(true);
    QVERIFY(waitForProcess());
    QCOMPARE(dialogs().messageTexts(), QStringList{"Failed copy process !"});
    QVERIFY(FormCopieProgress->isVisible());
    QVERIFY(FormCopieProgress->MemoErrors->toPlainText().contains(" Error 1 : Error on copying -> " + file));
    // The move kept its source, and the subject's file is as it was.
    QVERIFY(QFileInfo::exists(file));
    QFile kept(content() + "/letter.txt");
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("dear"));
    FormCopieProgress->CmdClose->click();
  }

  // Copying the content folder into its own scans sub-folder must be refused, and the subject's
  // tree must match the earlier snapshot. The error shows source and target with trailing slashes.
  void folderMovedIntoItsOwnSubFolderIsRefused() {
    startInCurrentVolume();
    const test::Snapshot before = test::snapshot(subject());
    // The content folder copied, then pasted with Move into its sub-folder.
    select("scans");
    FilesOpen();
    QCOMPARE(files().listedFolder(), content() + "/scans");
    setClipboardPaths({content()});
    dialogs().answerMessage(Ok);
    FilesPaste(true);
    QVERIFY(waitForProcess());
    QCOMPARE(dialogs().messageTexts(), QStringList{"Failed copy process !"});
    QVERIFY(FormCopieProgress->MemoErrors->toPlainText().contains(
        " Error 1 : Error on copying -> " + content() + "/ TO -> " + content() + "/scans/Tax return/"));
    QCOMPARE(test::snapshot(subject()), before);
    FormCopieProgress->CmdClose->click();
  }

  // A drop without Ctrl would move, but a file of the archive base is copied with a notice. The
  // file stays in the archive.
  void archiveFilesAreCopiedNeverMoved() {
    const QString archived = started_->archive + "1002/1002-01/Old/deed.pdf";
    test::writeFile(archived, "deed");
    startInCurrentVolume();
    dialogs().answerMessage(Ok);
    DropFiles({archived}, false);
    QVERIFY(waitForProcess());
    QCOMPARE(dialogs().messageTexts(), QStringList{"Files of the archive base are copied, never moved !"});
    QCOMPARE(FormCopieProgress->LabelTitle->text(), QStringLiteral("Quarvo copying files to subject folder"));
    QVERIFY(QFileInfo::exists(archived));
    QVERIFY(QFileInfo::exists(content() + "/deed.pdf"));
  }

  void dropWithCtrlCopies() {
    startInCurrentVolume();
    const QString file = outside("note.txt");
    test::writeFile(file, "n");
    // The second argument true is the Ctrl drop: the source file stays.
    DropFiles({file}, true);
    QVERIFY(waitForProcess());
    QVERIFY(QFileInfo::exists(file));
    QVERIFY(files().entries().contains("note.txt"));
  }

  void secondProcessIsRefused() {
    startInCurrentVolume();
    const QString file = outside("note.txt");
    test::writeFile(file, "n");
    // The test holds the process guard, so the drop is refused with the running-process text and
    // nothing is copied.
    QVERIFY(ProcessGuard::tryAcquire());
    DropFiles({file}, true);
    ProcessGuard::release();
    QCOMPARE(dialogs().messageTexts(), QStringList{processRunningText()});
    QVERIFY(!QFileInfo::exists(content() + "/note.txt"));
  }

  // The handler counts what the panel reports after a change. A No answer deletes nothing and
  // reports nothing; Yes deletes the folder with its content and reports once.
  void deleteAsksThenDeletesForGood() {
    startInCurrentVolume();
    // The document index is told of what went, not of a question answered No.
    int told = 0;
    setProcessEndedHandler([&told] { ++told; });
    select("scans");
    dialogs().answerMessage(No);
    FilesDelete();
    QVERIFY(QFileInfo::exists(content() + "/scans/2014"));
    QCOMPARE(told, 0);
    dialogs().answerMessage(Yes);
    FilesDelete();
    QCOMPARE(told, 1);
    setProcessEndedHandler({});
    const test::Shown& question = dialogs().shown().constLast();
    QCOMPARE(question.text, QStringLiteral("Delete scans?"));
    QCOMPARE(question.caption, QStringLiteral("Quarvo - Delete files"));
    QCOMPARE(question.icon, MsgIcon::Question);
    // The question's default button is No, so a stray Enter keeps the files.
    QCOMPARE(question.defaultButton, No);
    QVERIFY(!QFileInfo::exists(content() + "/scans"));
    QCOMPARE(files().entries(), QStringList{"letter.txt"});
    // Several at once; a link goes itself, never what it points to.
    test::writeFile(outside("kept/file.txt"), "k");
    test::makeLink(outside("kept"), content() + "/link");
    files().reread();
    // Selects the link and letter.txt. The question counts 2 elements, and deleting the link
    // leaves the outside folder and its file in place.
    files().JvFileListBox1->selectAll();
    dialogs().answerMessage(Yes);
    FilesDelete();
    QCOMPARE(dialogs().shown().constLast().text, QStringLiteral("Delete these 2 elements ?"));
    QVERIFY(files().entries().isEmpty());
    QVERIFY(QFileInfo::exists(outside("kept/file.txt")));
  }

  void renameRefusesHostileNames_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("..") << ".." << QStringList{"scans", "letter.txt"};
    QTest::newRow("a/b") << "a/b" << QStringList{"scans", "letter.txt"};
    QTest::newRow("existing name") << "scans" << QStringList{"scans", "letter.txt"};
    QTest::newRow("empty") << "" << QStringList{"scans", "letter.txt"};
    // 256 one-byte characters are one byte more than the 255-byte name limit of common Linux file
    // systems.
    QTest::newRow("256 bytes") << QString(256, u'n') << QStringList{"scans", "letter.txt"};
    // Trailing blanks are kept as typed, and "a " sorts after the folder "scans".
    QTest::newRow("blanks kept") << "a " << QStringList{"scans", "a "};
  }
  void renameRefusesHostileNames() {
    QFETCH(QString, typed);
    QFETCH(QStringList, after);
    startInCurrentVolume();
    // An empty folder b in the subject. Together with the checks below, it shows that no name sent
    // letter.txt outside the content folder or into another folder.
    test::makeFolder(subject() + "/b");
    const test::Snapshot scans = test::snapshot(content() + "/scans");
    int told = 0;
    setProcessEndedHandler([&told] { ++told; });
    select("letter.txt");
    dialogs().answerInput(typed);
    FilesRename();
    setProcessEndedHandler({});
    const test::Shown& asked = dialogs().shown().constFirst();
    QCOMPARE(asked.kind, test::Shown::Input);
    QCOMPARE(asked.caption, QStringLiteral("New file name"));
    QCOMPARE(asked.text, QString());
    QCOMPARE(asked.initial, QStringLiteral("letter.txt"));
    // A row whose expected list still holds letter.txt is a refused rename. It shows one message
    // and reports nothing.
    const bool refused = after.contains("letter.txt");
    QCOMPARE(dialogs().messageTexts(), refused ? QStringList{"Fail on renaming file !"} : QStringList{});
    QCOMPARE(told, refused ? 0 : 1);
    QCOMPARE(files().entries(), after);
    QCOMPARE(test::snapshot(content() + "/scans"), scans);
    QVERIFY(QDir(subject() + "/b").isEmpty());
    QVERIFY(!QFileInfo::exists(subject() + "/letter.txt"));
  }

  void newFolderInTheListedFolder() {
    startInCurrentVolume();
    dialogs().answerInput(QStringLiteral("Receipts"));
    FilesNewFolder();
    QVERIFY(QFileInfo(content() + "/Receipts").isDir());
    QVERIFY(files().entries().contains("Receipts"));
    // A memo name leading out of the folder is refused, and no escape.txt appears in the subject
    // folder.
    dialogs().answerInput(QStringLiteral("../escape"));
    FilesNewMemo();
    QCOMPARE(dialogs().messageTexts(), QStringList{"Invalid memo name !"});
    QVERIFY(!QFileInfo::exists(subject() + "/escape.txt"));
  }

  // What another program adds or removes in the listed folder shows without
  // moving to another subject; the entries selected stay selected while they
  // are there.
  void listFollowsTheDisk_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("current");
    QTest::newRow("a file added") << "add" << QStringList{"scans", "bill.pdf", "letter.txt", "notes.txt"}
                                  << QStringList{"letter.txt", "notes.txt"} << "notes.txt";
    QTest::newRow("a folder removed") << "remove folder" << QStringList{"letter.txt", "notes.txt"}
                                      << QStringList{"letter.txt", "notes.txt"} << "notes.txt";
    QTest::newRow("a selected file removed") << "remove selected" << QStringList{"scans", "letter.txt"}
                                             << QStringList{"letter.txt"} << "";
  }
  // notes.txt exists before start, and letter.txt and notes.txt are both selected, with notes.txt
  // current. After another program changes the folder, QTRY waits for the list to follow the disk.
  // Selection survives only for entries still present.
  void listFollowsTheDisk() {
    QFETCH(QString, change);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, selected);
    QFETCH(QString, current);
    test::writeFile(content() + "/notes.txt", "n");
    startInCurrentVolume();
    QCOMPARE(files().entries(), (QStringList{"scans", "letter.txt", "notes.txt"}));
    QListWidget* list = files().JvFileListBox1;
    select("letter.txt");
    const QList<QListWidgetItem*> notes = list->findItems("notes.txt", Qt::MatchExactly);
    // setCurrentItem with Select adds notes.txt to the selection instead of replacing it.
    list->setCurrentItem(notes.first(), QItemSelectionModel::Select);
    QCOMPARE(files().selectedEntries(), (QStringList{"letter.txt", "notes.txt"}));

    if (change == u"add") test::writeFile(content() + "/bill.pdf", "bill");
    if (change == u"remove folder") QVERIFY(QDir(content() + "/scans").removeRecursively());
    if (change == u"remove selected") QVERIFY(QFile::remove(content() + "/notes.txt"));
    QTRY_COMPARE(files().entries(), entries);
    QCOMPARE(files().selectedEntries(), selected);
    QCOMPARE(list->currentItem() ? list->currentItem()->text() : QString(), current);
    QCOMPARE(files().listedFolder(), content());
    QVERIFY(dialogs().shown().isEmpty());
  }

  // The width between the results and the files panel is the one it was left
  // with at the next start.
  void resultsAndFilesWidthIsRemembered() {
    // Drags the splitter handle 120 px left with synthetic mouse events on the handle itself. The
    // first pane must shrink by exactly 120 and both sizes must be saved in the settings.
    startInCurrentVolume();
    auto* splitter = started_->window().findChild<QSplitter*>(QStringLiteral("SplitterResults"));
    QVERIFY(splitter != nullptr);
    QSplitterHandle* handle = splitter->handle(1);
    const QPoint from = handle->rect().center();
    const QPoint to = from - QPoint(120, 0);
    auto send = [handle](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
      QMouseEvent event(type, at, handle->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
      QCoreApplication::sendEvent(handle, &event);
    };
    const QList<int> before = splitter->sizes();
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    const QList<int> left = splitter->sizes();
    QCOMPARE(left[0], before[0] - 120);
    QCOMPARE(QSettings(QStringLiteral("Quarvo"), QStringLiteral("Quarvo")).value("MainWindow/ResultsFilesSizes").toList(),
             (QVariantList{left[0], left[1]}));

    // The old program is destroyed before a new one starts on a new catalogue, so the width can
    // only come from the settings file of this run.
    started_.reset();
    started_ = std::make_unique<test::StartedApp>();
    QVERIFY(started_->start());
    // QTRY waits because the stored sizes are applied after the window appears.
    QTRY_COMPARE(started_->window().findChild<QSplitter*>(QStringLiteral("SplitterResults"))->sizes(), left);
  }
};

QVO_TEST_MAIN(FilesPanelTest)
#include "tst_filespanel.moc"
