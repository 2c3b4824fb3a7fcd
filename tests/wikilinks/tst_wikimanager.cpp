// The wiki manager and the subject commands on wikis, driven through the
// manager window's buttons and the main window's command functions, with the
// real wiki library, a real catalogue and real folders; dialogs scripted.
#include "platform/uncaught.h"
#include "scripteddialogs.h"
#include "store/config.h"
#include "store/datamodule.h"
#include "store/statement.h"
#include "testmain.h"
#include "wikibind/wikilock.h"
#include "wikihost.h"
#include "wikilinks/formwikis.h"
#include "wikilinks/wikicommands.h"

#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QGuiApplication>
#include <QLockFile>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using qvo::MsgIcon;
using qvo::test::Shown;
using qvo::test::treePicture;

namespace {

// The message for a refused wiki name, expected by the create, rename and delete rows.
const QString kInvalid = QStringLiteral("Invalid letters in wiki name !");

}  // namespace

class WikiManagerTest : public QObject {
  Q_OBJECT

 private:
  // Each pointer is built in init and reset in cleanup: the form first, then config and its global
  // pointer, then data, services and host.
  std::unique_ptr<qvo::test::WikiHost> host_;
  std::unique_ptr<qvo::test::TestServices> services_;
  std::unique_ptr<TDataModule1> data_;
  std::unique_ptr<TQvoConfig> config_;
  std::unique_ptr<TFormWikis> form_;

  // The scripted dialog service takes answers queued before a click and records each dialog shown.
  qvo::test::ScriptedDialogs& dialogs() { return *services_->dialogs; }
  qvo::Statement& wikis() { return *data_->Wikis; }
  qvo::Statement& results() { return *data_->Recherche; }

  // Runs SQL straight on the catalogue connection, bypassing the statements the forms use.
  void exec(const QString& sql) { data_->ADOConnection1.execute(sql); }
  // Runs a one-column query through a static statement and returns every row as text, with "NULL"
  // for null so null and empty text can be told apart.
  QStringList column(const QString& sql) {
    qvo::StatementDef def{"Probe", nullptr, {}, qvo::CursorKind::Static};
    const QByteArray text = sql.toUtf8();
    // def.text points into text, which lives until this function returns, so the pointer stays
    // valid for as long as q runs.
    def.text = text.constData();
    qvo::Statement q(data_->ADOConnection1, def);
    q.Open();
    QStringList values;
    for (int row = 0; row < q.RecordCount(); ++row) values << (q.rows().isNull(row, 0) ? QStringLiteral("NULL") : q.rows().text(row, 0));
    return values;
  }
  // Inserts a subject with a fixed category, organisation, security level and year that init and
  // search let through. Null volume, number or empty wiki go in as SQL null. The id returned is
  // the largest in qvo_data right after the insert.
  qint64 addSubject(const QString& keywords, const QVariant& volume, const QVariant& number, const QString& wiki = QString()) {
    exec(QStringLiteral("insert into qvo_data(volume, num_ordre, categorie, organisme, organisme_to, mots_cles, securite, annee, wiki_name) "
                        "values (%1, %2, 'Tax', 'Bank', 'Bank', '%3', 3, 2014, %4)")
             .arg(volume.isNull() ? QStringLiteral("null") : volume.toString(), number.isNull() ? QStringLiteral("null") : number.toString(),
                  keywords, wiki.isEmpty() ? QStringLiteral("null") : u'\'' + wiki + u'\''));
    return column(QStringLiteral("select max(id) from qvo_data")).first().toLongLong();
  }
  // Runs the subject query for every subject and selects the one with this id.
  void search(qint64 select = 0) {
    // The statement is closed before its parameters are changed.
    qvo::Statement& r = results();
    r.Close();
    // Every parameter first gets "%" to match everything. The lines after it overwrite the levels
    // with 3, the flags with false and the disc numbers with empty text, so this loop must run
    // first.
    for (int i = 0; i < r.paramCount(); ++i) r.ParamByName(r.paramName(i)) = QStringLiteral("%");
    for (const char* level : {"vsecurite", "vslc", "vslo", "vsloto"}) r.ParamByName(QString::fromLatin1(level)) = 3;
    r.ParamByName(QStringLiteral("vdeep")) = false;
    r.ParamByName(QStringLiteral("vsupprime")) = false;
    for (int k = 1; k <= 4; ++k) r.ParamByName(QStringLiteral("vnum_dvd%1").arg(k)) = QString();
    r.Open();
    // ReloadSubjects moves the result cursor to that id; 0 leaves the cursor where Open put it.
    if (select != 0) qvo::ReloadSubjects(select);
  }
  // The id of the current result row is the subject the commands act on.
  qint64 selectedSubject() { return results().FieldByName(QStringLiteral("id")).asInt64(); }
  // ifnull turns an unlinked subject into the text "NULL".
  QString wikiOf(qint64 id) { return column(QStringLiteral("select ifnull(wiki_name, 'NULL') from qvo_data where id=%1").arg(id)).first(); }

  // Each wiki has its own folder, named after it, under the host's wikis folder.
  QString wikiFolder(const QString& name) const { return host_->wikisDir() + u'/' + name; }
  // A wiki made through the manager, its viewer start forgotten.
  void makeWiki(const QString& name) {
    // Queued answer for the name dialog that the Create button opens next.
    dialogs().answerInput(name);
    QTest::mouseClick(form_->BtnCreateWiki, Qt::LeftButton);
    // The main file, named after the wiki, sits directly in its folder.
    QVERIFY(QFileInfo::exists(wikiFolder(name) + u'/' + name + QStringLiteral(".wiki")));
    // The viewer start is recorded asynchronously, so the test waits for it. Removing starts.log
    // beside the viewer then clears that record, so counts made later in a test see only that
    // test's starts.
    QTRY_VERIFY(!host_->viewerStarts().isEmpty());
    QFile::remove(QFileInfo(host_->viewerPath()).absolutePath() + QStringLiteral("/starts.log"));
    // Clears the recorded dialogs so that shown().first() in a test is that test's own dialog.
    dialogs().forgetShown();
  }
  // Clicks column 0 of the row with this name, as a user would, so the selection goes through the
  // view. Fails the test if no row has the name.
  void selectInList(const QString& name) {
    for (int row = 0; row < form_->ListViewWikis->model()->rowCount(); ++row)
      if (form_->ListViewWikis->model()->index(row, 0).data().toString() == name) {
        const QRect cell = form_->ListViewWikis->visualRect(form_->ListViewWikis->model()->index(row, 0));
        QTest::mouseClick(form_->ListViewWikis->viewport(), Qt::LeftButton, {}, cell.center());
        return;
      }
    QFAIL("no such wiki in the list");
  }
  // Empty when the list has no current row.
  QString listedCurrent() const { return form_->ListViewWikis->currentIndex().siblingAtColumn(0).data().toString(); }
  // Viewer starts are recorded asynchronously, so their absence is checked only after a 100 ms
  // wait.
  void expectNoViewerStart() {
    QTest::qWait(100);
    QVERIFY(host_->viewerStarts().isEmpty());
  }

 private slots:
  // host gives the catalogue path, services the dialogs, then the connection and config. The
  // category and organisation rows at level 3 are the ones addSubject uses. The form is built last
  // and shown until exposed, so clicks land on it.
  void init() {
    host_ = std::make_unique<qvo::test::WikiHost>();
    services_ = std::make_unique<qvo::test::TestServices>();
    data_ = std::make_unique<TDataModule1>();
    qvo::ConnectionSettings settings{host_->catalogue(), {}};
    // A short busy timeout makes createStopsWhenTheCatalogueIsHeld fail fast on the held
    // catalogue.
    settings.busyTimeoutMs = 200;
    data_->Connect(settings);
    config_ = std::make_unique<TQvoConfig>(*data_);
    // Set before the form is built and cleared in cleanup before config_ is reset, so the global
    // never points at a destroyed object.
    QvoConfig = config_.get();
    exec(QStringLiteral("insert into categorie(categorie, sl) values ('Tax', 3); insert into organisme(organisme, sl) values ('Bank', 3);"));
    form_ = std::make_unique<TFormWikis>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  }
  void cleanup() {
    // No dialog may have been shown without an answer and every queued answer must be used, so a
    // test that queues answers it never needs fails here.
    QVERIFY2(dialogs().unanswered().isEmpty(), qPrintable(dialogs().unanswered().join(u'\n')));
    QVERIFY(dialogs().allAnswersUsed());
    form_.reset();
    QvoConfig = nullptr;
    config_.reset();
    data_.reset();
    services_.reset();
    host_.reset();
  }

  // Create asks for a name in exactly one input dialog, stores a row dated today with image 0,
  // makes the root page under data and the main file beside it, selects the new row and starts the
  // viewer once.
  void createWiki() {
    dialogs().answerInput(QStringLiteral("Garden"));
    QTest::mouseClick(form_->BtnCreateWiki, Qt::LeftButton);
    const Shown& asked = dialogs().shown().first();
    QCOMPARE(asked.kind, Shown::Input);
    QCOMPARE(asked.caption, QStringLiteral("Create new Wiki"));
    QCOMPARE(asked.text, QStringLiteral("Wiki name : "));
    QCOMPARE(asked.initial, QString());
    QCOMPARE(dialogs().shown().size(), 1);
    // The row's fields are joined with '|' so the whole row is compared as one string.
    QCOMPARE(column(QStringLiteral("select wiki_name||'|'||created_on||'|'||image_id from wikis")),
             QStringList{QStringLiteral("Garden|%1|0").arg(QDate::currentDate().toString(Qt::ISODate))});
    QVERIFY(QFileInfo(wikiFolder(QStringLiteral("Garden")) + QStringLiteral("/data/Garden.wiki")).isFile());
    QCOMPARE(wikis().FieldByName(QStringLiteral("wiki_name")).asString(), QStringLiteral("Garden"));
    QCOMPARE(listedCurrent(), QStringLiteral("Garden"));
    QTRY_COMPARE(host_->viewerStarts().size(), 1);
  }

  // Refused names: empty, "." and "..", each character forbidden in Windows file names, a NUL, and
  // 246 ASCII letters.
  void createRefusesNames_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << "";
    QTest::newRow("dot") << ".";
    QTest::newRow("dot-dot") << "..";
    for (const char* c : {"/", "\\", ":", "*", "?", "\"", "<", ">", "|"}) QTest::addRow("holds %s", c) << QStringLiteral("a%1b").arg(QLatin1String(c));
    QTest::newRow("NUL") << QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");
    QTest::newRow("246 bytes") << QString(246, u'w');
  }
  void createRefusesNames() {
    QFETCH(QString, name);
    dialogs().answerInput(name);
    QTest::mouseClick(form_->BtnCreateWiki, Qt::LeftButton);
    QCOMPARE(dialogs().messageTexts(), QStringList{kInvalid});
    QCOMPARE(dialogs().shown().last().caption, QStringLiteral("Quarvo"));
    // A refused name leaves no row, not even the wikis folder, and starts no viewer.
    QCOMPARE(column(QStringLiteral("select count(*) from wikis")), QStringList{"0"});
    QVERIFY(!QFileInfo::exists(host_->wikisDir()));
    expectNoViewerStart();
  }

  void createIsCancelled() {
    // nullopt stands for a cancelled dialog: no message follows and nothing is stored.
    dialogs().answerInput(std::nullopt);
    QTest::mouseClick(form_->BtnCreateWiki, Qt::LeftButton);
    QCOMPARE(dialogs().shown().size(), 1);
    QCOMPARE(column(QStringLiteral("select count(*) from wikis")), QStringList{"0"});
  }

  void createRefusedByTheLibrary() {
    // The folder already exists, so the library refuses; the message is the library's and no row
    // is kept.
    QDir().mkpath(wikiFolder(QStringLiteral("Garden")));
    dialogs().answerInput(QStringLiteral("Garden"));
    QTest::mouseClick(form_->BtnCreateWiki, Qt::LeftButton);
    QCOMPARE(dialogs().messageTexts(), QStringList{QStringLiteral("The Directory of this Wiki already exists in CBD !")});
    QCOMPARE(column(QStringLiteral("select count(*) from wikis")), QStringList{"0"});
  }

  // A name the catalogue already holds, in any letter case, is refused in the
  // library's words, before anything is made on disk.
  void createRefusesANameTheCatalogueHolds_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("same letters") << "Garden";
    QTest::newRow("other letter case") << "GARDEN";
  }
  void createRefusesANameTheCatalogueHolds() {
    QFETCH(QString, name);
    // The stored name is in mixed case, so the "GARDEN" row shows the comparison ignores letter
    // case. The old row stays as it was.
    exec(QStringLiteral("insert into wikis(wiki_name, created_on, image_id) values ('Garden', '2020-01-01', 0)"));
    dialogs().answerInput(name);
    QTest::mouseClick(form_->BtnCreateWiki, Qt::LeftButton);
    QCOMPARE(dialogs().messageTexts(), QStringList{QStringLiteral("This Wiki already exists in database !")});
    QCOMPARE(column(QStringLiteral("select wiki_name||'|'||created_on from wikis")), QStringList{"Garden|2020-01-01"});
    QVERIFY(!QFileInfo::exists(host_->wikisDir()));
    expectNoViewerStart();
  }

  // The catalogue refuses the row: the library is never called, so no wiki
  // is made and no viewer is started on it; the refusal is shown.
  void createUndoneWhenTheRowIsRefused() {
    // The trigger makes every insert into wikis fail with this text, which must reach the message
    // details.
    exec(QStringLiteral("create trigger refuse_wiki before insert on wikis begin select raise(abort, 'no new wiki here'); end;"));
    dialogs().answerInput(QStringLiteral("Garden"));
    QTest::mouseClick(form_->BtnCreateWiki, Qt::LeftButton);
    QCOMPARE(dialogs().messageTexts().size(), 1);
    QCOMPARE(dialogs().messageTexts().first(),
             QStringLiteral("Quarvo could not save the change in its catalogue.\n"
                            "The catalogue refused it: a value is already there, is missing, or is still in use."));
    // The catalogue's own error goes to the details while the main text stays general.
    QVERIFY(dialogs().shown().last().details.contains(QStringLiteral("no new wiki here")));
    QCOMPARE(dialogs().shown().last().icon, MsgIcon::Critical);
    QVERIFY(!QFileInfo::exists(wikiFolder(QStringLiteral("Garden"))));
    QCOMPARE(column(QStringLiteral("select count(*) from wikis")), QStringList{"0"});
    expectNoViewerStart();
  }

  // Another program holds the catalogue: nothing happens on disk either.
  void createStopsWhenTheCatalogueIsHeld() {
    // A second connection holds a write transaction, so the manager's write fails with "database
    // is locked" after the 200 ms busy timeout. The rollback right after the click frees the
    // catalogue for the rest of the test and cleanup.
    qvo::Connection other;
    other.open(qvo::ConnectionSettings{host_->catalogue(), {}});
    other.execute(QStringLiteral("BEGIN IMMEDIATE;"));
    dialogs().answerInput(QStringLiteral("Garden"));
    QTest::mouseClick(form_->BtnCreateWiki, Qt::LeftButton);
    other.execute(QStringLiteral("ROLLBACK;"));
    // The message names the catalogue by its absolute path.
    QCOMPARE(dialogs().messageTexts(),
             QStringList{QStringLiteral("The catalogue is in use by another program (%1). Close it and try again.")
                             .arg(QFileInfo(host_->catalogue()).absoluteFilePath())});
    QCOMPARE(dialogs().shown().last().details, QStringLiteral("database is locked"));
    QVERIFY(!QFileInfo::exists(host_->wikisDir()));
    expectNoViewerStart();
  }

  // Deleting the newest wiki and creating another still gives a larger id, so ids are not given
  // out again.
  void wikiNumbersAreNeverGivenAgain() {
    makeWiki(QStringLiteral("Alpha"));
    makeWiki(QStringLiteral("Beta"));
    const qint64 beta = column(QStringLiteral("select wiki_id from wikis where wiki_name='Beta'")).first().toLongLong();
    dialogs().answerMessage(qvo::Yes);
    QTest::mouseClick(form_->BtnDeleteWiki, Qt::LeftButton);  // Beta, the new one, is selected
    QCOMPARE(column(QStringLiteral("select wiki_name from wikis")), QStringList{"Alpha"});
    makeWiki(QStringLiteral("Gamma"));
    QVERIFY(column(QStringLiteral("select wiki_id from wikis where wiki_name='Gamma'")).first().toLongLong() > beta);
  }

  void renameCarriesEveryLink() {
    makeWiki(QStringLiteral("Alpha"));
    makeWiki(QStringLiteral("Garden"));
    // Three subjects on Garden and one on Alpha: the rename must move all three links and leave
    // Alpha's alone. search(c) selects a subject so its reselection can be checked.
    const qint64 a = addSubject(QStringLiteral("one"), 1003, 1, QStringLiteral("Garden"));
    const qint64 b = addSubject(QStringLiteral("two"), 1003, 2, QStringLiteral("Garden"));
    const qint64 c = addSubject(QStringLiteral("three"), 1003, 3, QStringLiteral("Garden"));
    const qint64 d = addSubject(QStringLiteral("four"), 1003, 4, QStringLiteral("Alpha"));
    search(c);
    selectInList(QStringLiteral("Garden"));
    dialogs().answerInput(QStringLiteral("Roses"));
    QTest::mouseClick(form_->BtnRenameWiki, Qt::LeftButton);
    const Shown& asked = dialogs().shown().first();
    QCOMPARE(asked.caption, QStringLiteral("Rename Wiki"));
    QCOMPARE(asked.text, QStringLiteral("New Wiki name : "));
    // The rename dialog starts with the current name filled in.
    QCOMPARE(asked.initial, QStringLiteral("Garden"));
    QVERIFY(dialogs().messageTexts().isEmpty());
    for (const qint64 id : {a, b, c}) QCOMPARE(wikiOf(id), QStringLiteral("Roses"));
    QCOMPARE(wikiOf(d), QStringLiteral("Alpha"));
    QCOMPARE(column(QStringLiteral("select wiki_name from wikis order by wiki_name")), (QStringList{"Alpha", "Roses"}));
    QVERIFY(QFileInfo::exists(wikiFolder(QStringLiteral("Roses")) + QStringLiteral("/data/Roses.wiki")));
    QVERIFY(!QFileInfo::exists(wikiFolder(QStringLiteral("Garden"))));
    QCOMPARE(listedCurrent(), QStringLiteral("Roses"));
    // The selected subject is selected again and shows its wiki's new name.
    QCOMPARE(selectedSubject(), c);
    QCOMPARE(qvo::SubjectWikiName(), QStringLiteral("Roses"));
    // The rename also starts the viewer once.
    QTRY_COMPARE(host_->viewerStarts().size(), 1);
  }

  void renameToTheSameNameDoesNothing() {
    makeWiki(QStringLiteral("Garden"));
    // treePicture snapshots the folder tree, so comparing it afterwards shows no file moved.
    const QStringList before = treePicture(host_->wikisDir());
    dialogs().answerInput(QStringLiteral("Garden"));
    QTest::mouseClick(form_->BtnRenameWiki, Qt::LeftButton);
    // Only the input dialog appears: no message and no change.
    QCOMPARE(dialogs().shown().size(), 1);
    QCOMPARE(treePicture(host_->wikisDir()), before);
    expectNoViewerStart();
  }

  void renameRefusals_data() {
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("message");
    QTest::newRow("invalid letters") << "Roses?" << kInvalid;
    QTest::newRow("dot-dot") << ".." << kInvalid;
    // "ALPHA" differs from Alpha only in letter case and is still refused.
    QTest::newRow("name of another wiki") << "ALPHA" << "Another Wiki exists with this name in the database !";
  }
  void renameRefusals() {
    QFETCH(QString, newName);
    QFETCH(QString, message);
    makeWiki(QStringLiteral("Alpha"));
    makeWiki(QStringLiteral("Garden"));
    const QStringList before = treePicture(host_->wikisDir());
    selectInList(QStringLiteral("Garden"));
    dialogs().answerInput(newName);
    QTest::mouseClick(form_->BtnRenameWiki, Qt::LeftButton);
    QCOMPARE(dialogs().messageTexts(), QStringList{message});
    QCOMPARE(treePicture(host_->wikisDir()), before);
    QCOMPARE(column(QStringLiteral("select wiki_name from wikis order by wiki_name")), (QStringList{"Alpha", "Garden"}));
  }

  // The catalogue refuses the new name after the library renamed the files:
  // the files go back to the old name.
  void renameUndoneWhenTheRowIsRefused() {
    makeWiki(QStringLiteral("Garden"));
    const QStringList before = treePicture(host_->wikisDir());
    // The trigger aborts every update of wikis. The library has already renamed the files by then,
    // so the manager must rename them back, and the tree equals the snapshot.
    exec(QStringLiteral("create trigger refuse_rename before update on wikis begin select raise(abort, 'keep the old name'); end;"));
    dialogs().answerInput(QStringLiteral("Roses"));
    QTest::mouseClick(form_->BtnRenameWiki, Qt::LeftButton);
    QCOMPARE(dialogs().messageTexts().size(), 1);
    QCOMPARE(dialogs().messageTexts().first(),
             QStringLiteral("Quarvo could not save the change in its catalogue.\n"
                            "The catalogue refused it: a value is already there, is missing, or is still in use."));
    QVERIFY(dialogs().shown().last().details.contains(QStringLiteral("keep the old name")));
    QCOMPARE(treePicture(host_->wikisDir()), before);
    QCOMPARE(column(QStringLiteral("select wiki_name from wikis")), QStringList{"Garden"});
  }

  // Deleting Garden clears Garden's links to null, keeps Alpha's link, folder and row, and leaves
  // the selected subject selected with no wiki name.
  void deleteClearsTheLinks() {
    makeWiki(QStringLiteral("Alpha"));
    makeWiki(QStringLiteral("Garden"));
    const qint64 a = addSubject(QStringLiteral("one"), 1003, 1, QStringLiteral("Garden"));
    const qint64 b = addSubject(QStringLiteral("two"), 1003, 2, QStringLiteral("Alpha"));
    search(a);
    selectInList(QStringLiteral("Garden"));
    dialogs().answerMessage(qvo::Yes);
    QTest::mouseClick(form_->BtnDeleteWiki, Qt::LeftButton);
    const Shown& asked = dialogs().shown().first();
    QCOMPARE(asked.text, QStringLiteral("This will permanently delete the Wiki Directory !\r\nAll your Wiki files and notes will be "
                                        "permanently deleted !\r\nAre you sure you want to delete the Wiki Garden ?"));
    QCOMPARE(asked.caption, QStringLiteral("Delete selected Wiki : Garden"));
    QCOMPARE(asked.icon, MsgIcon::Warning);
    QCOMPARE(asked.buttons, int(qvo::Yes | qvo::No));
    // No is the default button, so accepting the dialog without choosing does not delete.
    QCOMPARE(asked.defaultButton, qvo::No);
    QCOMPARE(dialogs().shown().size(), 1);
    QCOMPARE(wikiOf(a), QStringLiteral("NULL"));
    QCOMPARE(wikiOf(b), QStringLiteral("Alpha"));
    QCOMPARE(column(QStringLiteral("select wiki_name from wikis")), QStringList{"Alpha"});
    QVERIFY(!QFileInfo::exists(wikiFolder(QStringLiteral("Garden"))));
    QVERIFY(QFileInfo::exists(wikiFolder(QStringLiteral("Alpha"))));
    QCOMPARE(selectedSubject(), a);
    QCOMPARE(qvo::SubjectWikiName(), QString());
    expectNoViewerStart();
  }

  void deleteAnsweredNo() {
    makeWiki(QStringLiteral("Garden"));
    // Answering No leaves the row and the folder.
    dialogs().answerMessage(qvo::No);
    QTest::mouseClick(form_->BtnDeleteWiki, Qt::LeftButton);
    QCOMPARE(column(QStringLiteral("select wiki_name from wikis")), QStringList{"Garden"});
    QVERIFY(QFileInfo::exists(wikiFolder(QStringLiteral("Garden"))));
  }

  // The library refuses (the wiki is open): rows and links stay as they were.
  void deleteRefusedKeepsTheRows() {
    makeWiki(QStringLiteral("Garden"));
    const qint64 a = addSubject(QStringLiteral("one"), 1003, 1, QStringLiteral("Garden"));
    // QLockFile writes the lock at the path a session uses, so the library treats the wiki as
    // open; tryLock(0) does not wait.
    QLockFile lock(wikiFolder(QStringLiteral("Garden")) + QStringLiteral("/Garden.wiki.lock"));
    QVERIFY(lock.tryLock(0));
    dialogs().answerMessage(qvo::Yes);
    QTest::mouseClick(form_->BtnDeleteWiki, Qt::LeftButton);
    // The refusal comes after the confirmation, so it is the last message.
    QCOMPARE(dialogs().messageTexts().last(), QStringLiteral("The Wiki is opened. Please, close it and retry again !"));
    QCOMPARE(column(QStringLiteral("select wiki_name from wikis")), QStringList{"Garden"});
    QCOMPARE(wikiOf(a), QStringLiteral("Garden"));
    QVERIFY(QFileInfo::exists(wikiFolder(QStringLiteral("Garden"))));
  }

  // A name that is no entry name (a catalogue from elsewhere) never reaches the disk.
  void deleteOfAHostileRowIsRefused() {
    // The row goes straight into the catalogue, skipping the name checks; the statement is
    // reopened so the list shows it. The only message is the refusal, so no confirmation was
    // asked, and the whole common base is compared to show nothing on disk changed.
    exec(QStringLiteral("insert into wikis(wiki_name, created_on) values ('..', '2024-05-01')"));
    wikis().Close();
    wikis().Open();
    QDir().mkpath(host_->wikisDir());
    const QStringList before = treePicture(host_->commonBase());
    QTest::mouseClick(form_->BtnDeleteWiki, Qt::LeftButton);
    QCOMPARE(dialogs().messageTexts(), QStringList{kInvalid});
    QCOMPARE(treePicture(host_->commonBase()), before);
    QCOMPARE(column(QStringLiteral("select wiki_name from wikis")), QStringList{".."});
  }

  void openFromTheManager() {
    makeWiki(QStringLiteral("Garden"));
    // Open starts the viewer with the main file as its only argument.
    QTest::mouseClick(form_->BtnOpenWiki, Qt::LeftButton);
    const QString mainFile = wikiFolder(QStringLiteral("Garden")) + QStringLiteral("/Garden.wiki");
    QTRY_COMPARE(host_->viewerStarts(), (QList<QStringList>{{mainFile}}));
    // A double click on the row opens it as well.
    const QRect cell = form_->ListViewWikis->visualRect(form_->ListViewWikis->model()->index(0, 0));
    // A double click: the first click, then the second as a double click.
    QTest::mouseClick(form_->ListViewWikis->viewport(), Qt::LeftButton, {}, cell.center());
    // Qt delivers a double click as a click followed by a double-click event, hence the two calls.
    // The form stays open after opening.
    QTest::mouseDClick(form_->ListViewWikis->viewport(), Qt::LeftButton, {}, cell.center());
    QTRY_COMPARE(host_->viewerStarts().size(), 2);
    QVERIFY(dialogs().messageTexts().isEmpty());
    QVERIFY(form_->isVisible());
  }

  void openOfAnOpenWiki() {
    makeWiki(QStringLiteral("Garden"));
    QLockFile lock(wikiFolder(QStringLiteral("Garden")) + QStringLiteral("/Garden.wiki.lock"));
    // With the lock held, opening is refused with the library's message and no viewer starts.
    QVERIFY(lock.tryLock(0));
    QTest::mouseClick(form_->BtnOpenWiki, Qt::LeftButton);
    QCOMPARE(dialogs().messageTexts(), QStringList{QStringLiteral("The Wiki is already opened !")});
    expectNoViewerStart();
  }

  // A failure inside the library (its catalogue gone) is shown; the
  // organizer goes on.
  void aLibraryFailureIsReported() {
    makeWiki(QStringLiteral("Garden"));
    // Removing the catalogue after the wiki exists makes the library fail inside. The message
    // names the catalogue file and uses the critical icon.
    QFile::remove(host_->catalogue());
    QTest::mouseClick(form_->BtnOpenWiki, Qt::LeftButton);
    QCOMPARE(dialogs().messageTexts().size(), 1);
    QVERIFY(dialogs().messageTexts().first().contains(QStringLiteral("Quarvo_DB12.quarvo")));
    QCOMPARE(dialogs().shown().last().icon, MsgIcon::Critical);
    expectNoViewerStart();
  }

  // With no wiki rows, every button does nothing, even Attach with a subject selected.
  void commandsOnAnEmptyListDoNothing() {
    const qint64 a = addSubject(QStringLiteral("one"), 1003, 1);
    search(a);
    for (QToolButton* b : {form_->BtnRenameWiki, form_->BtnDeleteWiki, form_->BtnOpenWiki, form_->BtnAttachWiki})
      QTest::mouseClick(b, Qt::LeftButton);
    QVERIFY(dialogs().shown().isEmpty());
    QCOMPARE(wikiOf(a), QStringLiteral("NULL"));
  }

  // Attaching replaces any earlier link without asking and closes the manager.
  void attachReplacesTheLinkAndCloses() {
    makeWiki(QStringLiteral("Alpha"));
    makeWiki(QStringLiteral("Roses"));
    addSubject(QStringLiteral("one"), 1003, 1);
    const qint64 b = addSubject(QStringLiteral("two"), 1003, 2, QStringLiteral("Alpha"));
    search(b);
    form_->hide();
    dialogs().answerForm([this](QObject* form) {
      auto* manager = qobject_cast<TFormWikis*>(form);
      manager->show();
      // Opened on the subject's own wiki.
      if (listedCurrent() != u"Alpha") return -1;
      selectInList(QStringLiteral("Roses"));
      QTest::mouseClick(manager->BtnAttachWiki, Qt::LeftButton);
      return manager->result();
    });
    qvo::ViewWikisManager(*form_);
    QCOMPARE(dialogs().shown().size(), 1);
    QCOMPARE(dialogs().shown().first().kind, Shown::Form);
    QCOMPARE(dialogs().shown().first().caption, QStringLiteral("Wikis manager"));
    QCOMPARE(form_->result(), int(QDialog::Accepted));
    QVERIFY(!form_->isVisible());
    QCOMPARE(wikiOf(b), QStringLiteral("Roses"));
    QCOMPARE(selectedSubject(), b);
    QCOMPARE(qvo::SubjectWikiName(), QStringLiteral("Roses"));
  }

  // With no search results, Attach does nothing and the form stays open.
  void attachWithoutResultsDoesNothing() {
    makeWiki(QStringLiteral("Garden"));
    QTest::mouseClick(form_->BtnAttachWiki, Qt::LeftButton);
    QVERIFY(form_->isVisible());
    QCOMPARE(column(QStringLiteral("select count(*) from qvo_data where wiki_name is not null")), QStringList{"0"});
  }

  void openSubjectWiki() {
    makeWiki(QStringLiteral("Garden"));
    const qint64 linked = addSubject(QStringLiteral("one"), 1003, 1, QStringLiteral("Garden"));
    const qint64 unlinked = addSubject(QStringLiteral("two"), 1003, 2);
    // An unlinked subject opens nothing and shows nothing.
    search(unlinked);
    qvo::guarded(qvo::OpenSubjectWiki);
    QVERIFY(dialogs().shown().isEmpty());
    expectNoViewerStart();
    search(linked);
    qvo::guarded(qvo::OpenSubjectWiki);
    QTRY_COMPARE(host_->viewerStarts(), (QList<QStringList>{{wikiFolder(QStringLiteral("Garden")) + QStringLiteral("/Garden.wiki")}}));
    QVERIFY(dialogs().shown().isEmpty());
    // A wiki whose folder went: the library's message.
    QDir(wikiFolder(QStringLiteral("Garden"))).removeRecursively();
    qvo::guarded(qvo::OpenSubjectWiki);
    QCOMPARE(dialogs().messageTexts(), QStringList{QStringLiteral("Wiki not found !")});
  }

  // Yes clears the selected subject's link and No keeps it. Either way the subject stays selected
  // and the wiki's row and folder stay.
  void detachSubjectWiki_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("after");
    QTest::newRow("yes") << int(qvo::Yes) << "NULL";
    QTest::newRow("no") << int(qvo::No) << "Garden";
  }
  void detachSubjectWiki() {
    QFETCH(int, answer);
    QFETCH(QString, after);
    makeWiki(QStringLiteral("Garden"));
    addSubject(QStringLiteral("one"), 1003, 1, QStringLiteral("Garden"));
    const qint64 b = addSubject(QStringLiteral("two"), 1003, 2, QStringLiteral("Garden"));
    search(b);
    dialogs().answerMessage(qvo::MsgButton(answer));
    qvo::guarded(qvo::DetachSubjectWiki);
    const Shown& asked = dialogs().shown().first();
    QCOMPARE(asked.text, QStringLiteral("Detach linked Wiki from selected subject ?"));
    QCOMPARE(asked.caption, QStringLiteral("Detach linked Wiki"));
    QCOMPARE(asked.icon, MsgIcon::Question);
    QCOMPARE(asked.buttons, int(qvo::Yes | qvo::No));
    QCOMPARE(asked.defaultButton, qvo::No);
    QCOMPARE(wikiOf(b), after);
    QCOMPARE(selectedSubject(), b);
    // The wiki itself stays.
    QCOMPARE(column(QStringLiteral("select wiki_name from wikis")), QStringList{"Garden"});
    QVERIFY(QFileInfo::exists(wikiFolder(QStringLiteral("Garden"))));
  }

  void detachWithoutLinkAsksNothing() {
    // A subject with no link gets no question.
    search(addSubject(QStringLiteral("one"), 1003, 1));
    qvo::guarded(qvo::DetachSubjectWiki);
    QVERIFY(dialogs().shown().isEmpty());
  }

  // folder is the expected path under each base: the volume, then volume and number, with the
  // number padded to at least two digits (7 gives "07", 123 stays "123"). An empty folder means no
  // volume, so a message shows and the clipboard keeps its text.
  void copyWikiLink_data() {
    QTest::addColumn<QVariant>("volume");
    QTest::addColumn<QVariant>("number");
    QTest::addColumn<QString>("folder");  // empty: the subject has none
    QTest::newRow("current volume") << QVariant(1003) << QVariant(7) << "1003/1003-07";
    QTest::newRow("archived volume") << QVariant(1001) << QVariant(123) << "1001/1001-123";
    QTest::newRow("no volume") << QVariant() << QVariant() << "";
  }
  void copyWikiLink() {
    QFETCH(QVariant, volume);
    QFETCH(QVariant, number);
    QFETCH(QString, folder);
    // Only 1003 is listed in volumes, yet the 1001 row expects the same form of folder.
    exec(QStringLiteral("insert into volumes(volume) values (1003)"));
    search(addSubject(QStringLiteral("one"), volume, number));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    qvo::guarded(qvo::CopyWikiLinkToClipboard);
    if (folder.isEmpty()) {
      QCOMPARE(dialogs().messageTexts(), QStringList{QStringLiteral("No folder for this subject !")});
      QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
      return;
    }
    QVERIFY(dialogs().shown().isEmpty());
    // Builds a fully percent-encoded file URL from a base and the folder; the bases end with a
    // slash, as in wikiLinkOfAPathWithBlanks.
    const auto url = [&](const QString& base) { return QUrl::fromLocalFile(base + folder).toString(QUrl::FullyEncoded); };
    // Two labelled lines with a blank line between them, every line ended by CR LF.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Quarvo CBD Folder : ") + url(host_->commonBase()) +
                                                       QStringLiteral("\r\n\r\nQuarvo ABD Folder : ") + url(host_->archiveBase()) +
                                                       QStringLiteral("\r\n"));
    QVERIFY(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("Quarvo CBD Folder : file:///")));
  }

  // Base paths with blanks and letters beyond ASCII give links a wiki page
  // can hold in one word.
  void wikiLinkOfAPathWithBlanks() {
    // Blanks and non-ASCII letters in the bases come out percent-encoded, so each link holds no
    // space. LoadPaths rereads the paths after the update.
    exec(QStringLiteral("update config set base_path='/srv/My Documents/Été/', archive_path='/media/me/Archive disk/' where N=1"));
    config_->LoadPaths();
    search(addSubject(QStringLiteral("one"), 1003, 7));
    qvo::guarded(qvo::CopyWikiLinkToClipboard);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("Quarvo CBD Folder : file:///srv/My%20Documents/%C3%89t%C3%A9/1003/1003-07\r\n\r\n"
                            "Quarvo ABD Folder : file:///media/me/Archive%20disk/1003/1003-07\r\n"));
  }

  // With no subject found, neither a message nor a clipboard change.
  void copyWithoutResultsDoesNothing() {
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    qvo::guarded(qvo::CopyWikiLinkToClipboard);
    QVERIFY(dialogs().shown().isEmpty());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
  }
};

QVO_TEST_MAIN(WikiManagerTest)
#include "tst_wikimanager.moc"
