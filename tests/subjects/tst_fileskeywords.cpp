// Files keywords on real folder trees and a real catalogue: which extensions
// count (the walk's set read once must answer as the catalogue's own lookup),
// the order and the "Folder : " lines, links never entered, folders that
// cannot be read, and the two commands on the selected subject.
#include "catalogue.h"
#include "scripteddialogs.h"
#include "subjectrows.h"
#include "trees.h"

#include "search/searcher.h"
#include "store/config.h"
#include "store/datamodule.h"
#include "subjects/fileskeywords.h"
#include "subjects/fileskeywordscommands.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvo;

namespace {

// The wait window as the command drives it.
class RecordingWait : public WaitWindow {
 public:
  // Each call to start or finish, in the order the command makes them.
  QStringList events;
  void start(const QString& text) override { events << QStringLiteral("start: ") + text; }
  void finish() override { events << QStringLiteral("finish"); }
};

// The names of a folder in the order the system lists them, read here
// without the program's own listing: its files (FIFOs left out) or its folders.
QStringList listed(const QString& folder, QDir::Filters kind) {
  // Iterates without sorting, so the names come in the system's own order. Hidden names are
  // included so that dot-files and dot-folders appear, as they do in the walk.
  QStringList names;
  QDirIterator it(folder, kind | QDir::Hidden | QDir::NoDotAndDotDot);
  while (it.hasNext()) names << it.nextFileInfo().fileName();
  return names;
}

}  // namespace

// Each test gets a temporary folder holding common, archive and tree folders, with the catalogue's
// base and archive paths set to the first two. The globals QvoConfig and DeepSearch are set in
// init and cleared in cleanup.
class FilesKeywordsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TestServices> services_;
  test::OpenCatalogue fixture_;
  std::unique_ptr<TQvoConfig> config_;
  std::unique_ptr<TSearcher> searcher_;
  std::unique_ptr<QTemporaryDir> dir_;
  // common_ and archive_ end with '/', while tree_ does not.
  QString common_, archive_, tree_;

  Connection& db() { return fixture_.data->ADOConnection1; }
  test::ScriptedDialogs& dialogs() { return *services_->dialogs; }

  // The extension set is loaded again on every call, so changes a test makes to the extensions
  // table before the walk are counted. The walk's result is copied out only when walk is given.
  QStringList collect(const QString& folder, FilesKeywordsWalk* walk = nullptr) {
    QStringList lines;
    const FilesKeywordsWalk w = CollectFilesKeywords(folder, IncludedExtensions::load(db()), lines);
    if (walk) *walk = w;
    return lines;
  }
  // Runs the search and moves the results to the subject. A failed locate is reported as a test
  // failure.
  void select(qint64 id) {
    searcher_->Execute();
    QVERIFY(LocateSubject(id));
  }
  // Read straight from the table, so this shows what was stored whatever the open results hold.
  QVariant detail(qint64 id) {
    return test::value(db(), QStringLiteral("select detail_contenu from qvo_data where id=:p1"), {id});
  }
  // The id of the row that the results currently stand on.
  qint64 selectedId() { return fixture_.data->Recherche->FieldByName(QStringLiteral("id")).asInt64(); }

 private slots:
  // The mode-0 folders below must be unreadable, and a process running as root could still read
  // them.
  void initTestCase() { QVERIFY(test::dropRootPrivileges()); }

  void init() {
    services_ = std::make_unique<test::TestServices>();
    fixture_.open();
    dir_ = std::make_unique<QTemporaryDir>();
    common_ = dir_->filePath(QStringLiteral("common")) + u'/';
    archive_ = dir_->filePath(QStringLiteral("archive")) + u'/';
    tree_ = dir_->filePath(QStringLiteral("tree"));
    test::makeFolder(common_);
    test::makeFolder(archive_);
    test::makeFolder(tree_);
    // The archive's mount point is given without its trailing slash.
    services_->mounts->points = {QStringLiteral("/"), archive_.chopped(1)};
    test::insertReferenceRows(db());
    // The same value is used for the base path and the backup path.
    test::execute(db(), QStringLiteral("update config set base_path=:p1, archive_path=:p2, db_backup_path=:p1"),
                  {common_, archive_});
    // Only volume 1003 is inserted into volumes here.
    test::execute(db(), QStringLiteral("insert into volumes(volume) values (1003)"));
    config_ = std::make_unique<TQvoConfig>(*fixture_.data);
    QvoConfig = config_.get();
    searcher_ = std::make_unique<TSearcher>();
    DeepSearch = false;
  }
  void cleanup() {
    DeepSearch = false;
    QvoConfig = nullptr;
    config_.reset();
    searcher_.reset();
    fixture_.close();
    // Rights are restored before the folder is removed, so that mode-0 folders can be deleted.
    test::restoreRights(dir_->path());
    dir_.reset();
    // Every scripted answer must have been asked for and used, and no dialog may be left
    // unanswered.
    QVERIFY(dialogs().unanswered().isEmpty());
    QVERIFY(dialogs().allAnswersUsed());
    services_.reset();
  }

  void extensionOfAName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    // The extension runs from the last dot to the end with its case kept. A name without a dot
    // gives "", a trailing dot gives ".", and a dot-file counts wholly as extension.
    QTest::newRow("plain") << "report.pdf" << ".pdf";
    QTest::newRow("capitals kept") << "report.PDF" << ".PDF";
    QTest::newRow("last dot") << "archive.tar.gz" << ".gz";
    QTest::newRow("no dot") << "README" << "";
    QTest::newRow("dot at the end") << "draft." << ".";
    QTest::newRow("hidden file") << ".profile" << ".profile";
  }
  void extensionOfAName() {
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QCOMPARE(extensionOf(name), extension);
  }

  // The set read once answers as the catalogue's own lookup, one query per
  // extension, with the catalogue's case rule.
  void setAnswersAsTheCatalogue_data() {
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("included");
    QTest::newRow("as stored") << ".pdf" << true;
    QTest::newRow("capitals") << ".PDF" << true;
    QTest::newRow("mixed case") << ".Pdf" << true;
    QTest::newRow("without its dot") << "pdf" << false;
    // A file notes.md has the extension .md, which an entry md never matches.
    QTest::newRow("entry stored without dot") << ".md" << false;
    QTest::newRow("no extension, no empty entry") << "" << false;
    QTest::newRow("excluded entry") << ".tmp" << false;
    QTest::newRow("unknown") << ".xyz" << false;
    QTest::newRow("a blank after it") << ".pdf " << false;
    QTest::newRow("accented, composed") << QString::fromUtf8(".épub") << true;
    QTest::newRow("accented, capitals") << QString::fromUtf8(".ÉPUB") << true;
    // The decomposed form, e followed by a combining acute accent, must match the composed entry.
    QTest::newRow("accented, decomposed") << QString::fromUtf8(".e\xcc\x81pub") << true;
    QTest::newRow("accent missing") << ".epub" << false;
  }
  void setAnswersAsTheCatalogue() {
    QFETCH(QString, extension);
    QFETCH(bool, included);
    // Adds an entry stored without its dot, an entry with inclure 0 and an accented entry.
    test::execute(db(), QStringLiteral("insert into extensions(extension, signification, inclure) values "
                                       "('md', 'written without its dot', -1), ('.tmp', 'left out', 0), "
                                       "(:p1, 'accented', -1)"),
                  {QString::fromUtf8(".épub")});
    QCOMPARE(IsIncludedExtension(extension), included);
    const IncludedExtensions set = IncludedExtensions::load(db());
    QCOMPARE(set.contains(extension), included);
    // The byte lookup takes the extension from a whole file name, so "name" alone has no extension
    // and is never included.
    QCOMPARE(set.containsNameExtension(QByteArray("name") + extension.toUtf8()), included && !extension.isEmpty());
  }

  void fileWithoutExtensionNeedsAnEmptyEntry() {
    test::writeFile(tree_ + QStringLiteral("/README"), "r");
    test::writeFile(tree_ + QStringLiteral("/notes.txt"), "n");
    // README has no extension, so it is left out until an entry for the empty extension is
    // included.
    QCOMPARE(collect(tree_), QStringList{"notes.txt"});
    test::execute(db(), QStringLiteral("insert into extensions(extension, signification, inclure) values ('', 'none', -1)"));
    QVERIFY(IsIncludedExtension(QString()));
    const QStringList both = collect(tree_);
    // Compared as sets, because the order of the two files is the system's listing order.
    QCOMPARE(QSet<QString>(both.begin(), both.end()), (QSet<QString>{"README", "notes.txt"}));
  }

  // The content folder of a subject, walked from its subject folder: its
  // marker line first, then its files; report.PDF counts, notes.odx not.
  void reportPdfWithOnlyPdfIncluded() {
    // Only .pdf stays included, so report.PDF is listed and notes.txt is not.
    test::execute(db(), QStringLiteral("update extensions set inclure = 0 where extension <> '.pdf'"));
    const QString subject = tree_ + QStringLiteral("/1003-07");
    test::writeFile(subject + QStringLiteral("/Tax return/report.PDF"), "%PDF");
    test::writeFile(subject + QStringLiteral("/Tax return/notes.txt"), "notes");
    QCOMPARE(collect(subject), (QStringList{"Folder : Tax return", "report.PDF"}));
  }

  void filesBeforeFoldersDepthFirst() {
    test::writeFile(tree_ + QStringLiteral("/a.pdf"), "a");
    test::writeFile(tree_ + QStringLiteral("/b.txt"), "b");
    test::writeFile(tree_ + QStringLiteral("/skip.bin"), "c");
    test::writeFile(tree_ + QStringLiteral("/Letters/2014/c.doc"), "c");
    test::writeFile(tree_ + QStringLiteral("/Letters/d.pdf"), "d");
    test::makeFolder(tree_ + QStringLiteral("/Letters/Empty"));
    test::writeFile(tree_ + QStringLiteral("/.hidden/e.pdf"), "e");
    test::writeFile(tree_ + QStringLiteral("/Scans/.f.pdf"), "f");
    test::makeFifo(tree_ + QStringLiteral("/pipe.pdf"));
    QStringList expected;
    // The expected lines built from the system's own listing order.
    const std::function<void(const QString&)> walk = [&](const QString& folder) {
      for (const QString& f : listed(folder, QDir::Files))
        if (!f.endsWith(QStringLiteral(".bin"))) expected << f;
      for (const QString& d : listed(folder, QDir::Dirs)) {
        expected << QStringLiteral("Folder : ") + d;
        walk(folder + u'/' + d);
      }
    };
    walk(tree_);
    FilesKeywordsWalk result;
    QCOMPARE(collect(tree_, &result), expected);
    QVERIFY(result.complete());
    // Every sub-folder's marker comes right before its own lines, an empty
    // one included; the FIFO is no file.
    QVERIFY(expected.contains(QStringLiteral("Folder : Empty")));
    QVERIFY(!expected.contains(QStringLiteral("pipe.pdf")));
    // The 11 lines are a.pdf and b.txt; Letters with d.pdf, 2014 with c.doc, and Empty, which make
    // 5; .hidden with e.pdf; and Scans with .f.pdf.
    QCOMPARE(expected.size(), 11);
    const qsizetype letters = expected.indexOf(QStringLiteral("Folder : Letters"));
    // The line right after the Letters marker is its file d.pdf, which shows that files come
    // before sub-folders.
    QCOMPARE(expected.mid(letters + 1, 1), QStringList{"d.pdf"});
  }

  void noDepthLimit() {
    // Sixty nested folders, each adding its own marker line, with a single file at the deepest
    // level.
    QString folder = tree_;
    QStringList expected;
    for (int depth = 1; depth <= 60; ++depth) {
      folder += QStringLiteral("/level%1").arg(depth);
      expected << QStringLiteral("Folder : level%1").arg(depth);
    }
    test::writeFile(folder + QStringLiteral("/deep.pdf"), "d");
    expected << QStringLiteral("deep.pdf");
    QCOMPARE(collect(tree_), expected);
  }

  // A link is one entry, a file of its own: never followed into, never a
  // "Folder : " line, and listed by its own name when its extension counts.
  void linksAreNeverEntered() {
    // The folder link and the loop have no extension, so they give no line. The file link is
    // listed under its own name, and nothing from outside or from the loop appears.
    const QString outside = dir_->filePath(QStringLiteral("outside"));
    test::writeFile(outside + QStringLiteral("/secret.pdf"), "s");
    test::makeLink(outside, tree_ + QStringLiteral("/linked folder"));
    test::makeLink(outside + QStringLiteral("/secret.pdf"), tree_ + QStringLiteral("/shortcut.pdf"));
    test::makeLink(tree_, tree_ + QStringLiteral("/loop"));
    QCOMPARE(collect(tree_), QStringList{"shortcut.pdf"});
    // The walk's own root is taken where it leads.
    QCOMPARE(collect(tree_ + QStringLiteral("/linked folder")), QStringList{"secret.pdf"});
  }

  void unreadableFoldersAreNamed() {
    test::writeFile(tree_ + QStringLiteral("/a.pdf"), "a");
    test::writeFile(tree_ + QStringLiteral("/Locked/b.pdf"), "b");
    // With mode 0, the walk still writes Locked's marker but lists none of its contents. It
    // records the folder's path, with a trailing slash, as unreadable.
    test::setMode(tree_ + QStringLiteral("/Locked"), 0);
    FilesKeywordsWalk walk;
    QCOMPARE(collect(tree_, &walk), (QStringList{"a.pdf", "Folder : Locked"}));
    QCOMPARE(walk.unreadable, QStringList{tree_ + QStringLiteral("/Locked/")});
    FilesKeywordsWalk missing;
    // A root that does not exist gives no lines, and the walk is not complete.
    QCOMPARE(collect(tree_ + QStringLiteral("/gone"), &missing), QStringList());
    QVERIFY(!missing.complete());
  }

  void byNameForTheSampleArchive() {
    for (const char* name : {"c.pdf", "A.pdf", "b.pdf"}) test::writeFile(tree_ + u'/' + QLatin1String(name), "x");
    test::makeFolder(tree_ + QStringLiteral("/Z"));
    test::makeFolder(tree_ + QStringLiteral("/Y"));
    QStringList lines;
    // With ByName, the files come sorted by name and then the folders, also sorted by name.
    CollectFilesKeywords(tree_, IncludedExtensions::load(db()), lines, EntryOrder::ByName);
    QCOMPARE(lines, (QStringList{"A.pdf", "b.pdf", "c.pdf", "Folder : Y", "Folder : Z"}));
  }

  void textOfTheLines() {
    // Each line ends with CRLF, and an empty list gives an empty string.
    QCOMPARE(FilesKeywordsText({}), QString());
    QCOMPARE(FilesKeywordsText({QStringLiteral("a.pdf"), QStringLiteral("Folder : B")}),
             QStringLiteral("a.pdf\r\nFolder : B\r\n"));
  }

  // --- The commands ---------------------------------------------------------

  void updateRebuildsFromTheSubjectFolder() {
    test::execute(db(), QStringLiteral("update extensions set inclure = 0 where extension <> '.pdf'"));
    // The subject's folder is the common base, then the volume, then the code: 1003/1003-07.
    const qint64 id = test::insertSubject(db(), {{"volume", 1003}, {"num_ordre", 7}, {"mots_cles", "Tax return"},
                                                 {"detail_contenu", "old.pdf\r\n"}});
    const qint64 other = test::insertSubject(db(), {{"volume", 1003}, {"num_ordre", 8}, {"mots_cles", "Other"}});
    const QString subject = common_ + QStringLiteral("1003/1003-07");
    test::writeFile(subject + QStringLiteral("/cover.pdf"), "c");
    test::writeFile(subject + QStringLiteral("/Tax return/report.PDF"), "%PDF");
    test::writeFile(subject + QStringLiteral("/Tax return/notes.txt"), "n");
    // Selecting the other subject first makes sure the update follows the later selection.
    select(other);
    select(id);
    RecordingWait wait;
    UpdateSelectedFilesKeywords(wait);
    QCOMPARE(wait.events, (QStringList{"start: Updating keywords from subject files, please wait...", "finish"}));
    QCOMPARE(detail(id).toString(), QStringLiteral("cover.pdf\r\nFolder : Tax return\r\nreport.PDF\r\n"));
    // Only the selected subject is written; the other keeps its NULL.
    QCOMPARE(detail(other), QVariant());
    // The results opened again, on the same subject, showing the new lines.
    QVERIFY(fixture_.data->Recherche->Active());
    QCOMPARE(selectedId(), id);
    QCOMPARE(fixture_.data->Recherche->FieldByName(QStringLiteral("detail_contenu")).asString(),
             QStringLiteral("cover.pdf\r\nFolder : Tax return\r\nreport.PDF\r\n"));
    QVERIFY(dialogs().shown().isEmpty());
  }

  void updateOfAnArchivedSubjectReadsTheArchive() {
    // A subject in volume 1001 is read from the archive base, under 1001/1001-03.
    const qint64 id = test::insertSubject(db(), {{"volume", 1001}, {"num_ordre", 3}, {"mots_cles", "Old"}});
    test::writeFile(archive_ + QStringLiteral("1001/1001-03/Old/scan.png"), "p");
    select(id);
    RecordingWait wait;
    UpdateSelectedFilesKeywords(wait);
    QCOMPARE(detail(id).toString(), QStringLiteral("Folder : Old\r\nscan.png\r\n"));
  }

  // A base that is not there (the archive disk unplugged) would show no
  // folder: its warning is shown and the subject keeps its lines.
  void updateOnAMissingBaseKeepsTheLines_data() {
    QTest::addColumn<int>("volume");
    QTest::addColumn<QString>("message");
    QTest::newRow("archived subject") << 1001 << "Archive Base is not found !";
    QTest::newRow("current volume") << 1003 << "Common Base is not found !";
  }
  void updateOnAMissingBaseKeepsTheLines() {
    QFETCH(int, volume);
    QFETCH(QString, message);
    const qint64 id = test::insertSubject(db(), {{"volume", volume}, {"num_ordre", 3}, {"mots_cles", "Old"},
                                                 {"detail_contenu", "scan.png\r\n"}});
    const QString base = volume == 1003 ? common_ : archive_;
    // Renaming the base folder makes it missing for the command, while its contents stay on disk.
    QVERIFY(QDir().rename(base.chopped(1), base.chopped(1) + QStringLiteral(" unplugged")));
    select(id);
    RecordingWait wait;
    UpdateSelectedFilesKeywords(wait);
    // The warning comes before the wait window is ever started.
    QVERIFY(wait.events.isEmpty());
    QCOMPARE(dialogs().messageTexts(), QStringList{message});
    QCOMPARE(dialogs().shown().first().caption, QStringLiteral("Quarvo - Critical"));
    QCOMPARE(detail(id).toString(), QStringLiteral("scan.png\r\n"));
  }

  void updateWithoutFolderGivesEmptyText() {
    // The subject has a volume and an order but no folder on disk, so the walk finds nothing. It
    // still opens and closes the wait window and stores an empty string rather than NULL.
    const qint64 id = test::insertSubject(db(), {{"volume", 1003}, {"num_ordre", 9}, {"detail_contenu", "x.pdf\r\n"}});
    select(id);
    RecordingWait wait;
    UpdateSelectedFilesKeywords(wait);
    QCOMPARE(detail(id), QVariant(QString()));
    QCOMPARE(wait.events.size(), 2);
  }

  void updateDoesNothingWithoutVolumeOrResults() {
    // A subject without a volume. The first call comes before any search has run, the second after
    // the subject is selected.
    const qint64 id = test::insertSubject(db(), {{"detail_contenu", "kept.pdf\r\n"}});
    RecordingWait wait;
    UpdateSelectedFilesKeywords(wait);  // no results yet
    select(id);
    UpdateSelectedFilesKeywords(wait);  // no volume
    QVERIFY(wait.events.isEmpty());
    QCOMPARE(detail(id).toString(), QStringLiteral("kept.pdf\r\n"));
    QVERIFY(dialogs().shown().isEmpty());
  }

  void updateRefusesATreeItCannotRead() {
    const qint64 id = test::insertSubject(db(), {{"volume", 1003}, {"num_ordre", 4}, {"mots_cles", "Bank"},
                                                 {"detail_contenu", "kept.pdf\r\n"}});
    // The content folder sits under the base, then the volume, then the code, then the keywords.
    const QString content = common_ + QStringLiteral("1003/1003-04/Bank");
    test::writeFile(content + QStringLiteral("/Locked/statement.pdf"), "s");
    test::setMode(content + QStringLiteral("/Locked"), 0);
    select(id);
    RecordingWait wait;
    UpdateSelectedFilesKeywords(wait);
    QCOMPARE(wait.events, (QStringList{"start: Updating keywords from subject files, please wait...", "finish"}));
    // The message names the unreadable folder with its trailing slash, and the stored lines stay
    // as they were.
    QCOMPARE(dialogs().messageTexts(), QStringList{"Can not read folder " + content + "/Locked/ !"});
    QCOMPARE(detail(id).toString(), QStringLiteral("kept.pdf\r\n"));
  }

  void updateRefusedByTheCatalogueClosesTheWaitWindowFirst() {
    const qint64 id = test::insertSubject(db(), {{"volume", 1003}, {"num_ordre", 5}, {"detail_contenu", "kept\r\n"}});
    // The trigger aborts any update of detail_contenu, so storing the new lines throws.
    db().execute(QStringLiteral("create trigger refuse_keywords before update of detail_contenu on qvo_data "
                                "begin select raise(abort, 'keywords refused by the test'); end;"));
    select(id);
    RecordingWait wait;
    bool thrown = false;
    try {
      UpdateSelectedFilesKeywords(wait);
    } catch (const std::exception& e) {
      thrown = QString::fromUtf8(e.what()).contains(QStringLiteral("keywords refused by the test"));
      // Already closed when the failure reaches the error box.
      QCOMPARE(wait.events.last(), QStringLiteral("finish"));
    }
    QVERIFY(thrown);
    // The wait window is started once and finished once, even though the update failed.
    QCOMPARE(wait.events.size(), 2);
    QCOMPARE(detail(id).toString(), QStringLiteral("kept\r\n"));
  }

  void clearAsksFirst() {
    const qint64 id = test::insertSubject(db(), {{"volume", 1003}, {"num_ordre", 2}, {"mots_cles", "Insurance"},
                                                 {"detail_contenu", "policy scan.pdf\r\n"}});
    // A Deep search finds the subject by a file name.
    DeepSearch = true;
    searcher_->keywords[0] = QStringLiteral("%policy%");
    select(id);
    // Answering No keeps the lines; the Yes that follows stores an empty string.
    dialogs().answerMessage(No);
    ClearSelectedFilesKeywords();
    QCOMPARE(detail(id).toString(), QStringLiteral("policy scan.pdf\r\n"));
    dialogs().answerMessage(Yes);
    ClearSelectedFilesKeywords();
    QCOMPARE(detail(id), QVariant(QString()));
    for (const test::Shown& s : dialogs().shown()) {
      QCOMPARE(s.text, QStringLiteral("Clear files keywords ?"));
      QCOMPARE(s.caption, QStringLiteral("Quarvo - Confirmation"));
      QCOMPARE(s.icon, MsgIcon::Question);
      QCOMPARE(s.buttons, int(Yes | No));
      QCOMPARE(s.defaultButton, No);
    }
    QCOMPARE(dialogs().shown().size(), 2);
    // Opened again: the Deep search no longer finds it by its file names.
    QVERIFY(fixture_.data->Recherche->Active());
    // The results are opened again after the clear, and with its file names gone the Deep search
    // no longer finds the subject.
    QVERIFY(!LocateSubject(id));
    QVERIFY(fixture_.data->Recherche->IsEmpty());
  }

  void clearDoesNothingWithoutResults() {
    // With no results open, nothing is asked and nothing changes.
    ClearSelectedFilesKeywords();
    QVERIFY(dialogs().shown().isEmpty());
  }
};

// QTEST_MAIN starts a full application, which the dialogs these commands show may need.
QTEST_MAIN(FilesKeywordsTest)
#include "tst_fileskeywords.moc"
