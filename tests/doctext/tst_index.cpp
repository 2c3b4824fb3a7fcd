// The document index on real files: what the indexer reads again, keeps and
// drops as folders and the catalogue change; word and prefix matching with
// accents and case aside; snippets; the command line run.
#include "catalogue.h"
#include "documents.h"
#include "subjectrows.h"

#include "doctext/indexer.h"
#include "doctext/textindex.h"
#include "doctext/updatecommand.h"
#include "platform/instancelock.h"
#include "store/connection.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

using namespace qvo;
using namespace qvo::doctext;
using namespace qvo::test;

namespace {

ReadOptions helperOptions() {
  ReadOptions o;
  o.helper = QStringLiteral(QVO_DOCREAD);
  o.extract.ocrSecondsPerPage = 0;  // no scans here
  return o;
}

QList<qint64> sorted(const QSet<qint64>& s) {
  QList<qint64> l(s.begin(), s.end());
  std::sort(l.begin(), l.end());
  return l;
}

}  // namespace

class TestIndex : public QObject {
  Q_OBJECT
  std::unique_ptr<QTemporaryDir> dir_;
  QString base_;

  QString folderOf(qint64 id) const { return base_ + QStringLiteral("S%1").arg(id); }
  QList<SubjectFolder> subjects(std::initializer_list<qint64> ids) const {
    QList<SubjectFolder> out;
    for (qint64 id : ids) out.append({id, folderOf(id), base_});
    return out;
  }
  IndexRun update(TextIndex& index, const QList<SubjectFolder>& list) {
    DocumentIndexer indexer;
    indexer.options = helperOptions();
    return indexer.update(index, list);
  }

 private slots:
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    base_ = dir_->filePath(QStringLiteral("base/"));
    QDir().mkpath(base_);
  }

  void indexPathBesideTheCatalogue() {
    QCOMPARE(indexPathFor(QStringLiteral("/x/y/Quarvo_DB12.quarvo")), QStringLiteral("/x/y/Quarvo_DB12.quarvo-text"));
  }

  void matchExpressions_data() {
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<QString>("expression");
    QTest::newRow("words") << QStringList{"%roof%", "%repair%", "%"} << "\"roof\"* AND \"repair\"*";
    QTest::newRow("quoted") << QStringList{"%\"tax return\"%"} << "\"tax return\"*";
    QTest::newRow("wildcards and quotes only") << QStringList{"%_%", "%\"%", "%"} << QString();
    QTest::newRow("FTS syntax stays text") << QStringList{"%NEAR(a*%", "%-b:c%"} << "\"NEAR(a\"* AND \"-b:c\"*";
  }
  void matchExpressions() {
    QFETCH(QStringList, keywords);
    QFETCH(QString, expression);
    QCOMPARE(matchExpression(keywords), expression);
  }

  // The tokenizer matches words and prefixes with accents and case aside,
  // in both directions and in both Unicode forms.
  void accentsAndCaseAside_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<bool>("found");
    const QString nfd = QStringLiteral("Impôts").normalized(QString::NormalizationForm_D);
    QTest::newRow("plain finds accented") << "Impôts fonciers" << "impots" << true;
    QTest::newRow("accented finds plain") << "impots fonciers" << "Impôts" << true;
    QTest::newRow("upper finds accented upper") << "ÉCOLE primaire" << "ECOLE" << true;
    QTest::newRow("lower finds upper") << "ÉCOLE primaire" << "école" << true;
    QTest::newRow("NFD text") << nfd << "impots" << true;
    QTest::newRow("NFD keyword") << "Impôts" << nfd << true;
    QTest::newRow("prefix") << "crèche municipale" << "crec" << true;
    QTest::newRow("inside a word is no match") << "la toiture" << "oitu" << false;
    QTest::newRow("other word") << "café" << "cafard" << false;
  }
  void accentsAndCaseAside() {
    QFETCH(QString, text);
    QFETCH(QString, keyword);
    QFETCH(bool, found);
    TextIndex index;
    QVERIFY2(index.open(dir_->filePath(QStringLiteral("i.quarvo-text"))), qPrintable(index.errorText()));
    QVERIFY(index.put({7, QStringLiteral("a.txt"), 1, 1, 1}, text));
    const auto hits = index.subjectsMatching({u'%' + keyword + u'%'});
    QVERIFY(hits.has_value());
    QCOMPARE(hits->contains(7), found);
  }

  void everyKeywordInSomeDocumentOfTheSubject() {
    TextIndex index;
    QVERIFY(index.open(dir_->filePath(QStringLiteral("i.quarvo-text"))));
    QVERIFY(index.put({1, QStringLiteral("a.txt"), 1, 1, 1}, QStringLiteral("the roof")));
    QVERIFY(index.put({1, QStringLiteral("b/c.txt"), 1, 1, 1}, QStringLiteral("repair quote")));
    QVERIFY(index.put({2, QStringLiteral("a.txt"), 1, 1, 1}, QStringLiteral("roof only")));
    QVERIFY(index.put({3, QStringLiteral("a.txt"), 1, 1, 1}, QString()));  // read, no text
    QCOMPARE(sorted(*index.subjectsMatching({QStringLiteral("%roof%"), QStringLiteral("%repair%")})), QList<qint64>{1});
    QCOMPARE(sorted(*index.subjectsMatching({QStringLiteral("%roof%"), QStringLiteral("%")})), (QList<qint64>{1, 2}));
    QVERIFY(!index.subjectsMatching({QStringLiteral("%"), QStringLiteral("%")}).has_value());
    QCOMPARE(sorted(index.subjects()), (QList<qint64>{1, 2, 3}));
    // Snippets: the words in bold, the rest escaped.
    QVERIFY(index.put({2, QStringLiteral("x.html"), 1, 1, 1}, QStringLiteral("<b>fake</b> & the ROOF is fine")));
    const QList<DocumentMatch> m = index.documentsMatching(2, {QStringLiteral("%roof%"), QStringLiteral("%repair%")});
    QCOMPARE(m.size(), 2);
    QCOMPARE(m[0].path, QStringLiteral("a.txt"));
    QCOMPARE(m[0].snippetHtml, QStringLiteral("<b>roof</b> only"));
    QCOMPARE(m[1].snippetHtml, QStringLiteral("&lt;b&gt;fake&lt;/b&gt; &amp; the <b>ROOF</b> is fine"));
    // A subject copied back to a new id gets rows of its own, with the same
    // bookkeeping, so its files are not read again; either one can go alone.
    QVERIFY(index.copySubject(1, 9));
    QCOMPARE(sorted(*index.subjectsMatching({QStringLiteral("%repair%")})), (QList<qint64>{1, 9}));
    const auto byPath = [](QList<FileRecord> files, qint64 asSubject) {
      for (FileRecord& f : files) f.subjectId = asSubject;
      std::sort(files.begin(), files.end(), [](const FileRecord& a, const FileRecord& b) { return a.path < b.path; });
      return files;
    };
    QCOMPARE(byPath(index.files(9), 1), byPath(index.files(1), 1));
    QVERIFY(index.removeSubject(1));
    QCOMPARE(sorted(*index.subjectsMatching({QStringLiteral("%repair%")})), QList<qint64>{9});
    QCOMPARE(index.files(9).size(), 2);
  }

  // Only new and changed files are read again; gone files, gone subjects and
  // subjects whose folder went drop out; a subject on an absent disk stays.
  void updatesFollowTheFolders() {
    writeTextPdf(folderOf(1) + QStringLiteral("/letter.pdf"), {QStringLiteral("Réparation de la toiture")});
    writeDocx(folderOf(1) + QStringLiteral("/sub/quote.docx"), {QStringLiteral("Devis accepté")});
    writeFile(folderOf(1) + QStringLiteral("/program.exe"), "roof");
    writeFile(folderOf(2) + QStringLiteral("/note.txt"), "impôts 2014");
    writeFile(folderOf(2) + QStringLiteral("/bad.pdf"), "damaged");
    QFile::link(folderOf(2) + QStringLiteral("/note.txt"), folderOf(1) + QStringLiteral("/link.txt"));
    TextIndex index;
    QVERIFY(index.open(dir_->filePath(QStringLiteral("i.quarvo-text"))));
    IndexRun run = update(index, subjects({1, 2}));
    QVERIFY2(run.ok, qPrintable(run.error));
    QCOMPARE(run.read, 3);
    QCOMPARE(run.skipped, 1);
    QCOMPARE(sorted(*index.subjectsMatching({QStringLiteral("%toiture%")})), QList<qint64>{1});
    QCOMPARE(sorted(*index.subjectsMatching({QStringLiteral("%accepte%")})), QList<qint64>{1});
    QCOMPARE(sorted(*index.subjectsMatching({QStringLiteral("%IMPOTS%")})), QList<qint64>{2});
    QCOMPARE(index.files(1).size(), 2);  // neither the program nor the link
    QCOMPARE(index.files(2).size(), 2);  // the damaged file is remembered

    // Nothing changed: nothing read.
    run = update(index, subjects({1, 2}));
    QCOMPARE(run.read + run.skipped, 0);

    // A changed file is read again, a deleted one drops out.
    QTest::qWait(20);
    writeFile(folderOf(2) + QStringLiteral("/note.txt"), "taxe foncière");
    QFile::remove(folderOf(1) + QStringLiteral("/sub/quote.docx"));
    run = update(index, subjects({1, 2}));
    QCOMPARE(run.read, 1);
    QCOMPARE(run.dropped, 1);
    QVERIFY(index.subjectsMatching({QStringLiteral("%impots%")})->isEmpty());
    QCOMPARE(sorted(*index.subjectsMatching({QStringLiteral("%fonciere%")})), QList<qint64>{2});
    QVERIFY(index.subjectsMatching({QStringLiteral("%accepte%")})->isEmpty());

    // A subject on a disk that is not there keeps its rows; one whose folder
    // is gone from a present base, or that left the catalogue, loses them.
    QList<SubjectFolder> absent = subjects({2});
    absent.append({1, QStringLiteral("/nonexistent-disk/1/S1"), QStringLiteral("/nonexistent-disk/")});
    run = update(index, absent);
    QCOMPARE(sorted(*index.subjectsMatching({QStringLiteral("%toiture%")})), QList<qint64>{1});
    QVERIFY(QDir(folderOf(2)).removeRecursively());
    run = update(index, subjects({2}));
    QVERIFY(run.ok);
    QVERIFY(index.subjects().isEmpty());
  }

  void cancelKeepsWhatWasRead() {
    for (int i = 0; i < 4; ++i) writeFile(folderOf(1) + QStringLiteral("/n%1.txt").arg(i), "roof");
    TextIndex index;
    QVERIFY(index.open(dir_->filePath(QStringLiteral("i.quarvo-text"))));
    DocumentIndexer indexer;
    indexer.options = helperOptions();
    int seen = 0;
    indexer.progress = [&](int done, int) { seen = done; };
    // Asked before each document: stops once the second has been read.
    indexer.cancelled = [&] { return seen >= 1; };
    const IndexRun run = indexer.update(index, subjects({1}));
    QVERIFY(run.ok);
    QVERIFY(run.cancelled);
    QCOMPARE(index.files(1).size(), 2);
    // The next run reads the rest.
    QCOMPARE(update(index, subjects({1})).read, 2);
  }

  void unusableIndexFile() {
    const QString path = dir_->filePath(QStringLiteral("junk.quarvo-text"));
    writeFile(path, QByteArray(4096, 'x'));
    TextIndex index;
    QVERIFY(!index.open(path));
    QVERIFY(!index.errorText().isEmpty());
    QVERIFY(!index.open(dir_->filePath(QStringLiteral("missing")), true));
    QVERIFY(!QFile::exists(dir_->filePath(QStringLiteral("missing"))));
  }

  // The command line run against a real catalogue: subjects' folders from
  // its bases and volumes, the index beside it, refused while the organizer
  // runs.
  void commandLineRun() {
    TempCatalogue catalogue;
    const QString common = catalogue.makeFolder(QStringLiteral("common"));
    {
      Connection db;
      db.open(catalogueSettings(catalogue.file()));
      insertReferenceRows(db);
      test::execute(db, QStringLiteral("update config set base_path = :p1, archive_path = :p2 where N = 1"),
                    {common, catalogue.folder() + QStringLiteral("/absent-archive")});
      test::execute(db, QStringLiteral("insert into volumes(volume) values (1002), (1003)"));
      insertSubject(db, {{QStringLiteral("volume"), 1003}, {QStringLiteral("num_ordre"), 4}});
      insertSubject(db, {{QStringLiteral("volume"), 1002}, {QStringLiteral("num_ordre"), 1}});
    }
    writeTextPdf(common + QStringLiteral("/1003/1003-04/roof.pdf"), {QStringLiteral("Roof repair")});
    const ReadOptions o = helperOptions();
    {
      InstanceLock organizer(QStringLiteral("Quarvo"));
      QVERIFY(organizer.acquire());
      QCOMPARE(updateDocumentIndex(catalogue.file(), &o), 2);
    }
    QCOMPARE(updateDocumentIndex(catalogue.file(), &o), 0);
    TextIndex index;
    QVERIFY(index.open(indexPathFor(catalogue.file()), true));
    QCOMPARE(index.subjectsMatching({QStringLiteral("%repair%")})->size(), 1);
    // The stock sqlite3 program reads it as the README shows.
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(indexPathFor(catalogue.file())).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
             SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db, "select subject_id, path from document_text where document_text match 'roof'", -1, &s,
                                nullptr),
             SQLITE_OK);
    QCOMPARE(sqlite3_step(s), SQLITE_ROW);
    QCOMPARE(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 1))), QStringLiteral("roof.pdf"));
    sqlite3_finalize(s);
    sqlite3_close(db);
    // A catalogue that cannot be read is a failure with its reason.
    QCOMPARE(updateDocumentIndex(catalogue.folder() + QStringLiteral("/none.quarvo"), &o), 1);
  }
};

QTEST_MAIN(TestIndex)
#include "tst_index.moc"
