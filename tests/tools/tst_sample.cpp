// The sample archives: the demo program folder is consistent with its
// catalogue (folders on the right base, files keywords as the files are,
// relations whole, every subject found by the search) and the same on every
// run; the benchmark catalogues are sound; nothing existing is ever replaced.
#include "catalogue.h"

#include "bigcatalogue.h"
#include "demoarchive.h"
#include "sampleio.h"

#include "store/connection.h"
#include "store/datamodule.h"
#include "store/statement.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QImage>
#include <QSet>
#include <QtTest>
#include <sqlite3.h>

using namespace qvo;

namespace {

// Every row of a query as text, NULL told apart from empty text.
QStringList rows(Connection& db, const QString& sql) {
  // Uses the raw SQLite handle because only it tells NULL from empty text. Columns are joined with
  // the 0x1f unit separator, so a row of 2023 and NULL reads 2023, separator, <null>. A query that
  // fails to prepare throws with SQLite's message.
  sqlite3_stmt* s = nullptr;
  const QByteArray text = sql.toUtf8();
  if (sqlite3_prepare_v2(db.handle(), text.constData(), -1, &s, nullptr) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(db.handle()));
  QStringList out;
  while (sqlite3_step(s) == SQLITE_ROW) {
    QStringList fields;
    for (int c = 0; c < sqlite3_column_count(s); ++c)
      fields << (sqlite3_column_type(s, c) == SQLITE_NULL
                     ? QStringLiteral("<null>")
                     : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c))));
    out << fields.join(u'\x1f');
  }
  sqlite3_finalize(s);
  return out;
}

// The first row, or an empty string when there is none.
QString one(Connection& db, const QString& sql) {
  const QStringList r = rows(db, sql);
  return r.isEmpty() ? QString() : r.first();
}

// A NULL, an empty result or a row of several columns does not parse as a number, so each reads as
// 0.
int number(Connection& db, const QString& sql) { return one(db, sql).toInt(); }

// Files keywords as the organizer builds them, with entries in name order.
void walk(const QString& folder, const QSet<QString>& included, QStringList& lines) {
  // Files come first, then each subfolder as a "Folder : " line followed by its own contents, both
  // in name order. The extension is the text from the last dot, lowercased: Photo.JPG gives .jpg;
  // a name without a dot is looked up as an empty string.
  const QDir dir(folder);
  for (const QString& f : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
    const qsizetype dot = f.lastIndexOf(u'.');
    if (included.contains(dot < 0 ? QString() : f.mid(dot).toLower())) lines << f;
  }
  for (const QString& d : dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
    lines << QStringLiteral("Folder : ") + d;
    walk(dir.filePath(d), included, lines);
  }
}

// Every line ends with CR LF, the last one too; no lines give an empty string, as in a files
// keywords field that was never built.
QString memo(const QStringList& lines) {
  QString s;
  for (const QString& l : lines) s += l + QStringLiteral("\r\n");
  return s;
}

// The tree under a folder: relative path, and for files a digest of the bytes.
QStringList tree(const QString& root) {
  // Sorted, so two trees compare whatever the iteration order. The catalogue file is listed by
  // path only, its bytes left out; any other unreadable file makes the test throw.
  QStringList out;
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo f = it.nextFileInfo();
    QString line = QDir(root).relativeFilePath(f.filePath());
    if (f.isFile() && f.fileName() != u"Quarvo_DB12.quarvo") {
      QFile file(f.filePath());
      if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("unreadable sample file");
      line += u' ' + QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex());
    }
    out << line;
  }
  out.sort();
  return out;
}

// Tables compared row for row between two runs; config is compared apart because it holds each
// run's own paths.
const char* const kTables[] = {"categorie", "organisme", "special_keywords", "volumes", "conteneurs", "lieux",
                               "qvo_data",  "taches",    "extensions",       "wikis"};

}  // namespace

class SampleTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  // Canonical path of the demo folder, set once in initTestCase and used by every test.
  QString root_;
  // One connection to the demo catalogue, shared by the tests.
  Connection db_;

  QString catalogue() const { return root_ + QStringLiteral("/Quarvo_DB12.quarvo"); }

 private slots:
  // The demo archive is written once for all tests. The summary must report the canonical folder,
  // so a temporary folder reached through a link still matches.
  void initTestCase() {
    QVERIFY(dir_.isValid());
    const sample::DemoSummary s = sample::writeDemoArchive(dir_.filePath(QStringLiteral("demo")), test::shippedCatalogue());
    root_ = QFileInfo(dir_.filePath(QStringLiteral("demo"))).canonicalFilePath();
    QCOMPARE(s.folder, root_);
    db_.open(catalogueSettings(catalogue()));
    QCOMPARE(s.subjects, number(db_, QStringLiteral("select count(*) from qvo_data")));
  }

  // integrity_check answers a single ok row when the file is sound; foreign_key_check answers no
  // row when no reference dangles.
  void catalogueIsWhole() {
    QCOMPARE(rows(db_, QStringLiteral("pragma integrity_check")), QStringList{"ok"});
    QCOMPARE(rows(db_, QStringLiteral("pragma foreign_key_check")), QStringList());
  }

  // All three bases lie under the demo root and exist as folders; the volumes are exactly the
  // three years.
  void basesAreSetAndExist() {
    const QString sep(u'\x1f');
    QCOMPARE(one(db_, QStringLiteral("select base_path, archive_path, db_backup_path from config")),
             root_ + "/common" + sep + root_ + "/archive" + sep + root_ + "/backup");
    for (const char* base : {"common", "archive", "backup"}) QVERIFY(QFileInfo(root_ + u'/' + base).isDir());
    QCOMPARE(rows(db_, QStringLiteral("select volume from volumes order by volume")),
             (QStringList{"2022", "2023", "2024"}));
  }

  // Each row gives a query with a single number and the inclusive range it must fall in.
  void countsAreInTheirRanges_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::newRow("subjects") << "select count(*) from qvo_data" << 220 << 400;
    QTest::newRow("paper only") << "select count(*) from qvo_data where volume is null" << 3 << 15;
    QTest::newRow("in the trash") << "select count(*) from qvo_data where supprime = -1" << 3 << 30;
    QTest::newRow("followed") << "select count(*) from qvo_data where suivi = -1" << 10 << 60;
    // A percentage by integer division: 200 free subjects out of 300 give 66.
    QTest::newRow("free") << "select count(*) * 100 / (select count(*) from qvo_data) from qvo_data where securite = 3"
                          << 60 << 90;
    QTest::newRow("family") << "select count(*) from qvo_data where securite = 2" << 10 << 100;
    QTest::newRow("private") << "select count(*) from qvo_data where securite = 1" << 3 << 30;
    QTest::newRow("private lists") << "select (select count(*) from categorie where sl = 1) + "
                                      "(select count(*) from organisme where sl = 1)" << 2 << 20;
    // The smallest number of subjects on any one volume.
    QTest::newRow("per volume") << "select min(n) from (select count(*) as n from qvo_data where volume is not null "
                                   "group by volume)" << 60 << 130;
    QTest::newRow("tasks done") << "select count(*) from taches where terminee = -1" << 5 << 60;
    QTest::newRow("tasks to do") << "select count(*) from taches where terminee = 0" << 5 << 60;
    QTest::newRow("task places") << "select count(distinct lieu) from taches" << 4 << 20;
    QTest::newRow("importances") << "select count(distinct importance) from taches" << 4 << 4;
    QTest::newRow("boxes with folios") << "select count(*) from qvo_data where code_conteneur is not null and folio "
                                          "is not null" << 60 << 300;
    QTest::newRow("DVD ranges") << "select count(*) from qvo_data where num_dvd is not null and end_dvd >= num_dvd"
                                << 60 << 300;
    QTest::newRow("URLs") << "select count(*) from qvo_data where urls <> ''" << 20 << 300;
    QTest::newRow("notes") << "select count(*) from qvo_data where notes <> ''" << 10 << 300;
    QTest::newRow("additional keywords") << "select count(*) from qvo_data where mots_cles_supp <> ''" << 150 << 400;
    QTest::newRow("files keywords") << "select count(*) from qvo_data where detail_contenu <> ''" << 60 << 300;
    // Subjects whose additional keywords hold a special keyword followed by CR LF.
    QTest::newRow("special keywords used") << "select count(*) from qvo_data q join special_keywords k on "
                                              "q.mots_cles_supp like '%' || k.mot_cle || char(13) || char(10) || '%'"
                                           << 10 << 100;
    QTest::newRow("sources") << "select count(distinct source) from qvo_data" << 3 << 3;
  }
  void countsAreInTheirRanges() {
    QFETCH(QString, query);
    QFETCH(int, low);
    QFETCH(int, high);
    const int n = number(db_, query);
    QVERIFY2(n >= low && n <= high, qPrintable(QStringLiteral("%1 not in %2..%3").arg(n).arg(low).arg(high)));
  }

  // What the organizer relies on: tasks to do keep their subject followed, DVD
  // numbers only on archived volumes, and no subject above its lists' levels.
  void rowsKeepTheOrganizersRules_data() {
    // Each query counts the rows that break one rule, so each must give 0.
    QTest::addColumn<QString>("query");
    QTest::newRow("undone task, not followed")
        << "select count(*) from taches t join qvo_data q on q.id = t.id_sujet where t.terminee = 0 and q.suivi <> -1";
    QTest::newRow("task of no subject") << "select count(*) from taches where id_sujet not in (select id from qvo_data)";
    QTest::newRow("DVD on the current volume") << "select count(*) from qvo_data where volume = 2024 and num_dvd is not null";
    QTest::newRow("volume without order") << "select count(*) from qvo_data where (volume is null) <> (num_ordre is null)";
    // Total minus distinct keys counts repeats: keys 2023-1, 2023-1 and 2023-2 give 3 - 2 = 1.
    QTest::newRow("order twice") << "select count(*) - count(distinct volume || '-' || num_ordre) from qvo_data where "
                                    "volume is not null";
    // A subject's securite may not exceed the smallest sl of its category and its two organismes.
    QTest::newRow("above its lists") << "select count(*) from qvo_data q join categorie c on c.categorie = q.categorie "
                                        "join organisme a on a.organisme = q.organisme join organisme b on b.organisme "
                                        "= q.organisme_to where q.securite > min(c.sl, a.sl, b.sl)";
    // Removing every CR LF pair first leaves a line feed only where one stood alone.
    QTest::newRow("lone line feed") << "select count(*) from qvo_data where replace(urls || mots_cles_supp || "
                                       "detail_contenu || notes, char(13) || char(10), '') like '%' || char(10) || '%'";
    QTest::newRow("list without final line end")
        << "select count(*) from qvo_data where (urls <> '' and urls not like '%' || char(13) || char(10)) or "
           "(mots_cles_supp <> '' and mots_cles_supp not like '%' || char(13) || char(10))";
    // Keywords become folder names, so none may hold /, :, ? or *.
    QTest::newRow("keywords not a folder name") << "select count(*) from qvo_data where mots_cles like '%/%' or "
                                                   "mots_cles like '%:%' or mots_cles like '%?%' or mots_cles like '%*%'";
  }
  void rowsKeepTheOrganizersRules() {
    QFETCH(QString, query);
    QCOMPARE(number(db_, query), 0);
  }

  // Runs the organizer's search with every level at 1 and an empty DVD range, once for live
  // subjects and once for the trash. Each pass must return exactly the subjects whose supprime is
  // 0 or -1.
  void everySubjectIsFoundAtTheLowestViewLevel() {
    TDataModule1 data;
    data.Connect(catalogueSettings(catalogue()));
    Statement& s = *data.Recherche;
    // Every parameter first gets the % wildcard, so only those set below differ from matching
    // everything.
    for (int i = 0; i < s.paramCount(); ++i) s.ParamByName(s.paramName(i)) = QStringLiteral("%");
    for (const char* level : {"vsecurite", "vslc", "vslo", "vsloto"}) s.ParamByName(QString::fromUtf8(level)) = 1;
    s.ParamByName(QStringLiteral("vdeep")) = false;
    for (int k = 1; k <= 4; ++k) s.ParamByName(QStringLiteral("vnum_dvd%1").arg(k)) = QString();
    for (bool trash : {false, true}) {
      // The statement is closed before its parameter changes and reopened to run with it.
      s.Close();
      s.ParamByName(QStringLiteral("vsupprime")) = trash;
      s.Open();
      QCOMPARE(s.RecordCount(), number(db_, QStringLiteral("select count(*) from qvo_data where supprime = %1").arg(trash ? -1 : 0)));
    }
  }

  // Folders on the base of their volume, content folders named after the
  // keywords, a "File" subject's file in a folder of its own name, and
  // nothing else under the volumes' folders.
  void subjectFoldersLieOnTheirBase() {
    // Subjects of 2024 lie on the common base, older volumes on the archive base.
    QSet<QString> expected;
    for (const QString& row : rows(db_, QStringLiteral("select volume, format(volume,'0000')||'-'||format(num_ordre,'0#'), "
                                                        "mots_cles, source from qvo_data where volume is not null"))) {
      const QStringList f = row.split(u'\x1f');
      const QString base = f[0] == u"2024" ? QStringLiteral("common") : QStringLiteral("archive");
      const QString subject = QStringLiteral("%1/%2/%3").arg(base, f[0], f[1]);
      const QString content = subject + u'/' + f[2];
      QVERIFY2(QFileInfo(root_ + u'/' + content).isDir(), qPrintable(content));
      if (f[3] == u"File") QVERIFY2(QFileInfo(root_ + u'/' + content + u'/' + f[2]).isFile(), qPrintable(content));
      // A subject folder holds only its content folder.
      QCOMPARE(QDir(root_ + u'/' + subject).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
               QStringList{f[2]});
      expected.insert(subject);
    }
    // Collecting every entry under the three volume folders and comparing the sets catches stray
    // folders as well as missing ones.
    QSet<QString> found;
    for (const QString& volume : {QStringLiteral("archive/2022"), QStringLiteral("archive/2023"), QStringLiteral("common/2024")})
      for (const QString& code : QDir(root_ + u'/' + volume).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        found.insert(volume + u'/' + code);
    QCOMPARE(found, expected);
    // The bases hold nothing but their volume folders.
    QCOMPARE(QDir(root_ + QStringLiteral("/common")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"2024"});
    QCOMPARE(QDir(root_ + QStringLiteral("/archive")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             (QStringList{"2022", "2023"}));
  }

  // Rebuilds each subject's files keywords from disk with walk and memo, using only extensions
  // marked inclure = -1, and compares them with detail_contenu.
  void filesKeywordsAreTheFiles() {
    QSet<QString> included;
    // Lowercased to match walk, which lowercases each file's extension.
    for (const QString& e : rows(db_, QStringLiteral("select extension from extensions where inclure = -1"))) included.insert(e.toLower());
    int built = 0;
    for (const QString& row : rows(db_, QStringLiteral("select volume, format(volume,'0000')||'-'||format(num_ordre,'0#'), "
                                                        "mots_cles, source, detail_contenu from qvo_data where volume "
                                                        "is not null"))) {
      const QStringList f = row.split(u'\x1f');
      const QString base = f[0] == u"2024" ? QStringLiteral("common") : QStringLiteral("archive");
      const QString subject = QStringLiteral("%1/%2/%3/%4").arg(root_, base, f[0], f[1]);
      if (f[3] == u"File") {
        QCOMPARE(f[4], QString());  // the cataloguer lists no file of a file subject
        continue;
      }
      if (f[4].isEmpty()) continue;  // never built, as after "Clear files keywords..."
      QStringList lines;
      // A catalogued folder is listed from inside; an update starts at the subject folder.
      walk(f[3] == u"Folder" ? subject + u'/' + f[2] : subject, included, lines);
      QCOMPARE(f[4], memo(lines));
      ++built;
    }
    // More than 60 rebuilt subjects, so the comparison cannot pass by checking almost nothing.
    QVERIFY(built > 60);
    // Files the organizer does not index lie there too, and stay out.
    QVERIFY(number(db_, QStringLiteral("select count(*) from qvo_data where detail_contenu like '%.ini%' or "
                                       "detail_contenu like '%Thumbs%'")) == 0);
    // desktop.ini files do lie in the tree, so their absence from the keywords above is
    // meaningful.
    QVERIFY(!tree(root_).filter(QStringLiteral("desktop.ini")).isEmpty());
  }

  // Counts folders, other entries and their total size under the archive base, and compares these
  // with the three numbers stored in config.
  void fingerprintMatchesTheArchive() {
    qint64 folders = 0, files = 0, size = 0;
    QDirIterator it(root_ + QStringLiteral("/archive"), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QFileInfo f = it.nextFileInfo();
      if (f.isDir()) {
        ++folders;
      } else {
        // Everything that is not a folder counts as a file.
        ++files;
        size += f.size();
      }
    }
    QCOMPARE(one(db_, QStringLiteral("select archive_folders_count, archive_files_count, archive_size from config")),
             QStringLiteral("%1\x1f%2\x1f%3").arg(folders).arg(files).arg(size));
  }

  // Each PNG must decode to a picture of positive width; each PDF's cross-reference table must
  // point at objects 1 to 5.
  void picturesAndDocumentsOpen() {
    QDirIterator it(root_, {QStringLiteral("*.png"), QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories);
    int pictures = 0, documents = 0;
    while (it.hasNext()) {
      const QString path = it.next();
      QFile f(path);
      QVERIFY(f.open(QIODevice::ReadOnly));
      const QByteArray bytes = f.readAll();
      if (path.endsWith(QStringLiteral(".png"))) {
        QImage image;
        QVERIFY2(image.loadFromData(bytes, "PNG"), qPrintable(path));
        QVERIFY(image.width() > 0);
        ++pictures;
        continue;
      }
      // Every object the cross-reference table names starts where it says.
      const qsizetype xref = bytes.mid(bytes.lastIndexOf("startxref") + 10).trimmed().split('\n').first().toLongLong();
      QVERIFY2(bytes.mid(xref, 4) == "xref", qPrintable(path));
      const QList<QByteArray> entries = bytes.mid(xref).split('\n');
      for (int k = 1; k <= 5; ++k)
        QVERIFY2(bytes.mid(entries[2 + k].left(10).toLongLong()).startsWith(QByteArray::number(k) + " 0 obj"), qPrintable(path));
      ++documents;
    }
    // Lower bounds keep the test from passing on an archive with few such files.
    QVERIFY(pictures > 30);
    QVERIFY(documents > 100);
  }

  // Two runs give the same rows and the same files, wherever they are written.
  void twoRunsGiveTheSameArchive() {
    // A second archive elsewhere must match table by table, match in config once each root reads
    // <root>, and match file for file by digest.
    QTemporaryDir other;
    // Canonical, like root_, because the catalogue stores its bases under the canonical root, as
    // basesAreSetAndExist shows; the replace below then finds them.
    const QString again = QFileInfo(other.path()).canonicalFilePath() + QStringLiteral("/elsewhere");
    sample::writeDemoArchive(again, test::shippedCatalogue());
    Connection second;
    second.open(catalogueSettings(again + QStringLiteral("/Quarvo_DB12.quarvo")));
    for (const char* table : kTables) {
      const QString sql = QStringLiteral("select * from %1 order by rowid").arg(QString::fromUtf8(table));
      QCOMPARE(rows(second, sql), rows(db_, sql));
    }
    const QString config = QStringLiteral("select * from config");
    QCOMPARE(rows(second, config).join(u'\n').replace(again, QStringLiteral("<root>")),
             rows(db_, config).join(u'\n').replace(root_, QStringLiteral("<root>")));
    QCOMPARE(tree(again), tree(root_));
  }

  // A folder that already holds a file must make writeDemoArchive throw SampleError and leave
  // everything as it was, with no new entry beside or inside it.
  void nothingExistingIsReplaced() {
    QTemporaryDir parent;
    const QString taken = parent.filePath(QStringLiteral("taken"));
    QVERIFY(QDir().mkpath(taken));
    QFile keep(taken + QStringLiteral("/keep.txt"));
    QVERIFY(keep.open(QIODevice::WriteOnly));
    keep.write("mine");
    keep.close();
    QVERIFY_THROWS_EXCEPTION(sample::SampleError, sample::writeDemoArchive(taken, test::shippedCatalogue()));
    QCOMPARE(QDir(parent.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"taken"});
    QCOMPARE(QDir(taken).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"keep.txt"});

    // The big catalogue may not overwrite an existing file either; keep.txt must still read mine.
    sample::BigOptions options;
    options.subjects = 10;
    options.out = taken + QStringLiteral("/keep.txt");
    options.shippedCatalogue = test::shippedCatalogue();
    QVERIFY_THROWS_EXCEPTION(sample::SampleError, sample::writeBigCatalogue(options));
    QVERIFY(keep.open(QIODevice::ReadOnly));
    QCOMPARE(keep.readAll(), QByteArray("mine"));
  }

  // Writes 6000 subjects, then checks soundness, counts against the summary, the shape of the
  // files keywords, indexes against the shipped catalogue, and the bases.
  void bigCatalogueIsSound() {
    QTemporaryDir dir;
    sample::BigOptions options;
    options.subjects = 6000;
    options.out = dir.filePath(QStringLiteral("big.quarvo"));
    options.bases = dir.filePath(QStringLiteral("bases"));
    options.shippedCatalogue = test::shippedCatalogue();
    const sample::BigSummary s = sample::writeBigCatalogue(options);
    QCOMPARE(s.subjects, qint64(6000));
    Connection db;
    db.open(catalogueSettings(options.out));
    QCOMPARE(rows(db, QStringLiteral("pragma integrity_check")), QStringList{"ok"});
    QCOMPARE(rows(db, QStringLiteral("pragma foreign_key_check")), QStringList());
    QCOMPARE(number(db, QStringLiteral("select count(*) from qvo_data")), 6000);
    QCOMPARE(number(db, QStringLiteral("select max(volume) from volumes")), s.currentVolume);
    QCOMPARE(number(db, QStringLiteral("select count(*) from volumes")), s.volumes);
    // Files keywords of 0 to 40 lines, and none for a catalogued file.
    QCOMPARE(number(db, QStringLiteral("select max(length(detail_contenu) - length(replace(detail_contenu, char(10), ''))) "
                                       "from qvo_data")), 40);
    QCOMPARE(number(db, QStringLiteral("select count(*) from qvo_data where source = 'File' and detail_contenu <> ''")), 0);
    QVERIFY(number(db, QStringLiteral("select count(*) from qvo_data where detail_contenu = ''")) > 1000);
    QVERIFY(number(db, QStringLiteral("select count(*) from qvo_data where securite = 3")) > 4500);
    // Every index of the shipped catalogue is there again after the bulk write.
    const QString indexes = QStringLiteral("select count(*) from sqlite_master where type = 'index' and tbl_name in "
                                           "('qvo_data', 'taches') and sql is not null");
    // The shipped catalogue's path comes from the build as QVO_SHIPPED_DB_PATH; the bulk write
    // must leave as many indexes on qvo_data and taches as it has.
    Connection shipped;
    shipped.open(catalogueSettings(QStringLiteral(QVO_SHIPPED_DB_PATH)));
    QCOMPARE(number(db, indexes), number(shipped, indexes));
    // At least 8, so the equality cannot hold merely because both sides have none.
    QVERIFY(number(db, indexes) >= 8);
    const QString bases = QFileInfo(options.bases).canonicalFilePath();
    QCOMPARE(one(db, QStringLiteral("select base_path, archive_path from config")),
             bases + QStringLiteral("/common\x1f") + bases + QStringLiteral("/archive"));
    // Only the base folders and the current volume's folder exist; no subject folder is made on
    // disk.
    QCOMPARE(tree(bases), (QStringList{"archive", "backup", "common", "common/2024"}));
  }
};

QTEST_MAIN(SampleTest)
#include "tst_sample.moc"
