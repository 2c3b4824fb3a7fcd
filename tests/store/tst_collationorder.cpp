// The catalogue's indexes follow the order QVOCASE sorts in: the shipped
// catalogue carries the current order's mark, a catalogue whose indexes were
// built in an older order has them rebuilt once when opened, and one that
// cannot be written is opened as it is.
#include "adhoc.h"
#include "catalogue.h"

#include "store/connection.h"
#include "store/dberror.h"
#include "store/jetsql.h"

#include <QFile>
#include <QtTest>
#include <sqlite3.h>

using namespace qvo;

namespace {

QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The order catalogues had before: bytes, with ASCII capitals folded. It puts
// "Zebra" before "École" and "École" apart from "ecole".
int oldOrder(void*, int na, const void* a, int nb, const void* b) {
  const auto* pa = static_cast<const unsigned char*>(a);
  const auto* pb = static_cast<const unsigned char*>(b);
  for (int i = 0; i < na && i < nb; ++i) {
    const int ca = (pa[i] >= 'A' && pa[i] <= 'Z') ? pa[i] + 32 : pa[i];
    const int cb = (pb[i] >= 'A' && pb[i] <= 'Z') ? pb[i] + 32 : pb[i];
    if (ca != cb) return ca - cb;
  }
  return na - nb;
}

// Runs SQL on the file with the old order registered as QVOCASE, as an older
// program would have.
void runInOldOrder(const QString& path, const QString& sql) {
  sqlite3* db = nullptr;
  QCOMPARE(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  sqlite3_create_collation(db, "QVOCASE", SQLITE_UTF8, nullptr, oldOrder);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
  const QString message = QString::fromUtf8(error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
  QVERIFY2(rc == SQLITE_OK, qPrintable(message));
}

QString markOf(Connection& db) {
  return test::scalar(db, QStringLiteral("select version from collation_order where N = 1")).toString();
}

const char* const kNames[] = {"Zebra", "abc", "École", "été", "ecole", "Øresund", "oak", "Ähre", "ahead",
                              "Čapek", "cab", "Zürich", "zulu", "Ångström", "angle", "Ñandú", "nadir"};

QString insertNames() {
  QStringList rows;
  for (const char* n : kNames) rows << QStringLiteral("('%1', 3)").arg(QString::fromUtf8(n));
  return QStringLiteral("insert into categorie(categorie, sl) values %1; "
                        "insert into qvo_data(mots_cles, securite, annee, categorie) select 'subject', 3, 2014, categorie from categorie;")
      .arg(rows.join(u','));
}

}  // namespace

class CollationOrderTest : public QObject {
  Q_OBJECT

 private slots:
  void theShippedCatalogueCarriesTheCurrentOrder() {
    QVERIFY(jet::collationVersion().starts_with("icu-root-secondary "));
    test::TempCatalogue catalogue;
    const QByteArray before = bytesOf(catalogue.file());
    Connection db;
    db.open(catalogueSettings(catalogue.file()));
    QCOMPARE(markOf(db), QString::fromStdString(jet::collationVersion()));
    db.close();
    QCOMPARE(bytesOf(catalogue.file()), before);
  }

  void anOlderOrderIsRebuiltOnce_data() {
    QTest::addColumn<QString>("unmark");
    QTest::newRow("catalogue without the mark") << "drop table collation_order;";
    QTest::newRow("older mark") << "update collation_order set version = 'icu-root-secondary 1';";
    QTest::newRow("mark table without its row") << "delete from collation_order;";
  }
  void anOlderOrderIsRebuiltOnce() {
    QFETCH(QString, unmark);
    test::TempCatalogue catalogue;
    runInOldOrder(catalogue.file(), insertNames() + unmark);

    // Under the new order, the old indexes are out of order.
    {
      sqlite3* raw = nullptr;
      QCOMPARE(sqlite3_open_v2(QFile::encodeName(catalogue.file()).constData(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
      registerJetFunctions(raw);
      sqlite3_stmt* check = nullptr;
      QCOMPARE(sqlite3_prepare_v2(raw, "pragma integrity_check", -1, &check, nullptr), SQLITE_OK);
      QCOMPARE(sqlite3_step(check), SQLITE_ROW);
      const QString first = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)));
      sqlite3_finalize(check);
      sqlite3_close(raw);
      QVERIFY2(first != u"ok", "the old order's indexes should not pass under the new order");
    }

    Connection db;
    db.open(catalogueSettings(catalogue.file()));
    QCOMPARE(test::column(db, QStringLiteral("pragma integrity_check")), QStringList{"ok"});
    QCOMPARE(markOf(db), QString::fromStdString(jet::collationVersion()));
    QStringList expected;
    for (const char* n : kNames) expected << QString::fromUtf8(n);
    std::sort(expected.begin(), expected.end(), [order = std::make_shared<jet::TextOrder>()](const QString& a, const QString& b) {
      return order->compare(a.toStdString(), b.toStdString()) < 0;
    });
    QCOMPARE(test::column(db, QStringLiteral("select categorie from categorie order by categorie")), expected);
    QCOMPARE(expected.mid(0, 4), (QStringList{"abc", "ahead", QString::fromUtf8("Ähre"), "angle"}));
    // Lookups through the rebuilt indexes find every spelling.
    for (const char* n : kNames) {
      const QString upper = QString::fromUtf8(n).toUpper();
      QCOMPARE(test::scalar(db, QStringLiteral("select count(*) from categorie where categorie = :p1"), {upper}).toInt(), 1);
      QCOMPARE(test::scalar(db, QStringLiteral("select count(*) from qvo_data where categorie = :p1"), {upper}).toInt(), 1);
    }
    db.close();

    // Once: opened again, the catalogue is not written.
    const QByteArray rebuilt = bytesOf(catalogue.file());
    db.open(catalogueSettings(catalogue.file()));
    db.close();
    QCOMPARE(bytesOf(catalogue.file()), rebuilt);
  }

  // Two keys the old order kept apart and the new one holds equal (é written
  // in two ways) cannot both stay: the catalogue is refused with the
  // database's message and left as it was.
  void keysThatBecomeOneRefuseTheCatalogue() {
    test::TempCatalogue catalogue;
    runInOldOrder(catalogue.file(),
                  QStringLiteral("insert into categorie(categorie, sl) values ('\u00e9t\u00e9', 3), ('e\u0301te\u0301', 3); "
                                 "delete from collation_order;"));
    const QByteArray before = bytesOf(catalogue.file());
    Connection db;
    try {
      db.open(catalogueSettings(catalogue.file()));
      QFAIL("a catalogue with two equal keys was opened");
    } catch (const DbError& e) {
      QCOMPARE(e.message(), QStringLiteral("UNIQUE constraint failed: categorie.categorie"));
    }
    QVERIFY(!db.isOpen());
    QCOMPARE(bytesOf(catalogue.file()), before);
  }

  // A catalogue opened read-only keeps its indexes and its mark: nothing is
  // written, nothing fails.
  void aCatalogueThatCannotBeWrittenKeepsItsOrder() {
    test::TempCatalogue catalogue;
    runInOldOrder(catalogue.file(), insertNames() + QStringLiteral("update collation_order set version = 'icu-root-secondary 1';"));
    const QByteArray before = bytesOf(catalogue.file());
    sqlite3* raw = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(catalogue.file()).constData(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    registerJetFunctions(raw);
    try {
      reindexInCollationOrder(raw);
    } catch (const DbError& e) {
      sqlite3_close(raw);
      QFAIL(qPrintable(e.message()));
    }
    sqlite3_close(raw);
    QCOMPARE(bytesOf(catalogue.file()), before);
  }
};

QTEST_GUILESS_MAIN(CollationOrderTest)
#include "tst_collationorder.moc"
