// Opening the catalogue file: what it refuses, and that a refused file is left
// exactly as it was.
#include "adhoc.h"
#include "catalogue.h"

#include "store/connection.h"
#include "store/dberror.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace qvo;

namespace {

QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(f.write(bytes), bytes.size());
}

}  // namespace

class ConnectionTest : public QObject {
  Q_OBJECT

 private slots:
  void aMissingFileIsNotCreated() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Quarvo_DB12.quarvo"));
    Connection c;
    try {
      c.open(catalogueSettings(path));
      QFAIL("a missing catalogue was opened");
    } catch (const DbError& e) {
      QCOMPARE(e.message(), QStringLiteral("Database file not found: ") + path);
    }
    QVERIFY(!c.isOpen());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
  }

  void aBadFileIsRefusedAndLeftAsItWas_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QByteArray shipped = bytesOf(test::shippedCatalogue());
    QVERIFY(shipped.size() > 8192);
    QByteArray damaged = shipped;
    damaged.replace(100, 1000, QByteArray(1000, '\x5a'));
    const QString data = QStringLiteral(QVO_TEST_DATA);
    QTest::newRow("text file") << bytesOf(data + QStringLiteral("/text_not_a_database.quarvo")) << "file is not a database";
    QTest::newRow("empty file") << bytesOf(data + QStringLiteral("/empty_file.quarvo")) << "no such table: config";
    QTest::newRow("truncated catalogue") << shipped.left(shipped.size() / 2) << "database disk image is malformed";
    QTest::newRow("damaged schema page") << damaged << "database disk image is malformed";
  }
  void aBadFileIsRefusedAndLeftAsItWas() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Quarvo_DB12.quarvo"));
    writeFile(path, bytes);
    Connection c;
    try {
      c.open(catalogueSettings(path));
      QFAIL("a bad catalogue was opened");
    } catch (const DbError& e) {
      QCOMPARE(e.message(), message);
    }
    QVERIFY(!c.isOpen());
    QCOMPARE(bytesOf(path), bytes);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"Quarvo_DB12.quarvo"});
  }

  // A crash left another program's database with its journal beside it:
  // refusing the file must not first replay the journal into it.
  void aForeignFileWithAHotJournalIsRefusedUntouched() {
    QTemporaryDir live, crashed;
    const QString livePath = live.filePath(QStringLiteral("other.db"));
    Connection writer;
    writer.create(livePath);
    writer.execute(QStringLiteral("PRAGMA cache_size=1; create table notes(t text); "
                                  "with recursive n(i) as (select 1 union all select i + 1 from n where i < 200) "
                                  "insert into notes select hex(randomblob(400)) from n;"));
    // Half way through a change that had to spill to the file.
    writer.execute(QStringLiteral("begin; update notes set t = 'changed';"));
    const QString path = crashed.filePath(QStringLiteral("Quarvo_DB12.quarvo"));
    QVERIFY(QFile::copy(livePath, path));
    QVERIFY(QFile::copy(livePath + QStringLiteral("-journal"), path + QStringLiteral("-journal")));
    writer.execute(QStringLiteral("rollback;"));
    const QByteArray before = bytesOf(path);
    const QByteArray journal = bytesOf(path + QStringLiteral("-journal"));
    QVERIFY(!journal.isEmpty());

    Connection c;
    QVERIFY_THROWS_EXCEPTION(DbError, c.open(catalogueSettings(path)));
    QCOMPARE(bytesOf(path), before);
    QCOMPARE(bytesOf(path + QStringLiteral("-journal")), journal);
  }

  // The organizer names its catalogue without a folder.
  void aBareNameIsFoundInTheCurrentDirectory() {
    test::TempCatalogue catalogue;
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(catalogue.folder()));
    Connection c;
    c.open(catalogueSettings());
    QDir::setCurrent(before);
    QCOMPARE(c.fileName(), catalogue.file());
  }

  void foreignKeysAreEnforced() {
    test::TempCatalogue catalogue;
    Connection c;
    c.open(catalogueSettings(catalogue.file()));
    QCOMPARE(test::scalar(c, QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
    QVERIFY_THROWS_EXCEPTION(DbError, test::exec(c, QStringLiteral("insert into taches(tache, lieu) values ('t', 'nowhere')")));
  }
};

QTEST_GUILESS_MAIN(ConnectionTest)
#include "tst_connection.moc"
