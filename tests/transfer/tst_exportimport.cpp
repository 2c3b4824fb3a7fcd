// Export to and import from user folders, from their commands in the started
// organizer, on real folders: the folder chooser's refusals, the exported
// layout with its text files, exporting twice into one folder, a missing
// subject folder, the password before secret data, importing a folder and a
// file, importing twice, and the refusals of both import commands.
#include "../shell/startedapp.h"
#include "copyrun.h"
#include "testmain.h"
#include "trees.h"

#include "platform/processguard.h"
#include "protection/formpassword.h"
#include "protection/password.h"
#include "protection/secretdata.h"
#include "protection/secretkeys.h"
#include "search/searcher.h"
#include "shell/formpatienter.h"
#include "shell/searchpanel.h"
#include "subjects/subjectcommands.h"
#include "transfer/exportimport.h"
#include "transfer/formcopieprogress.h"
#include "transfer/formselectfolder.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QMenuBar>
#include <QSignalSpy>
#include <QLineEdit>
#include <QPushButton>
#include <sys/stat.h>

using namespace qvo;
using namespace qvo::test;

namespace {

// Returns "<missing>" when the file cannot be opened, so a missing file never compares equal to
// expected empty content.
QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace

// Each test starts a StartedApp whose catalogue holds two subjects. current_ is in volume 1003
// with notes, URLs, secret data and a box. archived_ is in volume 1002 with blank notes and no
// box. Their files are written under the common and archive bases.
class ExportImportTest : public QObject {
  Q_OBJECT

  std::unique_ptr<StartedApp> started_;
  QString user_;  // the user's folder
  // current_ and archived_ are the ids of the two subjects inserted by prepare.
  qint64 current_ = 0;
  qint64 archived_ = 0;

  ScriptedDialogs& dialogs() { return started_->dialogs(); }
  TFormCopieProgress& copyWindow() { return *started_->app->FormCopieProgress; }
  // Runs the copy window's lines through normalizedLog, whose expected forms below show every time
  // of day as <stamp>.
  QStringList log() { return normalizedLog(copyWindow().logLines()); }

  // Rows are written through a separate data module that goes out of scope before the app starts.
  // The password is stored in that same block, and forgetPasswordKey then runs. Folders follow
  // volume/volume-order/keywords, e.g. 1003/1003-01/Taxes for volume 1003, order 1, keywords
  // Taxes.
  void prepare(const QString& password = {}) {
    started_ = std::make_unique<StartedApp>();
    user_ = started_->catalogue->makeFolder(QStringLiteral("user"));
    {
      TDataModule1 data;
      data.Connect(ConnectionSettings{started_->catalogue->file(), {}});
      Connection& c = data.ADOConnection1;
      // The box B1 is inserted before the subject that refers to it through code_conteneur.
      c.execute(QStringLiteral("insert into conteneurs(code_conteneur) values ('B1');"));
      current_ = insertSubject(c, {{"volume", 1003}, {"num_ordre", 1}, {"mots_cles", "Taxes"}, {"source", "Folder"},
                                   {"notes", "first line\r\nsecond"}, {"urls", "https://example.org"},
                                   {"secret_data", SealSecretData(QStringLiteral("PIN 1234"))},
                                   {"code_conteneur", "B1"}, {"folio", "F2"}, {"num_dvd", 7}});
      // The archived subject has whitespace-only notes, no source and no box code.
      // exportAllWritesOnlyWhatIsNotBlank relies on these to show that blank fields write no text
      // file.
      archived_ = insertSubject(c, {{"volume", 1002}, {"num_ordre", 4}, {"mots_cles", "Car"}, {"notes", " \t\r\n "},
                                    {"folio", "F9"}, {"num_dvd", 1}});
      if (!password.isEmpty()) QVERIFY(StorePassword(QString(), password));
    }
    forgetPasswordKey();
    writeFile(started_->common + QStringLiteral("1003/1003-01/Taxes/a.pdf"), "a");
    writeFile(started_->common + QStringLiteral("1003/1003-01/Taxes/Sub/b.txt"), "bb");
    writeFile(started_->archive + QStringLiteral("1002/1002-04/Car/c.txt"), "car");
  }
  // When a password is given, its answer is queued before the app starts so the prompt at start is
  // answered. Dialogs shown during start are then forgotten, so tests only see their own.
  void start(const QString& password = {}) {
    prepare(password);
    if (!password.isEmpty()) answerPassword(password);
    QVERIFY(started_->start());
    dialogs().forgetShown();
  }
  // The callback returns 0, as for Cancel, when the form shown is not a password form. For a
  // password form it fills in the typed text and returns 1.
  void answerPassword(const QString& typed) {
    dialogs().answerForm([typed](QObject* form) {
      auto* w = qobject_cast<TFormPassword*>(form);
      if (w == nullptr) return 0;
      w->EditPassword->setText(typed);
      return 1;
    });
  }
  // The folder chooser answered with a path (its caption and label recorded).
  QStringList chooser_;
  void answerFolder(const QString& path) {
    dialogs().answerForm([this, path](QObject* form) {
      auto* w = qobject_cast<TFormSelectFolder*>(form);
      if (w == nullptr) return 0;
      chooser_ << w->windowTitle() + u'|' + w->LabelSelectFolder->text();
      w->EditRepertoire->setText(path);
      return 1;
    });
  }
  void searchAll() {
    ClearAllSearchKeys();
    RunSearch(false);
  }
  // Searches with every key cleared, so all subjects are in the results, then moves to the subject
  // with this id.
  void select(qint64 id) {
    searchAll();
    QVERIFY(LocateSubject(id));
  }
  // A run holds ProcessGuard until it ends. This waits up to 60 seconds for it to clear.
  static bool waitForTheRun() { return QTest::qWaitFor([] { return !ProcessGuard::isSet(); }, 60000); }
  // Only a finished run is closed: the button must read Close, not Cancel.
  void closeCopyWindow() {
    if (!copyWindow().isVisible()) return;
    QCOMPARE(copyWindow().CmdClose->text(), QStringLiteral("Close"));
    copyWindow().CmdClose->click();
  }
  // Answers the secret-data warning with Yes and the folder chooser with the folder, then waits
  // for the export run to end.
  void exportSelected(const QString& folder) {
    dialogs().answerMessage(Yes);
    answerFolder(folder);
    ExportSelectedSubject();
    QVERIFY(waitForTheRun());
  }

 private slots:
  void initTestCase() { QVERIFY(dropRootPrivileges()); }
  // Any run still going is waited for before the copy window is closed and the dialog answers are
  // checked. Rights under the catalogue folder are restored before the app and its folders are
  // released.
  void cleanup() {
    QVERIFY(waitForTheRun());
    if (started_ && started_->app) {
      closeCopyWindow();
      QVERIFY(dialogs().unanswered().isEmpty());
      QVERIFY(dialogs().allAnswersUsed());
    }
    chooser_.clear();
    if (started_) restoreRights(started_->catalogue->folder());
    started_.reset();
  }

  // --- Export ------------------------------------------------------------------

  void exportSelectedWritesTheFolderAndTheTextFiles() {
    start();
    select(current_);
    exportSelected(user_ + QStringLiteral("/out"));
    const Shown warning = dialogs().shown().first();
    QCOMPARE(warning.text, QStringLiteral("This may export secret data ! Execute anyway ?"));
    QCOMPARE(warning.caption, QStringLiteral("Quarvo - Exporter"));
    QCOMPARE(warning.icon, MsgIcon::Warning);
    QCOMPARE(warning.defaultButton, No);
    QCOMPARE(chooser_, QStringList({"Quarvo - Export selected subject to user folder|Target folder : "}));
    const QString out = user_ + QStringLiteral("/out/Taxes_%1/").arg(current_);
    QCOMPARE(snapshot(out + QStringLiteral("Taxes")), snapshot(started_->common + QStringLiteral("1003/1003-01/Taxes")));
    QCOMPARE(fileBytes(out + QStringLiteral("Notes.txt")), QByteArray("first line\r\nsecond\r\n"));
    QCOMPARE(fileBytes(out + QStringLiteral("Urls.txt")), QByteArray("https://example.org\r\n"));
    QCOMPARE(fileBytes(out + QStringLiteral("SD.txt")), QByteArray("PIN 1234\r\n"));
    // The subject has no end DVD, so that field is written empty.
    QCOMPARE(fileBytes(out + QStringLiteral("Box.txt")), QByteArray("Box : B1; Folio : F2; Start DVD : 7; End DVD : \r\n"));
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(out + QStringLiteral("SD.txt")).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
    QCOMPARE(log().mid(log().size() - 2),
             QStringList({"SUBJECT EXPORTING RESULT >: Subjects where successfully exported !",
                          "END >: Successfully terminated ---> At <stamp>"}));
  }

  // After the first export, the user adds a file and appends to Notes.txt. A second export into
  // the same folder must change nothing there and must report failure.
  void exportTwiceIntoOneFolderFailsAndKeepsTheFirst() {
    start();
    select(current_);
    exportSelected(user_);
    closeCopyWindow();
    const QString out = user_ + QStringLiteral("/Taxes_%1/").arg(current_);
    writeFile(out + QStringLiteral("Notes.txt.keep"), "");
    QFile notes(out + QStringLiteral("Notes.txt"));
    QVERIFY(notes.open(QIODevice::Append));
    notes.write("the user's own words\r\n");
    notes.close();
    const Snapshot first = snapshot(user_);
    exportSelected(user_);
    QCOMPARE(snapshot(user_), first);
    QCOMPARE(log().mid(log().size() - 2),
             QStringList({"SUBJECT EXPORTING RESULT >: Failed ! Some errors where encountered during files copy process !",
                          "END >: Unsuccessfully terminated ---> At <stamp>"}));
  }

  // A Notes.txt already in the target is kept as it is and produces an error line. The other text
  // files are still written.
  void usersOwnNotesAreNeverReplaced() {
    start();
    const QString out = user_ + QStringLiteral("/Taxes_%1/").arg(current_);
    writeFile(out + QStringLiteral("Notes.txt"), "mine");
    select(current_);
    exportSelected(user_);
    QCOMPARE(fileBytes(out + QStringLiteral("Notes.txt")), QByteArray("mine"));
    // The other text files are written; the run says it failed.
    QCOMPARE(fileBytes(out + QStringLiteral("Urls.txt")), QByteArray("https://example.org\r\n"));
    QCOMPARE(log().mid(log().size() - 3),
             QStringList({QStringLiteral(" Error on writing -> ") + out + QStringLiteral("Notes.txt"),
                          "SUBJECT EXPORTING RESULT >: Failed ! Some errors where encountered during files copy process !",
                          "END >: Unsuccessfully terminated ---> At <stamp>"}));
  }

  // Export all runs the whole search result and opens the chooser with its own title. The archived
  // subject's files come from the archive base.
  void exportAllWritesOnlyWhatIsNotBlank() {
    start();
    searchAll();
    dialogs().answerMessage(Yes);
    answerFolder(user_);
    ExportAllResults();
    QVERIFY(waitForTheRun());
    QCOMPARE(chooser_, QStringList({"Quarvo - Export all current subjects to user folder|Target folder : "}));
    // The archived subject: its files from the archive base; blank notes and
    // an empty box code write nothing.
    const QString car = user_ + QStringLiteral("/Car_%1/").arg(archived_);
    QCOMPARE(fileBytes(car + QStringLiteral("Car/c.txt")), QByteArray("car"));
    QVERIFY(!QFileInfo::exists(car + QStringLiteral("Notes.txt")));
    QVERIFY(!QFileInfo::exists(car + QStringLiteral("Box.txt")));
    QVERIFY(QFileInfo::exists(user_ + QStringLiteral("/Taxes_%1/Notes.txt").arg(current_)));
  }

  // What an export reads from the archive is checked against the volume's
  // manifest; what it reads from the current volume has none to check with.
  void exportChecksWhatItReadsFromTheArchive_data() {
    QTest::addColumn<QByteArray>("manifest");
    QTest::addColumn<bool>("exported");
    QTest::addColumn<QString>("line");
    const QByteArray car = QCryptographicHash::hash("car", QCryptographicHash::Sha256).toHex();
    const QByteArray bus = QCryptographicHash::hash("bus", QCryptographicHash::Sha256).toHex();
    QTest::newRow("as archived") << QByteArray(car + "  1002-04/Car/c.txt\n") << true
                                 << " Checked against the manifest -> %1 : 1 files as archived";
    QTest::newRow("changed since") << QByteArray(bus + "  1002-04/Car/c.txt\n") << false
                                   << " Differs from the manifest -> %1/Car/c.txt";
    QTest::newRow("no manifest") << QByteArray() << true
                                 << " No manifest in volume 1002 ! The files read could not be checked -> %1";
  }
  // c.txt is copied in every row, even when it differs from the manifest. The check's line comes
  // right after the copy result, and a difference turns the export result into a failure.
  void exportChecksWhatItReadsFromTheArchive() {
    QFETCH(QByteArray, manifest);
    QFETCH(bool, exported);
    QFETCH(QString, line);
    start();
    if (!manifest.isEmpty()) writeFile(started_->archive + QStringLiteral("1002/SHA256SUMS"), manifest);
    searchAll();
    dialogs().answerMessage(Yes);
    answerFolder(user_);
    ExportAllResults();
    QVERIFY(waitForTheRun());
    QCOMPARE(fileBytes(user_ + QStringLiteral("/Car_%1/Car/c.txt").arg(archived_)), QByteArray("car"));
    const QStringList lines = log();
    const qsizetype end = lines.indexOf(QStringLiteral("COPY RESULT >: Successfully terminated ---> At <stamp>"));
    QVERIFY(end >= 0);
    QCOMPARE(lines.mid(end + 1),
             QStringList({line.arg(started_->archive + QStringLiteral("1002/1002-04")),
                          exported ? "SUBJECT EXPORTING RESULT >: Subjects where successfully exported !"
                                   : "SUBJECT EXPORTING RESULT >: Failed ! Some errors where encountered during files "
                                     "copy process !",
                          exported ? "END >: Successfully terminated ---> At <stamp>"
                                   : "END >: Unsuccessfully terminated ---> At <stamp>"}));
  }

  // Each row of "Export all" has its bases checked: the archive disk
  // unplugged while the password is asked at one subject stops the walk at
  // the next, and nothing is exported.
  void exportAllChecksTheBasesAtEveryRow() {
    start(QStringLiteral("s3cret"));
    const qint64 later = started_->addSubject({{"volume", 1003}, {"num_ordre", 2}, {"mots_cles", "Water"}, {"source", "Folder"},
                                               {"code_conteneur", "B1"}, {"folio", "F3"}});
    writeFile(started_->common + QStringLiteral("1003/1003-02/Water/w.txt"), "w");
    searchAll();
    QList<qint64> order;
    qvo::Statement& r = started_->results();
    for (r.First(); !r.Eof(); r.Next()) order << SelectedSubjectId();
    // The subject with secret data comes before the other one of the current volume.
    QVERIFY(order.indexOf(current_) >= 0 && order.indexOf(current_) < order.indexOf(later));
    dialogs().answerMessage(Yes);
    answerFolder(user_);
    // The trailing separator is chopped off so the rename moves the archive folder itself.
    const QString archive = started_->archive.chopped(1);
    bool unplugged = false;
    dialogs().answerForm([&](QObject* form) {
      auto* w = qobject_cast<TFormPassword*>(form);
      if (w == nullptr) return 0;
      w->EditPassword->setText(QStringLiteral("s3cret"));
      unplugged = QDir().rename(archive, archive + QStringLiteral("-unplugged"));
      return 1;
    });
    dialogs().answerMessage(Ok);
    ExportAllResults();
    QVERIFY(waitForTheRun());
    QVERIFY(unplugged);
    QCOMPARE(dialogs().messageTexts().last(), QStringLiteral("Archive Base is not found !"));
    QVERIFY(!ProcessGuard::isSet());
    QCOMPARE(snapshot(user_), Snapshot());
  }

  // With its volume folder removed, the archived subject's copy fails with a numbered error line
  // naming source and target, and the export result is a failure.
  void missingSubjectFolderIsAnError() {
    start();
    QVERIFY(QDir(started_->archive + QStringLiteral("1002/1002-04")).removeRecursively());
    select(archived_);
    exportSelected(user_);
    QVERIFY(log().contains(QStringLiteral(" Error 1 : Error on copying -> ") + started_->archive +
                           QStringLiteral("1002/1002-04/ TO -> ") + user_ + QStringLiteral("/Car_%1/").arg(archived_)));
    QCOMPARE(log().at(log().size() - 2),
             QStringLiteral("SUBJECT EXPORTING RESULT >: Failed ! Some errors where encountered during files copy process !"));
  }

  // Secret data that does not go out gives its subject an error line and
  // the run a failed result; the other files are written.
  void aSecretNotExportedFailsTheRun_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<QString>("fault");
    QTest::newRow("wrong password") << QStringLiteral("s3cret") << false << QStringLiteral("wrong password");
    QTest::newRow("stored secret does not open") << QString() << true << QStringLiteral("can not be read");
  }
  void aSecretNotExportedFailsTheRun() {
    QFETCH(QString, password);
    QFETCH(bool, damaged);
    QFETCH(QString, fault);
    start(password);
    if (damaged)
      started_->withCatalogue([this](Connection& db) {
        execute(db, QStringLiteral("update qvo_data set secret_data='qsd1:k:AAAAdamaged' where id=:p1"), {current_});
      });
    select(current_);
    dialogs().answerMessage(Yes);
    answerFolder(user_);
    if (!password.isEmpty()) answerPassword(QStringLiteral("wrong"));
    ExportSelectedSubject();
    QVERIFY(waitForTheRun());
    const QString out = user_ + QStringLiteral("/Taxes_%1/").arg(current_);
    QVERIFY(QFileInfo::exists(out + QStringLiteral("Notes.txt")));
    QVERIFY(QFileInfo::exists(out + QStringLiteral("Box.txt")));
    QVERIFY(!QFileInfo::exists(out + QStringLiteral("SD.txt")));
    QCOMPARE(log().mid(log().size() - 3),
             QStringList({QStringLiteral(" Error on secret data (") + fault + QStringLiteral(") -> ") + out +
                              QStringLiteral("SD.txt"),
                          "SUBJECT EXPORTING RESULT >: Failed ! Some errors where encountered during files copy process !",
                          "END >: Unsuccessfully terminated ---> At <stamp>"}));
  }

  void rightPasswordExportsSecretData() {
    start(QStringLiteral("s3cret"));
    select(current_);
    dialogs().answerMessage(Yes);
    answerFolder(user_);
    answerPassword(QStringLiteral("s3cret"));
    ExportSelectedSubject();
    QVERIFY(waitForTheRun());
    QCOMPARE(fileBytes(user_ + QStringLiteral("/Taxes_%1/SD.txt").arg(current_)), QByteArray("PIN 1234\r\n"));
  }

  // Placeholders are replaced with the real bases in the test. common ends with one separator, so
  // <common-bare> is the same folder without it. <user>/link is a symbolic link to the common
  // base.
  void chooserRefusals_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("empty") << "" << "Invalid folder !";
    QTest::newRow("common base") << "<common>" << "Not allowed folder !";
    QTest::newRow("common base, no separator") << "<common-bare>" << "Not allowed folder !";
    QTest::newRow("inside common base") << "<common>1003/x" << "Not allowed folder !";
    QTest::newRow("link into common base") << "<user>/link/y" << "Not allowed folder !";
    QTest::newRow("archive base") << "<archive>" << "Not allowed folder !";
    QTest::newRow("inside archive base") << "<archive>1002/z" << "Not allowed folder !";
  }
  void chooserRefusals() {
    QFETCH(QString, folder);
    QFETCH(QString, refusal);
    start();
    makeLink(started_->common, user_ + QStringLiteral("/link"));
    folder.replace(QStringLiteral("<common-bare>"), started_->common.chopped(1))
        .replace(QStringLiteral("<common>"), started_->common)
        .replace(QStringLiteral("<archive>"), started_->archive)
        .replace(QStringLiteral("<user>"), user_);
    select(current_);
    dialogs().answerMessage(Yes);
    answerFolder(folder);
    // After the refusal message the chooser comes back, and this answer cancels it. No run may
    // start and the common base must be unchanged.
    dialogs().answerForm([](QObject*) { return 0; });  // then Cancel
    const Snapshot common = snapshot(started_->common);
    ExportSelectedSubject();
    QCOMPARE(dialogs().messageTexts().last(), refusal);
    QVERIFY(!ProcessGuard::isSet());
    QCOMPARE(snapshot(started_->common), common);
  }

  // The folder name is the keywords plus "_" plus the id, refused when it holds a slash or NUL or
  // exceeds 255 bytes: 253 k plus "_7" is 255 bytes and accepted, 254 k plus "_7" is 256 and
  // refused.
  void exportFolderNames_data() {
    QTest::addColumn<QString>("keywords");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "Taxes" << true;
    QTest::newRow("blank kept") << "a " << true;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("nul") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << false;
    QTest::newRow("255 bytes") << QString(253, u'k') << true;
    QTest::newRow("256 bytes") << QString(254, u'k') << false;
  }
  void exportFolderNames() {
    QFETCH(QString, keywords);
    QFETCH(bool, valid);
    const QString name = exportFolderName(keywords, 7);
    QCOMPARE(name, valid ? keywords + QStringLiteral("_7") : QString());
  }

  // --- Import ------------------------------------------------------------------

  void importTwiceFailsOnTheFirstExistingFile() {
    start();
    writeFile(user_ + QStringLiteral("/Taxes/new.pdf"), "new");
    writeFile(user_ + QStringLiteral("/Taxes/Sub/more.txt"), "more");
    select(current_);
    answerFolder(user_);
    ImportFilesForSelectedSubject();
    QVERIFY(waitForTheRun());
    QCOMPARE(chooser_, QStringList({"Quarvo - Import files for selected subject from source folder|Source folder : "}));
    const QString content = started_->common + QStringLiteral("1003/1003-01/Taxes/");
    QCOMPARE(fileBytes(content + QStringLiteral("new.pdf")), QByteArray("new"));
    QCOMPARE(fileBytes(content + QStringLiteral("Sub/more.txt")), QByteArray("more"));
    QCOMPARE(log().mid(log().size() - 2),
             QStringList({"FILE IMPORTING RESULT >: Files where successfully imported !",
                          "END >: Successfully terminated ---> At <stamp>"}));
    QCOMPARE(SelectedSubjectId(), current_);
    closeCopyWindow();

    writeFile(user_ + QStringLiteral("/Taxes/new.pdf"), "changed");
    const Snapshot before = snapshot(content);
    select(current_);
    answerFolder(user_);
    ImportFilesForSelectedSubject();
    QVERIFY(waitForTheRun());
    QCOMPARE(snapshot(content), before);
    QCOMPARE(log().mid(log().size() - 2),
             QStringList({"FILE IMPORTING RESULT >: Failed ! Some errors where encountered during files copy process !",
                          "END >: Unsuccessfully terminated ---> At <stamp>"}));
  }

  // The file subject has no volume. Volume 1003 already holds order 1, so the file lands in a new
  // 1003-02 folder named after the keywords.
  void importOfAFileSubjectWithoutVolumePlacesItFirst() {
    start();
    const qint64 id = started_->addSubject({{"mots_cles", "scan.pdf"}, {"source", "File"}});
    writeFile(user_ + QStringLiteral("/scan.pdf"), "%PDF scan");
    select(id);
    answerFolder(user_);
    ImportFilesForSelectedSubject();
    QVERIFY(waitForTheRun());
    QCOMPARE(fileBytes(started_->common + QStringLiteral("1003/1003-02/scan.pdf/scan.pdf")), QByteArray("%PDF scan"));
  }

  void importRefusals_data() {
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("message");
    QTest::newRow("archived") << "archived" << "Subject is not in current volume !";
    QTest::newRow("made by the user") << "user" << "Subject has not been cataloged from directory or file !";
    QTest::newRow("no source item") << "current" << "Subject source files not found !";
  }
  // Only the current subject gets a folder answer, whose Taxes source is missing. The archived and
  // user-made subjects are refused before any chooser answer is used.
  void importRefusals() {
    QFETCH(QString, subject);
    QFETCH(QString, message);
    start();
    const qint64 user = started_->addSubject({{"volume", 1003}, {"num_ordre", 5}, {"mots_cles", "Mine"}});
    select(subject == u"archived" ? archived_ : subject == u"user" ? user : current_);
    if (subject == u"current") answerFolder(user_);
    ImportFilesForSelectedSubject();
    QCOMPARE(dialogs().messageTexts(), QStringList({message}));
    QVERIFY(!ProcessGuard::isSet());
  }

  // Volume 1002's subject is deleted first, since an archived subject stops import all (see
  // importAllStopsAtTheFirstArchivedSubject). Either current-volume subject may be selected at the
  // end.
  void importAllCopiesEverySubject() {
    start();
    started_->data().ADOConnection1.execute(QStringLiteral("delete from qvo_data where volume=1002;"));
    const qint64 other = started_->addSubject({{"volume", 1003}, {"num_ordre", 2}, {"mots_cles", "Bills"}, {"source", "Folder"}});
    writeFile(user_ + QStringLiteral("/Taxes/t.txt"), "t");
    writeFile(user_ + QStringLiteral("/Bills/b.txt"), "b");
    searchAll();
    answerFolder(user_);
    ImportFilesForAllResults();
    QVERIFY(waitForTheRun());
    QCOMPARE(fileBytes(started_->common + QStringLiteral("1003/1003-01/Taxes/t.txt")), QByteArray("t"));
    QCOMPARE(fileBytes(started_->common + QStringLiteral("1003/1003-02/Bills/b.txt")), QByteArray("b"));
    QCOMPARE(log().last(), QStringLiteral("END >: Successfully terminated ---> At <stamp>"));
    QVERIFY(SelectedSubjectId() == other || SelectedSubjectId() == current_);
  }

  // Export all and import all walk the results without following each row
  // in the panes: the panes show the subject the walk ends on, once.
  void walkingAllResultsRefreshesThePanesOnce_data() {
    QTest::addColumn<bool>("exporting");
    QTest::newRow("export all") << true;
    QTest::newRow("import all") << false;
  }
  // Six results are current_ plus Bills 2 to 6 at orders 2 to 6 (1003-02 to 1003-06). The spy must
  // see one scroll, and the last row selected, while the run is still holding ProcessGuard.
  void walkingAllResultsRefreshesThePanesOnce() {
    QFETCH(bool, exporting);
    start();
    started_->data().ADOConnection1.execute(QStringLiteral("delete from qvo_data where volume=1002;"));
    for (int i = 2; i <= 6; ++i) {
      const QString name = QStringLiteral("Bills %1").arg(i);
      started_->addSubject({{"volume", 1003}, {"num_ordre", i}, {"mots_cles", name}, {"source", "Folder"}});
      if (exporting)
        writeFile(started_->common + QStringLiteral("1003/1003-0%1/").arg(i) + name + QStringLiteral("/b.txt"), "b");
      else
        writeFile(user_ + QStringLiteral("/in/") + name + QStringLiteral("/b.txt"), "b");
    }
    writeFile(user_ + QStringLiteral("/in/Taxes/t.txt"), "t");
    searchAll();
    QCOMPARE(started_->results().RecordCount(), 6);
    QSignalSpy scrolled(&started_->results(), &Statement::scrolled);
    if (exporting) {
      dialogs().answerMessage(Yes);
      answerFolder(user_ + QStringLiteral("/out"));
      ExportAllResults();
    } else {
      answerFolder(user_ + QStringLiteral("/in"));
      ImportFilesForAllResults();
    }
    QVERIFY(ProcessGuard::isSet());
    QCOMPARE(scrolled.size(), 1);
    QCOMPARE(started_->results().RecNo(), 6);
    QVERIFY(waitForTheRun());
    QCOMPARE(log().last(), QStringLiteral("END >: Successfully terminated ---> At <stamp>"));
  }

  // A failure while the results are checked closes the wait window: the
  // main window takes input again and the failure is shown once.
  void aFailureWhileCheckingClosesTheWaitWindow() {
    start();
    searchAll();
    dialogs().answerForm([this](QObject* form) {
      auto* w = qobject_cast<TFormSelectFolder*>(form);
      if (w == nullptr) return 0;
      w->EditRepertoire->setText(user_);
      // The catalogue loses the volumes while the results are checked.
      started_->withCatalogue([](Connection& db) { db.execute(QStringLiteral("alter table volumes rename to gone;")); });
      return 1;
    });
    started_->window().findChild<QAction*>(QStringLiteral("CmdImportFilesForAllFromUserFolderMenu"))->trigger();
    TFormPatienter* wait = started_->app->FormPatienter;
    QVERIFY(!wait->isVisible());
    QVERIFY(started_->window().centralWidget()->isEnabled());
    QVERIFY(started_->window().menuBar()->isEnabled());
    QCOMPARE(dialogs().messageTexts().size(), 1);
    QCOMPARE(dialogs().shown().last().icon, MsgIcon::Critical);
    QVERIFY(!ProcessGuard::isSet());
  }

  // Import all refuses with the archived subject's message and leaves it selected. No run is
  // started.
  void importAllStopsAtTheFirstArchivedSubject() {
    start();
    searchAll();
    answerFolder(user_);
    ImportFilesForAllResults();
    QCOMPARE(chooser_, QStringList({"Quarvo - Import files for all current subjects from source folder|Source folder : "}));
    QCOMPARE(dialogs().messageTexts().last(), QStringLiteral("Subject is not in current volume !"));
    QCOMPARE(SelectedSubjectId(), archived_);
    QVERIFY(!ProcessGuard::isSet());
  }
};

QVO_TEST_MAIN(ExportImportTest)
#include "tst_exportimport.moc"
