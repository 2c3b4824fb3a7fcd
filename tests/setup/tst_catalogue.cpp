// The catalogue work of the setup: telling catalogues from other files, the
// online copy, the upgrade of a 1.1.0.4 catalogue to the shipped schema, and
// a new installation's configuration.
#include "setupfixture.h"

#include "../store/adhoc.h"
#include "catalogue.h"
#include "setup/catalogueupgrade.h"
#include "setup/setuputils.h"
#include "store/connection.h"
#include "store/dberror.h"

#include <QtTest>
#include <sqlite3.h>

using namespace qvo::setup;
using qvo::test::adhoc;
using qvo::test::scalar;

namespace {

// Yields an empty array when the file cannot be opened, so a missing file compares equal before
// and after.
QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every row of a query as one text per row.
QStringList rowsOf(qvo::Connection& c, const QString& sql) {
  auto s = adhoc(c, sql);
  s->Open();
  QStringList out;
  for (int r = 0; r < s->RecordCount(); ++r) {
    QStringList fields;
    for (int f = 0; f < s->FieldCount(); ++f) {
      const QVariant v = s->rows().value(r, f);
      // A null field is written as "NULL" so it can be told apart from an empty text. The fields
      // are then joined by '|'.
      fields << (v.isNull() ? QStringLiteral("NULL") : v.toString());
    }
    out << fields.join(u'|');
  }
  return out;
}

// The whole schema, ordered by type and name. Comparing it before and after reveals any object
// added, dropped or changed.
QStringList schemaOf(qvo::Connection& c) {
  return rowsOf(c, QStringLiteral("select type, name, sql from sqlite_master order by type, name"));
}

}  // namespace

class TestCatalogue : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void onlyCataloguesPass_data();
  void onlyCataloguesPass();
  void onlineCopyTakesWhatIsCommitted();
  void copyNeverReplacesNorCreatesFromNothing();
  void oldCatalogueKeepsEveryRow();
  void oldCatalogueGetsTheRelationAndTheRules();
  void upToDateCatalogueIsLeftAlone();
  void whatCannotBeCarriedStopsTheUpgrade_data();
  void whatCannotBeCarriedStopsTheUpgrade();
  void newInstallationConfiguration();
  void configurationWithoutItsRowFails();

 private:
  QString oldCopy();
  std::unique_ptr<QTemporaryDir> dir_;
};

// Each test gets a new folder, so oldCopy builds a new catalogue in each one.
void TestCatalogue::init() { dir_ = std::make_unique<QTemporaryDir>(); }

QString TestCatalogue::oldCopy() {
  const QString path = dir_->filePath(QStringLiteral("Quarvo_DB11.quarvo"));
  if (!QFileInfo::exists(path)) qvo::test::makeOldCatalogue(path);
  return path;
}

void TestCatalogue::onlyCataloguesPass_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("fault");
  // kind says how the file is made. Names that are not keywords are files in the test data folder.
  // fault is the expected start of catalogueFault's answer, and it is empty when the file passes.
  QTest::newRow("1.1.0.4 catalogue") << "old" << "";
  QTest::newRow("shipped catalogue") << "shipped" << "";
  QTest::newRow("missing") << "missing" << "the file cannot be read";
  QTest::newRow("text") << "text_not_a_database.quarvo" << "the file is not a SQLite database";
  QTest::newRow("empty") << "empty_file.quarvo" << "the file is not a SQLite database";
  QTest::newRow("Jet") << "jet_catalogue_1.1.0.4.quarvo" << "the file is an Access database, which this version cannot read";
  QTest::newRow("other SQLite") << "foreign" << "the database is not a Quarvo catalogue";
  QTest::newRow("no configuration row") << "noconfig" << "the catalogue has no configuration row";
  QTest::newRow("damaged") << "damaged" << "the database is damaged";
}

void TestCatalogue::onlyCataloguesPass() {
  QFETCH(QString, kind);
  QFETCH(QString, fault);
  QString path = dir_->filePath(QStringLiteral("Quarvo_DB11.quarvo"));
  if (kind == u"old" || kind == u"noconfig" || kind == u"damaged") {
    oldCopy();
    if (kind == u"noconfig") {
      qvo::Connection c;
      c.open(BuildConnectionString(path));
      // Leaves the tables intact but removes the one configuration row.
      c.execute(QStringLiteral("delete from config"));
    }
    if (kind == u"damaged") {
      // Ruin the pages of a table's index past the header.
      QFile f(path);
      QVERIFY(f.open(QIODevice::ReadWrite));
      // Counting the file in 4096-byte blocks, it writes 64 bytes of 0x7f at offset 8 of every
      // block from the third on, leaving the first two blocks alone. For example, the third block
      // is hit at bytes 8200 to 8263.
      const qint64 pages = f.size() / 4096;
      for (qint64 p = 2; p < pages; ++p) {
        f.seek(p * 4096 + 8);
        f.write(QByteArray(64, '\x7f'));
      }
    }
  } else if (kind == u"shipped") {
    path = qvo::test::shippedCatalogue();
  } else if (kind == u"foreign") {
    qvo::Connection c;
    // A sound SQLite file holding only an unrelated table.
    c.create(path);
    c.execute(QStringLiteral("create table notes (t text); insert into notes values ('x');"));
  } else if (kind != u"missing") {
    path = QStringLiteral(QVO_TEST_DATA "/") + kind;
  }
  const QByteArray before = bytesOf(path);
  const QString found = catalogueFault(path);
  // Only the start is compared, so the message may carry more detail after the fault.
  QVERIFY2(fault.isEmpty() ? found.isEmpty() : found.startsWith(fault), qPrintable(found));
  // Looked at, never changed, nothing made beside it.
  QCOMPARE(bytesOf(path), before);
  QVERIFY(!QFileInfo::exists(path + QStringLiteral("-journal")));
  // Checking a missing path must not create it.
  QCOMPARE(QFileInfo::exists(path), kind != u"missing");
}

void TestCatalogue::onlineCopyTakesWhatIsCommitted() {
  const QString old = oldCopy();
  // The organizer is writing: a transaction of its own is open.
  qvo::Connection writer;
  writer.open(BuildConnectionString(old));
  // The insert stays uncommitted until after the copy is taken.
  writer.execute(QStringLiteral("BEGIN; insert into lieux values ('GARAGE');"));
  const QString copy = dir_->filePath(QStringLiteral("copy.quarvo"));
  copyCatalogue(old, copy);
  writer.execute(QStringLiteral("COMMIT;"));
  qvo::Connection c;
  c.open(BuildConnectionString(copy));
  // GARAGE was not committed when the copy was made, so only the two committed places are in it.
  // The copy is whole, with all four subjects.
  QCOMPARE(rowsOf(c, QStringLiteral("select lieu from lieux order by lieu")), (QStringList{"HOME", "OFFICE"}));
  QCOMPARE(rowsOf(c, QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
  QCOMPARE(scalar(c, QStringLiteral("select count(*) from qvo_data")).toInt(), 4);
}

void TestCatalogue::copyNeverReplacesNorCreatesFromNothing() {
  const QString old = oldCopy();
  const QString target = dir_->filePath(QStringLiteral("target.quarvo"));
  QFile f(target);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write("mine");
  f.close();
  // An existing target makes the copy throw, and the target keeps its bytes.
  QVERIFY_THROWS_EXCEPTION(qvo::DbError, copyCatalogue(old, target));
  QCOMPARE(bytesOf(target), QByteArray("mine"));
  const QString missing = dir_->filePath(QStringLiteral("missing.quarvo"));
  // A missing source throws as well, and neither the source nor the destination is created.
  QVERIFY_THROWS_EXCEPTION(qvo::DbError, copyCatalogue(missing, dir_->filePath(QStringLiteral("new.quarvo"))));
  QVERIFY(!QFileInfo::exists(missing));
  QVERIFY(!QFileInfo::exists(dir_->filePath(QStringLiteral("new.quarvo"))));
}

void TestCatalogue::oldCatalogueKeepsEveryRow() {
  qvo::Connection c;
  c.open(BuildConnectionString(oldCopy()));
  // The columns carried over as they are. The yes/no columns are checked separately below because
  // their values change.
  const QString plain = QStringLiteral(
      "select id, volume, num_ordre, categorie, organisme, organisme_to, mots_cles, securite, annee, code_conteneur, "
      "folio, source, urls, secret_data, notes, insert_date from qvo_data order by id");
  const QStringList subjects = rowsOf(c, plain);
  const QStringList config = rowsOf(c, QStringLiteral("select * from config"));
  const QStringList volumes = rowsOf(c, QStringLiteral("select * from volumes order by volume"));
  const QStringList tasks = rowsOf(c, QStringLiteral("select tache, id_sujet, importance, lieu, objets_requis from taches order by rowid"));
  // Each list table's key, with its sl column appended where the table has one, in one query.
  const QStringList lists = rowsOf(c, QStringLiteral("select categorie || sl from categorie union all select organisme || sl from organisme "
                                                     "union all select code_conteneur from conteneurs union all select lieu from lieux "
                                                     "union all select mot_cle from special_keywords"));
  // The upgrade returns a description of each change it made.
  const QStringList changes = upgradeCatalogue(c, qvo::test::shippedCatalogue());
  QVERIFY(changes.contains(QStringLiteral("table wikis added")));
  QVERIFY(changes.contains(QStringLiteral("table wiki_sequence added")));
  QVERIFY(changes.contains(QStringLiteral("table qvo_data brought to this version")));
  QVERIFY(changes.contains(QStringLiteral("trigger wikis_counter made")));
  QCOMPARE(rowsOf(c, plain), subjects);
  QCOMPARE(rowsOf(c, QStringLiteral("select * from config")), config);
  QCOMPARE(rowsOf(c, QStringLiteral("select * from volumes order by volume")), volumes);
  QCOMPARE(rowsOf(c, QStringLiteral("select tache, id_sujet, importance, lieu, objets_requis from taches order by rowid")), tasks);
  QCOMPARE(rowsOf(c, QStringLiteral("select categorie || sl from categorie union all select organisme || sl from organisme "
                                    "union all select code_conteneur from conteneurs union all select lieu from lieux "
                                    "union all select mot_cle from special_keywords")),
           lists);
  // The password in the legacy cipher stays as it was, for the organizer to read.
  QCOMPARE(scalar(c, QStringLiteral("select qvo_password from config")).toString(), QStringLiteral("Â£§ºÅ¤¡Ý"));
  // Yes/no values become -1 or 0: NULL is false, 1 is true.
  QCOMPARE(rowsOf(c, QStringLiteral("select id, suivi, supprime from qvo_data order by id")),
           (QStringList{"1|-1|0", "2|0|0", "3|-1|0", "5|0|-1"}));
  // Tasks and extensions get the same yes/no conversion as subjects.
  QCOMPARE(rowsOf(c, QStringLiteral("select terminee from taches order by rowid")), (QStringList{"0", "0", "-1"}));
  QCOMPARE(rowsOf(c, QStringLiteral("select extension, inclure from extensions order by extension")),
           (QStringList{".pdf|-1", ".tmp|0", ".txt|-1"}));
  // The new column is NULL for all four old subjects.
  QCOMPARE(rowsOf(c, QStringLiteral("select wiki_name from qvo_data")), (QStringList{"NULL", "NULL", "NULL", "NULL"}));
  // A deleted subject's number is not given again.
  qvo::test::exec(c, QStringLiteral("insert into qvo_data (mots_cles, securite, annee) values ('NEW', 3, 2016)"));
  // With subjects 1, 2, 3 and 5 left, the new subject gets 7, not 6: numbering continues past
  // numbers the old catalogue had already used.
  QCOMPARE(scalar(c, QStringLiteral("select max(id) from qvo_data")).toInt(), 7);
}

void TestCatalogue::oldCatalogueGetsTheRelationAndTheRules() {
  qvo::Connection c;
  c.open(BuildConnectionString(oldCopy()));
  upgradeCatalogue(c, qvo::test::shippedCatalogue());
  // The schema is the shipped one, object for object.
  qvo::Connection shipped;
  qvo::ConnectionSettings s = BuildConnectionString(qvo::test::shippedCatalogue());
  s.readOnly = true;
  shipped.open(s);
  // For each object that has SQL, takes its type, its name and its SQL from the first '(' on, with
  // whitespace removed and case folded. The comparison thus ignores how the CREATE head and the
  // layout are written. Objects without SQL are excluded.
  const auto bodies = [](qvo::Connection& db) {
    QStringList out;
    for (const QString& row : rowsOf(db, QStringLiteral("select type || ' ' || name || ' ' || substr(sql, instr(sql, '(')) "
                                                        "from sqlite_master where sql is not null order by type, name")))
      out << QString(row).remove(QRegularExpression(QStringLiteral("\\s+"))).toCaseFolded();
    return out;
  };
  QCOMPARE(bodies(c), bodies(shipped));
  // No row breaks a relation, and the file passes SQLite's integrity check.
  QCOMPARE(rowsOf(c, QStringLiteral("PRAGMA foreign_key_check")), QStringList{});
  QCOMPARE(rowsOf(c, QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});

  // The relation to the wikis is in force: a link needs its wiki, a renamed
  // wiki carries its links, a deleted one clears them.
  qvo::test::exec(c, QStringLiteral("insert into wikis (wiki_name, created_on, image_id) values ('Family', '2016-01-01', 0)"));
  // The first wiki gets number 1.
  QCOMPARE(scalar(c, QStringLiteral("select wiki_id from wikis")).toInt(), 1);
  qvo::test::exec(c, QStringLiteral("update qvo_data set wiki_name = 'Family' where id in (1, 2)"));
  // A link to a wiki that does not exist is refused.
  QVERIFY_THROWS_EXCEPTION(qvo::DbError, qvo::test::exec(c, QStringLiteral("update qvo_data set wiki_name = 'Nobody' where id = 3")));
  qvo::test::exec(c, QStringLiteral("update wikis set wiki_name = 'Home' where wiki_name = 'Family'"));
  // Renaming the wiki renames the links of both subjects.
  QCOMPARE(rowsOf(c, QStringLiteral("select wiki_name from qvo_data where id in (1, 2)")), (QStringList{"Home", "Home"}));
  qvo::test::exec(c, QStringLiteral("delete from wikis"));
  // count(wiki_name) counts only non-null values, so 0 means deleting the wiki set every link back
  // to NULL.
  QCOMPARE(scalar(c, QStringLiteral("select count(wiki_name) from qvo_data")).toInt(), 0);
  // The rules of this version hold for the old rows too.
  QVERIFY_THROWS_EXCEPTION(qvo::DbError, qvo::test::exec(c, QStringLiteral("update qvo_data set suivi = 1 where id = 1")));
  // Deleting this category is refused after the upgrade.
  QVERIFY_THROWS_EXCEPTION(qvo::DbError, qvo::test::exec(c, QStringLiteral("delete from categorie where categorie = 'TAXES'")));
  // Once brought up to date, a catalogue is left alone.
  QCOMPARE(upgradeCatalogue(c, qvo::test::shippedCatalogue()), QStringList{});
}

void TestCatalogue::upToDateCatalogueIsLeftAlone() {
  qvo::test::TempCatalogue fresh;
  qvo::Connection c;
  c.open(BuildConnectionString(fresh.file()));
  const QStringList schema = schemaOf(c);
  // A catalogue opened straight from TempCatalogue gets no change from the upgrade, and its schema
  // stays as it was.
  QCOMPARE(upgradeCatalogue(c, qvo::test::shippedCatalogue()), QStringList{});
  QCOMPARE(schemaOf(c), schema);
}

void TestCatalogue::whatCannotBeCarriedStopsTheUpgrade_data() {
  QTest::addColumn<QString>("sql");
  QTest::addColumn<QString>("shippedSql");
  QTest::addColumn<QString>("message");
  // The old catalogue's place list no longer tells places apart by case.
  const QString lieuxWithoutCase =
      QStringLiteral("PRAGMA foreign_keys = OFF; PRAGMA writable_schema = ON; "
                     "update sqlite_master set sql = replace(sql, 'lieu TEXT COLLATE QVOCASE NOT NULL', 'lieu TEXT NOT NULL') "
                     "where name = 'lieux'; PRAGMA writable_schema = OFF;");
  // Each row gives SQL run on the old catalogue and optional SQL run on a copy of the shipped one.
  // message is text that the DbError must contain.
  QTest::newRow("unknown column") << "alter table qvo_data add column colour text" << QString()
                                  << "the column colour of the table qvo_data is not known to this version";
  // With foreign keys off, a task naming the missing place GARAGE goes in as the table's fourth
  // row.
  QTest::newRow("broken relation") << "PRAGMA foreign_keys = OFF; insert into taches values ('Clean', 1, 'D', 'GARAGE', NULL, 0)"
                                   << QString() << "row 4 of the table taches refers to a missing row of the table lieux";
  // Once the old table's key compares with case, 'home' (added below) sits beside an existing
  // place that the shipped key takes for the same one. Copying both fails on the unique key. In
  // the next row the shipped key ignores the conflict, so only the count of three rows reveals the
  // loss.
  QTest::newRow("key that differs only by case") << lieuxWithoutCase << QString() << "UNIQUE constraint failed";
  // A shipped key that drops a duplicate without a word: only the count of
  // rows tells that one was lost.
  QTest::newRow("key that differs only by case, dropped quietly")
      << lieuxWithoutCase
      << "PRAGMA writable_schema = ON; "
         "update sqlite_master set sql = replace(sql, 'PRIMARY KEY', 'PRIMARY KEY ON CONFLICT IGNORE') "
         "where name = 'lieux'; PRAGMA writable_schema = OFF;"
      << "the table lieux would not keep its 3 rows";
}

void TestCatalogue::whatCannotBeCarriedStopsTheUpgrade() {
  QFETCH(QString, sql);
  QFETCH(QString, shippedSql);
  QFETCH(QString, message);
  const QString path = oldCopy();
  {
    // Scoped so this connection closes before the file is opened again below.
    qvo::Connection c;
    c.open(BuildConnectionString(path));
    c.execute(sql);
  }
  // Only the two case rows rewrite lieux, and only they need the second place.
  if (sql.contains(u"'lieu TEXT NOT NULL'")) {
    // Two places an old catalogue held apart, that this version takes for one.
    qvo::Connection c;
    c.open(BuildConnectionString(path));
    c.execute(QStringLiteral("insert into lieux values ('home')"));
  }
  QString shipped = qvo::test::shippedCatalogue();
  if (!shippedSql.isEmpty()) {
    // A writable copy of the shipped catalogue, changed by shippedSql. The installed one is left
    // as it is.
    shipped = dir_->filePath(QStringLiteral("shipped.quarvo"));
    QVERIFY(QFile::copy(qvo::test::shippedCatalogue(), shipped));
    QVERIFY(QFile::setPermissions(shipped, QFile::ReadOwner | QFile::WriteOwner));
    qvo::Connection c;
    c.open(BuildConnectionString(shipped));
    c.execute(shippedSql);
  }
  qvo::Connection c;
  c.open(BuildConnectionString(path));
  // Everything the failed upgrade must leave untouched is recorded first.
  const QStringList schema = schemaOf(c);
  const QStringList tasks = rowsOf(c, QStringLiteral("select * from taches"));
  const QStringList places = rowsOf(c, QStringLiteral("select lieu from lieux order by rowid"));
  try {
    upgradeCatalogue(c, shipped);
    // Reached only if the upgrade did not throw.
    QFAIL("the upgrade went through");
  } catch (const qvo::DbError& e) {
    QVERIFY2(e.message().contains(message), qPrintable(e.message()));
  }
  // Nothing of it stays, and the relations are enforced again.
  QCOMPARE(schemaOf(c), schema);
  QCOMPARE(rowsOf(c, QStringLiteral("select * from taches")), tasks);
  QCOMPARE(rowsOf(c, QStringLiteral("select lieu from lieux order by rowid")), places);
  // Foreign keys must be on again after the failure, including in the rows that turned them off
  // before the upgrade.
  QCOMPARE(scalar(c, QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
  // The shipped catalogue must not stay attached to the connection under the name shipped.
  QVERIFY(!rowsOf(c, QStringLiteral("select name from pragma_database_list")).contains(QStringLiteral("shipped")));
}

void TestCatalogue::newInstallationConfiguration() {
  qvo::test::TempCatalogue fresh;
  qvo::Connection c;
  c.open(BuildConnectionString(fresh.file()));
  // Writes the three paths into the configuration row and the first volume into volumes.
  updateConfiguration(c, QStringLiteral("/media/me/RWP/MyCBD/"), QStringLiteral("/media/me/ROP/MyABD/"),
                      QStringLiteral("/media/me/RWP/MyDBBD/"), QStringLiteral("2015"));
  QCOMPARE(rowsOf(c, QStringLiteral("select base_path, archive_path, db_backup_path from config")),
           QStringList{"/media/me/RWP/MyCBD/|/media/me/ROP/MyABD/|/media/me/RWP/MyDBBD/"});
  // The volume is given as text but must be stored as an integer.
  QCOMPARE(rowsOf(c, QStringLiteral("select volume, typeof(volume) from volumes")), QStringList{"2015|integer"});
  // A second write fails whole: the paths stay the first ones.
  QVERIFY_THROWS_EXCEPTION(qvo::DbError, updateConfiguration(c, QStringLiteral("/x/"), QStringLiteral("/y/"),
                                                             QStringLiteral("/z/"), QStringLiteral("2015")));
  // The first configuration is kept.
  QCOMPARE(rowsOf(c, QStringLiteral("select base_path from config")), QStringList{"/media/me/RWP/MyCBD/"});
}

void TestCatalogue::configurationWithoutItsRowFails() {
  qvo::test::TempCatalogue fresh;
  // The fresh catalogue loses its configuration row before it is opened here.
  fresh.execute(QStringLiteral("delete from config"));
  qvo::Connection c;
  c.open(BuildConnectionString(fresh.file()));
  try {
    updateConfiguration(c, QStringLiteral("/a/"), QStringLiteral("/b/"), QStringLiteral("/c/"), QStringLiteral("2015"));
    QFAIL("no row, yet written");
  } catch (const qvo::DbError& e) {
    // The exact message is required, not just its start.
    QCOMPARE(e.message(), QStringLiteral("The configuration row of the new database was not found"));
  }
  // No volume was written either.
  QCOMPARE(scalar(c, QStringLiteral("select count(*) from volumes")).toInt(), 0);
}

QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
