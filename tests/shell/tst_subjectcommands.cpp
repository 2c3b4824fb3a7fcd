// The commands on the selected subject from the main window: their
// preconditions, confirmations and refusals, what they write and how the
// results follow; the URL and text windows; the clipboard.
#include "startedapp.h"
#include "testmain.h"

#include "search/searcher.h"
#include "shell/filespanel.h"
#include "shell/ledlight.h"
#include "shell/mainmenus.h"
#include "shell/resultsgrid.h"
#include "shell/subjectpanes.h"
#include "subjects/formsubjecttexts.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace qvo;

// Each test starts a fresh app with its own catalogue through StartedApp. Subjects are added
// before start() and looked at afterwards through the catalogue's columns. cleanup() fails any
// test that left a dialog unanswered or an answer unused.
class SubjectCommandsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::StartedApp> started_;

  TFormMain& window() { return started_->window(); }
  test::ScriptedDialogs& dialogs() { return started_->dialogs(); }
  // Reads one column of one subject straight from the catalogue, whatever the results grid shows.
  QVariant column(qint64 id, const char* name) { return started_->subjectColumn(id, name); }
  // Values bind in order to the :p1, :p2, … placeholders in text.
  void sql(const QString& text, const QVariantList& values = {}) {
    started_->withCatalogue([&](Connection& db) { test::execute(db, text, values); });
  }
  // Returns 0 when there are no results, or when the results are not open.
  qint64 selectedId() {
    const Statement& r = started_->results();
    return r.Active() && !r.IsEmpty() ? r.FieldByName(QStringLiteral("id")).asInt64() : 0;
  }
  void searchAll() {
    window().EditKeyWord->clear();
    RunSearch(true);
  }
  // QVERIFY inside this helper only returns from the helper. The calling test goes on and fails at
  // its next check instead.
  void select(qint64 id) {
    searchAll();
    QVERIFY(LocateSubject(id));
  }
  // The subject selected with another row before it, so that reselection shows.
  qint64 startWith(const QVariantMap& fields) {
    // "Aaa first" is in volume 1003 with number 1. Tests that give their subject volume 1003 use
    // numbers other than 1.
    started_->addSubject({{"mots_cles", "Aaa first"}, {"volume", 1003}, {"num_ordre", 1}});
    const qint64 id = started_->addSubject(fields);
    // Returns 0 if the app does not start. Callers then go on with an id that matches no subject.
    if (!started_->start()) return 0;
    select(id);
    return id;
  }
  // The one question asked since the last look, as it was asked.
  void expectQuestion(const QString& text, const QString& caption) {
    QList<test::Shown> asked;
    // Only messages count. Forms and input boxes shown in between are skipped.
    for (const test::Shown& s : dialogs().shown())
      if (s.kind == test::Shown::Message) asked << s;
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].text, text);
    QCOMPARE(asked[0].caption, caption);
    QCOMPARE(asked[0].icon, MsgIcon::Question);
    // A yes/no question whose default is No, so Enter alone never confirms it.
    QCOMPARE(asked[0].buttons, Yes | No);
    QCOMPARE(asked[0].defaultButton, No);
    // Clears the record, so counts and message texts checked next start from zero.
    dialogs().forgetShown();
  }
  // The next form, of this kind, to the script; it closes as the script leaves it.
  template <typename Form>
  void answer(std::function<void(Form*)> script) {
    dialogs().answerFormOf<Form>(std::move(script));
  }
  void answerMemo(const QString& expected, const QString& typed, bool ok) {
    // The memo shows line feeds where the catalogue stores CR LF (see the keyword test), so
    // expected uses "\n".
    answer<TFormEditMemo>([=](TFormEditMemo* f) {
      QCOMPARE(f->Memo->toPlainText(), expected);
      f->Memo->setPlainText(typed);
      (ok ? f->ButtonOK : f->ButtonCancel)->click();
    });
  }

 private slots:
  // Root ignores file permissions, which would break the read-only base test, so the whole run
  // switches to an ordinary user first.
  void initTestCase() { QVERIFY2(test::dropRootPrivileges(), "cannot become an ordinary user"); }
  void init() { started_ = std::make_unique<test::StartedApp>(); }
  // Both results are read before the app is destroyed and compared only afterwards. A failing
  // check returns at once, and the app is torn down first either way.
  void cleanup() {
    // The program goes first, whatever the test left behind.
    const QStringList unanswered = dialogs().unanswered();
    const bool allUsed = dialogs().allAnswersUsed();
    started_.reset();
    QCOMPARE(unanswered, QStringList());
    QVERIFY(allUsed);
  }

  void nothingHappensWithoutResults_data() {
    QTest::addColumn<QString>("command");
    // Thirteen commands. Each name must also be a key in the map inside the test; a name without a
    // key yields an empty std::function, and calling it throws.
    for (const char* c : {"DeleteSubject", "RestoreSubject", "CreateSubjectFolder", "EditAdditionalKeywords", "EditNotes",
                          "AddUrl", "CopyUrl", "OpenSubjectFolder", "EnableFollowUp", "DisableFollowUp",
                          "SetSubjectSecurityLevel", "AddSpecialKeywordToSubject", "FilesAddToKeywords"})
      QTest::newRow(c) << QString::fromUtf8(c);
  }
  void nothingHappensWithoutResults() {
    QFETCH(QString, command);
    const qint64 id = started_->addSubject({{"mots_cles", "Tax return"}});
    QVERIFY(started_->start());
    // A search that finds nothing.
    window().EditKeyWord->setText(QStringLiteral("nothing"));
    RunSearch(true);
    QVERIFY(started_->results().IsEmpty());
    if (command == u"RestoreSubject") ToggleTrashView();  // it works in the trash view only
    // A value the test can look for again, to prove that CopyUrl did not touch the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("https://before.example"));
    const QMap<QString, std::function<void()>> commands{
        {"DeleteSubject", DeleteSubject},
        {"RestoreSubject", RestoreSubject},
        {"CreateSubjectFolder", CreateSubjectFolder},
        {"EditAdditionalKeywords", EditAdditionalKeywords},
        {"EditNotes", EditNotes},
        {"AddUrl", AddUrl},
        {"CopyUrl", CopyUrl},
        {"OpenSubjectFolder", OpenSubjectFolder},
        {"EnableFollowUp", EnableFollowUp},
        {"DisableFollowUp", DisableFollowUp},
        {"SetSubjectSecurityLevel", [] { SetSubjectSecurityLevel(1); }},
        {"AddSpecialKeywordToSubject", [] { AddSpecialKeywordToSubject(QStringLiteral("Urgent")); }},
        {"FilesAddToKeywords", FilesAddToKeywords},
    };
    commands.value(command)();
    QCOMPARE(dialogs().shown().size(), 0);
    QCOMPARE(started_->services->shell->opened.size(), 0);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("https://before.example"));
    // The values a subject gets when only its keywords are given: a null volume, notes or urls
    // reads back as an empty string, and securite as "3".
    const QMap<QString, QString> unchanged{{"supprime", "0"}, {"suivi", "0"}, {"securite", "3"}, {"volume", ""},
                                           {"mots_cles_supp", ""}, {"notes", ""}, {"urls", ""}};
    for (auto it = unchanged.cbegin(); it != unchanged.cend(); ++it)
      QCOMPARE(column(id, qPrintable(it.key())).toString(), it.value());
  }

  void deleteRestoreAndFollowUp() {
    // suivi -1 marks the subject as followed; it has one undone task (terminee 0).
    const qint64 id = startWith({{"mots_cles", "Tax return"}, {"volume", 1003}, {"num_ordre", 2}, {"suivi", -1}});
    sql(QStringLiteral("insert into lieux(lieu) values ('Home')"));
    sql(QStringLiteral("insert into taches(tache, id_sujet, lieu, terminee) values ('Pay', :p1, 'Home', 0)"), {id});
    // A followed subject cannot go to the trash: nothing is asked.
    window().CmdDeleteSubjectMenuClick();
    QCOMPARE(dialogs().messageTexts(), QStringList{"Aborted. This subject is followed !"});
    QCOMPARE(dialogs().shown().last().caption, QStringLiteral("Quarvo"));
    dialogs().forgetShown();
    // An undone task keeps it followed.
    window().CmdDesactiverSuiviMenuClick();
    QCOMPARE(dialogs().messageTexts(), QStringList{"Aborted. Subject contain undone tasks !"});
    QCOMPARE(column(id, "suivi").toInt(), -1);
    dialogs().forgetShown();
    // Marks every task as done, so the follow-up can now be turned off.
    sql(QStringLiteral("update taches set terminee=-1"));
    window().CmdDesactiverSuiviMenuClick();
    QCOMPARE(column(id, "suivi").toInt(), 0);
    QCOMPARE(selectedId(), id);  // re-run and reselected
    QCOMPARE(dialogs().shown().size(), 0);
    // "No" keeps it.
    dialogs().answerMessage(No);
    window().CmdDeleteSubjectMenuClick();
    expectQuestion(QStringLiteral("Delete subject ?"), QStringLiteral("Quarvo - Delete subject"));
    QCOMPARE(column(id, "supprime").toInt(), 0);
    dialogs().answerMessage(Yes);
    window().CmdDeleteSubjectMenuClick();
    expectQuestion(QStringLiteral("Delete subject ?"), QStringLiteral("Quarvo - Delete subject"));
    QCOMPARE(column(id, "supprime").toInt(), -1);
    // found() lists the keywords of the rows in the results. The deleted subject is gone and only
    // the first subject is left.
    QCOMPARE(started_->found(), QStringList{"Aaa first"});  // it left the results
    // "Restore..." outside the trash does nothing.
    window().CmdRestoreSubjectMenuClick();
    QCOMPARE(dialogs().shown().size(), 0);
    // The trash view lists only deleted subjects.
    ToggleTrashView();
    QCOMPARE(started_->found(), QStringList{"Tax return"});
    // In the trash: no delete, no follow-up.
    window().CmdDeleteSubjectMenuClick();
    QCOMPARE(dialogs().shown().size(), 0);
    window().CmdActiverSuiviMenuClick();
    QCOMPARE(dialogs().messageTexts(), QStringList{"Aborted. This subject is deleted !"});
    QCOMPARE(column(id, "suivi").toInt(), 0);
    dialogs().forgetShown();
    dialogs().answerMessage(Yes);
    window().CmdRestoreSubjectMenuClick();
    expectQuestion(QStringLiteral("Restore subject ?"), QStringLiteral("Quarvo - Restore"));
    QCOMPARE(column(id, "supprime").toInt(), 0);
    // After the restore, the trash view has nothing left to show.
    QCOMPARE(started_->found(), QStringList());
    // Back to the normal view. The subject must be selected again before the follow-up is turned
    // on.
    ToggleTrashView();
    select(id);
    window().CmdActiverSuiviMenuClick();
    QCOMPARE(column(id, "suivi").toInt(), -1);
    QCOMPARE(selectedId(), id);
  }

  void securityLevels_data() {
    QTest::addColumn<int>("viewLevel");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("stays");
    // The rows keep a subject in the results when its level is at least the view level. Level 1 at
    // view 2 drops out, level 2 at view 3 drops out, and level 1 at view 1 stays.
    QTest::newRow("Prv at view level 2") << 2 << 1 << false;
    QTest::newRow("Fam at view level 2") << 2 << 2 << true;
    QTest::newRow("Free at view level 2") << 2 << 3 << true;
    QTest::newRow("Prv at view level 1") << 1 << 1 << true;
    QTest::newRow("Fam at view level 3") << 3 << 2 << false;
  }
  void securityLevels() {
    QFETCH(int, viewLevel);
    QFETCH(int, level);
    QFETCH(bool, stays);
    const qint64 id = startWith({{"mots_cles", "Tax return"}, {"volume", 1003}, {"num_ordre", 2}});
    // The view level is set straight on the searcher; select() then re-runs the search with it.
    Searcher->viewLevel = viewLevel;
    select(id);
    const char* items[] = {"CmdSetSecurityLevel1_Menu", "CmdSetSecurityLevel2_Menu", "CmdSetSecurityLevel3_Menu"};
    // The menu item is found by its object name, chosen from the level: level 2 gives
    // "CmdSetSecurityLevel2_Menu".
    window().findChild<QAction*>(QString::fromUtf8(items[level - 1]))->trigger();
    QCOMPARE(column(id, "securite").toInt(), level);
    QCOMPARE(started_->found().contains(QStringLiteral("Tax return")), stays);
    if (stays) QCOMPARE(selectedId(), id);
    QCOMPARE(dialogs().shown().size(), 0);
  }

  void createFolder() {
    // Volume 1003 already uses numbers 1 ("Aaa first") and 6 ("Placed"). The new folder gets 7,
    // written as two digits in the folder "1003-07".
    started_->addSubject({{"mots_cles", "Placed"}, {"volume", 1003}, {"num_ordre", 6}});
    const qint64 id = startWith({{"mots_cles", "Tax return"}});
    // "No" leaves the subject without a volume or number.
    dialogs().answerMessage(No);
    window().CmdCreateFolderMenuClick();
    expectQuestion(QStringLiteral("Create folder ?"), QStringLiteral("Quarvo - Create folder"));
    QVERIFY(column(id, "volume").isNull());
    dialogs().answerMessage(Yes);
    window().CmdCreateFolderMenuClick();
    expectQuestion(QStringLiteral("Create folder ?"), QStringLiteral("Quarvo - Create folder"));
    QCOMPARE(column(id, "volume").toInt(), 1003);
    QCOMPARE(column(id, "num_ordre").toInt(), 7);
    QVERIFY(QFileInfo(started_->common + QStringLiteral("1003/1003-07/Tax return")).isDir());
    QCOMPARE(selectedId(), id);
    // The files panel moves to the new folder straight away.
    QCOMPARE(window().filesPanel()->listedFolder(), started_->common + QStringLiteral("1003/1003-07/Tax return"));
    // A subject with a folder: nothing, not even a question.
    window().CmdCreateFolderMenuClick();
    QCOMPARE(dialogs().shown().size(), 0);
  }

  void createFolderOnAReadOnlyBase() {
    const qint64 id = startWith({{"mots_cles", "Tax return"}});
    // Read and execute for the owner only; writing under the common base fails.
    QVERIFY(QFile::setPermissions(started_->common, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    dialogs().answerMessage(Yes);
    window().CmdCreateFolderMenuClick();
    // The question is asked first. The write check comes only after "Yes".
    QCOMPARE(dialogs().messageTexts(), (QStringList{"Create folder ?", "Common Base is not ready for write !"}));
    QCOMPARE(dialogs().shown().last().caption, QStringLiteral("Quarvo - Warning"));
    QVERIFY(column(id, "volume").isNull());
    QVERIFY(column(id, "num_ordre").isNull());
    // Write permission is given back so the base can be listed and later deleted.
    QVERIFY(QFile::setPermissions(started_->common, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // Nothing was left behind under the base: no volume folder and no partly made folder.
    QCOMPARE(QDir(started_->common).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
  }

  // "Open Folder" opens the folder named after the keywords, as the files
  // panel shows it; the number folder when that one is not there.
  void openFolder_data() {
    QTest::addColumn<QVariant>("volume");
    QTest::addColumn<QString>("base");    // "common", "archive" or none
    QTest::addColumn<QString>("made");    // what exists: "subject", "number" or nothing
    QTest::addColumn<bool>("unplugged");  // the archive disk went away since the lights were last lit
    QTest::addColumn<QString>("opened");  // below the subject's number folder
    // unplugged removes the archive folder before the command runs. The archive label afterwards
    // must match whether that folder is there.
    QTest::newRow("current volume, subject folder") << QVariant(1003) << "common" << "subject" << false << "/Tax return";
    QTest::newRow("current volume, number folder only") << QVariant(1003) << "common" << "number" << false << "";
    // The number folder is opened even though it was never made, so its existence is not checked
    // first.
    QTest::newRow("current volume, no folder") << QVariant(1003) << "common" << "" << true << "";
    QTest::newRow("archived volume, subject folder") << QVariant(1002) << "archive" << "subject" << false
                                                     << "/Tax return";
    QTest::newRow("archived volume, disk unplugged") << QVariant(1002) << "archive" << "subject" << true << "";
    // Without a volume nothing is opened. The archive label stays as it was, even though the
    // archive folder was removed.
    QTest::newRow("no volume") << QVariant() << "" << "" << true << "";
  }
  void openFolder() {
    QFETCH(QVariant, volume);
    QFETCH(QString, base);
    QFETCH(QString, made);
    QFETCH(bool, unplugged);
    QFETCH(QString, opened);
    // A subject without a volume gets no number either.
    const qint64 id = startWith({{"mots_cles", "Tax return"}, {"volume", volume}, {"num_ordre", volume.isNull() ? QVariant() : QVariant(5)}});
    Q_UNUSED(id);
    const QString root = base == u"common" ? started_->common : started_->archive;
    // The volume is used twice: 1003 gives "1003/1003-05". Rows without a volume return before
    // this is used.
    const QString code = QStringLiteral("%1/%1-05").arg(volume.toInt());
    if (made == u"subject") QVERIFY(QDir().mkpath(root + code + QStringLiteral("/Tax return")));
    if (made == u"number") QVERIFY(QDir().mkpath(root + code));
    // Taking the archive away also covers the "no folder" row on the common base. There the folder
    // path is built anyway.
    if (unplugged) QVERIFY(QDir(started_->archive).removeRecursively());
    window().CmdOpenSujetMenuClick();
    if (base.isEmpty()) {
      QCOMPARE(started_->services->shell->opened.size(), 0);
      QVERIFY(window().menus()->lightArchLabel->isVisible());
      return;
    }
    // The folder is not looked for first.
    QCOMPARE(started_->services->shell->opened, QList<QUrl>{QUrl::fromLocalFile(root + code + opened)});
    // The command rechecks the archive base: the label is hidden when the disk went away.
    QCOMPARE(window().menus()->lightArchLabel->isVisible(), !unplugged);
    // A double click on the row does the same.
    started_->services->shell->opened.clear();
    QWidget* viewport = window().resultsGrid()->viewport();
    const QPoint at = window().resultsGrid()->visualRect(window().resultsGrid()->currentIndex()).center();
    // Click, double click and release at the centre of the current row, so the row stays selected
    // while the double click reaches the grid.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    QCOMPARE(started_->services->shell->opened, QList<QUrl>{QUrl::fromLocalFile(root + code + opened)});
    QVERIFY(dialogs().shown().isEmpty());
    // A desktop with no program for folders: the folder is named.
    started_->services->shell->result = false;
    window().CmdOpenSujetMenuClick();
    started_->services->shell->result = true;
    QCOMPARE(dialogs().messageTexts(),
             QStringList{QStringLiteral("The desktop could not open the folder:\n%1\nOpen it by hand.").arg(root + code + opened)});
  }

  void addUrl_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("https") << "https://tax.example/form" << "https://tax.example/form";
    QTest::newRow("http") << "http://tax.example" << "http://tax.example";
    QTest::newRow("scheme in capitals") << "HTTPS://tax.example" << "";
    QTest::newRow("other scheme") << "ftp://tax.example" << "";
    QTest::newRow("blank before") << " https://tax.example" << "";
    QTest::newRow("plain text") << "hello" << "";
  }
  void addUrl() {
    QFETCH(QString, clipboard);
    QFETCH(QString, proposed);
    const qint64 id = startWith({{"mots_cles", "Tax return"}, {"volume", 1003}, {"num_ordre", 2}, {"urls", "https://first.example"}});
    QGuiApplication::clipboard()->setText(clipboard);
    // OK on an empty line shows the window again.
    answer<TFormAdd_URL>([&](TFormAdd_URL* f) {
      QCOMPARE(f->windowTitle(), QStringLiteral("Add url"));
      QCOMPARE(f->EditUrl->text(), proposed);
      QCOMPARE(f->EditUrl->selectedText(), proposed);
      f->EditUrl->clear();
      f->ButtonOK->click();
    });
    answer<TFormAdd_URL>([&](TFormAdd_URL* f) {
      QCOMPARE(f->EditUrl->text(), proposed);
      // The trailing blank is trimmed before storing. The URL is added after the existing one,
      // separated by CR LF.
      f->EditUrl->setText(QStringLiteral("https://second.example "));
      f->ButtonOK->click();
    });
    window().CmdAddUrlMenuClick();
    QCOMPARE(column(id, "urls").toString(), QStringLiteral("https://first.example\r\nhttps://second.example"));
    QCOMPARE(selectedId(), id);
    // The URL list on the subject's pane is refreshed to both entries.
    QCOMPARE(window().panes()->JvListBoxUrls->count(), 2);
    // Cancel writes nothing.
    dialogs().answerForm([](QObject*) { return 0; });
    window().CmdAddUrlMenuClick();
    QCOMPARE(column(id, "urls").toString(), QStringLiteral("https://first.example\r\nhttps://second.example"));
  }

  void copyUrl() {
    startWith({{"mots_cles", "Tax return"}, {"volume", 1003}, {"num_ordre", 2}, {"urls", "https://a.example\r\nhttps://b.example"}});
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QListWidget* urls = window().panes()->JvListBoxUrls;
    // With nothing selected, the copy leaves the clipboard as it was.
    urls->clearSelection();
    window().CmdCopyUrlPopUpClick();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    urls->item(1)->setSelected(true);
    window().CmdCopyUrlPopUpClick();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("https://b.example"));
  }

  void editAdditionalKeywordsAndNotes() {
    const qint64 id = startWith({{"mots_cles", "Tax return"}, {"volume", 1003}, {"num_ordre", 2},
                                 {"mots_cles_supp", "one\r\ntwo"}, {"notes", "old note"}});
    TFormEditAddKeys* keys = started_->app->FormEditAddKeys;
    QCOMPARE(keys->windowTitle(), QStringLiteral("Edit additional keywords"));
    QCOMPARE(started_->app->FormEditNotes->windowTitle(), QStringLiteral("Edit subject notes"));
    // Cancelled: the change typed into the memo must not reach the catalogue.
    answerMemo(QStringLiteral("one\ntwo"), QStringLiteral("changed"), false);
    window().CmdEditAddKeysMenuClick();
    QCOMPARE(column(id, "mots_cles_supp").toString(), QStringLiteral("one\r\ntwo"));
    answerMemo(QStringLiteral("one\ntwo"), QStringLiteral("one\ntwo\nthree"), true);
    window().CmdEditAddKeysMenuClick();
    QCOMPARE(column(id, "mots_cles_supp").toString(), QStringLiteral("one\r\ntwo\r\nthree"));
    QCOMPARE(selectedId(), id);
    QCOMPARE(window().panes()->DBMemoMotsClesSupp->toPlainText(), QStringLiteral("one\ntwo\nthree"));
    // It opens just above the pane it edits.
    const QPoint pane = window().panes()->DBMemoMotsClesSupp->mapToGlobal(QPoint(0, 0));
    // frameGeometry().bottom() is the last row of pixels inside the frame, so adding 1 gives the
    // row just below it, which must be the pane's top.
    QCOMPARE(keys->frameGeometry().bottom() + 1, pane.y());
    QCOMPARE(keys->frameGeometry().left(), pane.x());
    // OK on an emptied memo stores an empty string as the notes.
    answerMemo(QStringLiteral("old note"), QString(), true);
    window().Editnotes1Click();
    QCOMPARE(column(id, "notes").toString(), QString());
    QCOMPARE(selectedId(), id);
  }

  // A save refused because another program holds the catalogue keeps its
  // window open with what was typed; Retry once the other program let go
  // stores it and closes the window.
  void aSaveRefusedByAHeldCatalogueKeepsTheWindow_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("notes") << "EditNotes" << "notes" << "first line\nsecond line" << "first line\r\nsecond line";
    QTest::newRow("additional keywords") << "EditAdditionalKeywords" << "mots_cles_supp" << "one\nthree"
                                         << "one\r\nthree";
    QTest::newRow("url") << "AddUrl" << "urls" << "https://typed.example" << "https://typed.example";
  }
  void aSaveRefusedByAHeldCatalogueKeepsTheWindow() {
    QFETCH(QString, command);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    // A short busy timeout, so each refused save fails quickly instead of waiting on the held
    // lock.
    started_->busyTimeoutMs = 300;
    const qint64 id = startWith({{"mots_cles", "Tax return"}, {"volume", 1003}, {"num_ordre", 2}});
    const QByteArray name = field.toUtf8();
    const QString before = column(id, name.constData()).toString();
    // Holds the catalogue until letGo() is called.
    test::CatalogueHolder holder(started_->catalogue->file());
    const QString held = QStringLiteral("The catalogue is in use by another program (%1). Close it and try again.")
                             .arg(started_->catalogue->file());
    // The first refusal is answered Cancel, which must keep the window open with the typed text.
    // The second is answered Retry, whose callback releases the catalogue before the save is tried
    // again.
    dialogs().answerMessage(Cancel);
    dialogs().answerMessage(Retry, [&] { holder.letGo(); });
    bool keptOpen = false, closedAfterRetry = false;
    QString kept;
    dialogs().answerForm([&](QObject* form) {
      auto* w = qobject_cast<QDialog*>(form);
      auto* memo = w->findChild<QPlainTextEdit*>(QStringLiteral("Memo"));
      auto* line = w->findChild<QLineEdit*>(QStringLiteral("EditUrl"));
      w->show();
      if (memo != nullptr) memo->setPlainText(typed);
      if (line != nullptr) line->setText(typed);
      auto* ok = w->findChild<QPushButton*>(QStringLiteral("ButtonOK"));
      // The first OK fails against the held catalogue. The window must stay visible and not be
      // accepted.
      ok->click();
      keptOpen = w->isVisible() && w->result() != QDialog::Accepted;
      kept = memo != nullptr ? memo->toPlainText() : line->text();
      // The second OK meets the Retry answer. The save succeeds and the window closes as accepted.
      ok->click();
      closedAfterRetry = !w->isVisible() && w->result() == QDialog::Accepted;
      // The dialog's own result is handed back as the form's answer.
      return w->result();
    });
    const QMap<QString, std::function<void()>> commands{
        {"EditNotes", EditNotes}, {"EditAdditionalKeywords", EditAdditionalKeywords}, {"AddUrl", AddUrl}};
    commands.value(command)();
    QVERIFY(keptOpen);
    QCOMPARE(kept, typed);
    QVERIFY(closedAfterRetry);
    QCOMPARE(dialogs().messageTexts(), (QStringList{held, held}));
    for (const test::Shown& box : dialogs().shown()) {
      if (box.kind != test::Shown::Message) continue;
      QCOMPARE(box.buttons, Retry | Cancel);
      QCOMPARE(box.caption, QStringLiteral("Quarvo"));
    }
    // Makes sure the stored value really changed, so the final comparison cannot pass on the old
    // value.
    QVERIFY(before != stored);
    QCOMPARE(column(id, name.constData()).toString(), stored);
    QCOMPARE(selectedId(), id);
  }

  void specialKeywordsAndFileNames() {
    // "R&D" holds an ampersand, which Qt would read in an action's text as a shortcut marker.
    sql(QStringLiteral("insert into special_keywords(mot_cle, sl) values ('Urgent', 3), ('R&D', 3)"));
    const qint64 id = startWith({{"mots_cles", "Tax return"}, {"volume", 1003}, {"num_ordre", 2}, {"mots_cles_supp", "first"}});
    // The files panel lists a sub-folder of the subject: it stays there.
    const QString content = started_->common + QStringLiteral("1003/1003-02/Tax return");
    QVERIFY(QDir().mkpath(content + QStringLiteral("/Scans")));
    // A name with blanks on both sides, so the test can check that the file name is trimmed before
    // it becomes a keyword.
    for (const char* name : {"/Scans/ letter.pdf ", "/Scans/receipt.pdf"}) {
      QFile file(content + QString::fromUtf8(name));
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    select(id);
    window().filesPanel()->showFolder(content + QStringLiteral("/Scans"));
    // A keyword holding "&" is added as it is stored, from either menu.
    auto entry = [](QMenu* menu, const QString& value) -> QAction* {
      for (QAction* a : menu->actions())
        if (a->data().toString() == value) return a;
      return nullptr;
    };
    QAction* urgent = entry(window().menus()->MenuKeys, QStringLiteral("Urgent"));
    QAction* rd = entry(window().panes()->PopupMenuSpecKeys, QStringLiteral("R&D"));
    QVERIFY(urgent != nullptr && rd != nullptr);
    urgent->trigger();
    rd->trigger();
    QCOMPARE(column(id, "mots_cles_supp").toString(), QStringLiteral("first\r\nUrgent\r\nR&D"));
    QCOMPARE(selectedId(), id);
    // Adding keywords re-runs the search but leaves the files panel in the sub-folder.
    QCOMPARE(window().filesPanel()->listedFolder(), content + QStringLiteral("/Scans"));
    // The subject just tagged is found by its keyword.
    window().EditKeyWord->setText(QStringLiteral("R&D"));
    RunSearch(true);
    QCOMPARE(started_->found(), QStringList{"Tax return"});
    // The panel is pointed at the sub-folder again before the file-name checks.
    window().filesPanel()->showFolder(content + QStringLiteral("/Scans"));
    // A file's name, trimmed: the focused entry, not the first selected one.
    QListWidget* list = window().filesPanel()->JvFileListBox1;
    QCOMPARE(list->count(), 2);
    list->clearSelection();
    // With no file selected, the keywords stay as they were.
    window().CmdAddToKeywordsPopUpClick();  // nothing selected
    QCOMPARE(column(id, "mots_cles_supp").toString(), QStringLiteral("first\r\nUrgent\r\nR&D"));
    // Both selected, the second one focused: the focused one is taken.
    auto selectBoth = [list](const QString& focused) {
      QListWidgetItem* letter = list->findItems(QStringLiteral(" letter.pdf "), Qt::MatchExactly).value(0);
      QListWidgetItem* receipt = list->findItems(QStringLiteral("receipt.pdf"), Qt::MatchExactly).value(0);
      QVERIFY(letter != nullptr && receipt != nullptr);
      list->clearSelection();
      letter->setSelected(true);
      receipt->setSelected(true);
      // NoUpdate moves the current (focused) item without changing the selection, so both files
      // stay selected.
      list->setCurrentItem(focused == u"receipt.pdf" ? receipt : letter, QItemSelectionModel::NoUpdate);
    };
    selectBoth(QStringLiteral("receipt.pdf"));
    window().CmdAddToKeywordsPopUpClick();
    QCOMPARE(column(id, "mots_cles_supp").toString(), QStringLiteral("first\r\nUrgent\r\nR&D\r\nreceipt.pdf"));
    selectBoth(QStringLiteral("letter.pdf"));
    // The focused item " letter.pdf " is added trimmed, as "letter.pdf".
    window().CmdAddToKeywordsPopUpClick();
    QCOMPARE(column(id, "mots_cles_supp").toString(),
             QStringLiteral("first\r\nUrgent\r\nR&D\r\nreceipt.pdf\r\nletter.pdf"));
    QCOMPARE(dialogs().shown().size(), 0);
  }
};

QVO_TEST_MAIN(SubjectCommandsTest)
#include "tst_subjectcommands.moc"
