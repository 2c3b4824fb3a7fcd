// Named statements at work: scrolling a static result, reading fields, the
// handlers, failures, and the statements with rules of their own (max_num,
// Sujet, Trash, Recherche); the table model over a statement.
#include "adhoc.h"
#include "catalogue.h"
#include "testlocale.h"

#include "store/datamodule.h"
#include "store/dberror.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>
#include <atomic>
#include <limits>
#include <thread>

using namespace qvo;

// Each test gets a freshly opened catalogue from init, with the 'Tax' category and the 'Bank' and
// 'State' organisms inserted, so the rows that addSubject writes name existing rows; cleanup
// closes the catalogue again.
class StatementTest : public QObject {
  Q_OBJECT

  test::OpenCatalogue fixture_;

  // The connection that the named statements, the ad hoc statements and the helpers below all run
  // on.
  Connection& db() { return fixture_.data->ADOConnection1; }
  void exec(const QString& sql, const QVariantList& values = {}) { test::exec(db(), sql, values); }

  // Inserts one subject with fixed organisms, security 3 and year 2014. It returns the largest id
  // in qvo_data, which is the new row's id as long as ids only grow. A QVariant() volume or order
  // is stored as NULL, which is how the tests make a subject without a folder.
  qint64 addSubject(const QString& keywords, const QVariant& volume, const QVariant& order, const QVariant& category = "Tax") {
    exec(QStringLiteral("insert into qvo_data(mots_cles, volume, num_ordre, categorie, organisme, organisme_to, securite, "
                        "annee) values (:p1, :p2, :p3, :p4, 'Bank', 'State', 3, 2014)"),
         {keywords, volume, order, category});
    return test::scalar(db(), QStringLiteral("select max(id) from qvo_data")).toLongLong();
  }

  // The places a, b, c (or none) listed by liste_lieux.
  Statement* places(int count) {
    // liste_lieux is one shared named statement. It is closed first because Open on an open
    // statement does nothing, so without the Close the next Open would not read the rows inserted
    // here.
    Statement* s = fixture_.data->liste_lieux;
    s->Close();
    // Place i gets the letter 'a' + i, so a count of 3 inserts a, b and c.
    for (int i = 0; i < count; ++i) exec(QStringLiteral("insert into lieux(lieu) values (:p1)"), {QString(QChar(u'a' + i))});
    return s;
  }

  // Every criterion at "all", as a reset search leaves them.
  void resetCriteria(Statement* s) {
    // Every parameter gets "%" first. The security levels, the two flags and the four DVD numbers
    // are then overwritten with their own neutral values, so this loop must come before them.
    for (int i = 0; i < s->paramCount(); ++i) s->ParamByName(s->paramName(i)) = QStringLiteral("%");
    for (const char* level : {"vsecurite", "vslc", "vslo", "vsloto"}) s->ParamByName(QString::fromUtf8(level)) = 3;
    s->ParamByName(QStringLiteral("vdeep")) = false;
    s->ParamByName(QStringLiteral("vsupprime")) = false;
    for (int k = 1; k <= 4; ++k) s->ParamByName(QStringLiteral("vnum_dvd%1").arg(k)) = QStringLiteral("");
  }

 private slots:
  // Stops the whole run if the test locale is missing, since the results below depend on it.
  void initTestCase() { test::requireTestLocale(); }

  void init() {
    // Opened again for every test, so no test sees another test's rows.
    fixture_.open();
    exec(QStringLiteral("insert into categorie(categorie, sl) values ('Tax', 3)"));
    exec(QStringLiteral("insert into organisme(organisme, sl) values ('Bank', 3), ('State', 3)"));
  }
  void cleanup() { fixture_.close(); }

  // Moves run after Open, one letter each. scrolledTo lists the RecNo of each AfterScroll,
  // including the one that Open fires on row 1. For example, "LP" on three rows gives "1 3 2":
  // Open, then Last, then Prior.
  void scrolling_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("moves");      // F(irst), L(ast), N(ext), P(rior)
    QTest::addColumn<QString>("scrolledTo");  // RecNo seen by each AfterScroll
    QTest::addColumn<int>("recNo");
    QTest::addColumn<bool>("bof");
    QTest::addColumn<bool>("eof");
    QTest::addColumn<QString>("lieu");
    QTest::newRow("opened") << 3 << "" << "1" << 1 << true << false << "a";
    QTest::newRow("next") << 3 << "N" << "1 2" << 2 << false << false << "b";
    QTest::newRow("to the last row") << 3 << "NN" << "1 2 3" << 3 << false << false << "c";
    // The third Next on the last row only sets Eof. No AfterScroll fires and RecNo stays 3.
    QTest::newRow("past the end") << 3 << "NNN" << "1 2 3" << 3 << false << true << "c";
    // Last alone sets Eof in this row, while reaching row 3 by Next in the row above leaves it
    // false.
    QTest::newRow("last") << 3 << "L" << "1 3" << 3 << false << true << "c";
    QTest::newRow("back from last") << 3 << "LP" << "1 3 2" << 2 << false << false << "b";
    // The second Prior on row 1 sets Bof without scrolling, so only three events are seen.
    QTest::newRow("before the start") << 3 << "NPP" << "1 2 1" << 1 << true << false << "a";
    QTest::newRow("first from last") << 3 << "LF" << "1 3 1" << 1 << true << false << "a";
    // With no rows, RecNo is 0, Bof and Eof are both true, no move fires AfterScroll, and the
    // field reads as empty text while being null.
    QTest::newRow("empty") << 0 << "" << "" << 0 << true << true << "";
    QTest::newRow("empty, moved") << 0 << "NLPF" << "" << 0 << true << true << "";
  }
  void scrolling() {
    QFETCH(int, count);
    QFETCH(QString, moves);
    QFETCH(QString, scrolledTo);
    QFETCH(int, recNo);
    QFETCH(bool, bof);
    QFETCH(bool, eof);
    QFETCH(QString, lieu);
    Statement* s = places(count);
    QStringList seen;
    // Set before Open so that the scroll to the first row made by Open itself is recorded.
    s->AfterScroll = [&seen](Statement& st) { seen << QString::number(st.RecNo()); };
    s->Open();
    QCOMPARE(s->RecordCount(), count);
    // Any letter other than F, L, N or P is ignored.
    for (QChar m : moves) {
      if (m == u'F') s->First();
      if (m == u'L') s->Last();
      if (m == u'N') s->Next();
      if (m == u'P') s->Prior();
    }
    QCOMPARE(seen.join(u' '), scrolledTo);
    QCOMPARE(s->RecNo(), recNo);
    QCOMPARE(s->Bof(), bof);
    QCOMPARE(s->Eof(), eof);
    QCOMPARE(s->FieldByName(QStringLiteral("lieu")).asString(), lieu);
    QCOMPARE(s->FieldByName(QStringLiteral("lieu")).isNull(), count == 0);
  }

  void aWalkToEofVisitsEveryRowOnce() {
    Statement* s = places(3);
    s->Open();
    QStringList visited;
    // Next past the last row must end the walk with Eof rather than wrap around, and Last must
    // clear Eof again before the backward walk.
    for (s->First(); !s->Eof(); s->Next()) visited << s->FieldByName(QStringLiteral("lieu")).asString();
    QCOMPARE(visited, (QStringList{"a", "b", "c"}));
    for (s->Last(); !s->Bof(); s->Prior()) visited << s->FieldByName(QStringLiteral("lieu")).asString();
    QCOMPARE(visited, (QStringList{"a", "b", "c", "c", "b", "a"}));
  }

  // Each row gives an SQL expression, the QVariant it must read as (type included) and the text
  // asString must give. For example, NULL reads as an invalid QVariant and as "".
  void fieldsKeepTheirValues_data() {
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("integer") << "42" << QVariant(qint64(42)) << "42";
    QTest::newRow("negative") << "-7" << QVariant(qint64(-7)) << "-7";
    // Checks that integers are kept in 64 bits: 5000000000 does not fit in 32.
    QTest::newRow("beyond 32 bits") << "5000000000" << QVariant(qint64(5000000000)) << "5000000000";
    QTest::newRow("real") << "2.5" << QVariant(2.5) << "2.5";
    QTest::newRow("real, seven digits") << "1234567.5" << QVariant(1234567.5) << "1234567.5";
    QTest::newRow("text") << "'Été à Москва'" << QVariant(QStringLiteral("Été à Москва")) << "Été à Москва";
    QTest::newRow("empty text") << "''" << QVariant(QStringLiteral("")) << "";
    QTest::newRow("NULL") << "NULL" << QVariant() << "";
    // The blob reads as raw bytes; its text form is those same bytes decoded as UTF-8.
    QTest::newRow("blob") << "x'00ff41'" << QVariant(QByteArray("\x00\xff\x41", 3)) << QString::fromUtf8(QByteArray("\x00\xff\x41", 3));
    // Longer than the largest block the rows are kept in.
    QTest::newRow("3 MB text") << "printf('%.*c', 3000000, 'x')" << QVariant(QString(3000000, u'x')) << QString(3000000, u'x');
  }
  // Between two other fields, read in any order and spelling.
  void fieldsKeepTheirValues() {
    QFETCH(QString, expression);
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    // The tested value sits between two other columns, so a wrong column offset would show up in v
    // or in its neighbours.
    auto s = test::adhoc(db(), QStringLiteral("select 1 as first, %1 as v, 'after' as last").arg(expression));
    s->Open();
    QCOMPARE(s->FieldByName(QStringLiteral("LAST")).asString(), QStringLiteral("after"));
    QCOMPARE(s->FieldByName(QStringLiteral("v")).value(), value);
    // The type is compared on its own because a QVariant of another numeric type could still
    // compare equal to the expected value.
    QCOMPARE(s->FieldByName(QStringLiteral("v")).value().typeId(), value.typeId());
    QCOMPARE(s->FieldByName(QStringLiteral("V")).asString(), text);
    // isNull must be true exactly for the NULL row; the empty text row is not null.
    QCOMPARE(s->FieldByName(QStringLiteral("v")).isNull(), !value.isValid());
    QCOMPARE(s->FieldByName(QStringLiteral("first")).asInteger(), 1);
  }

  // A real beyond the 64-bit range (a stored fingerprint can be one) reads as
  // the nearest end of the range; a real inside it loses its fraction.
  void realsReadAsIntegers_data() {
    // Each row gives an SQL expression and the value that asInt64 must return for it.
    QTest::addColumn<QString>("expression");
    QTest::addColumn<qint64>("integer");
    const qint64 largest = std::numeric_limits<qint64>::max(), smallest = std::numeric_limits<qint64>::min();
    QTest::newRow("fraction") << "2.9" << qint64(2);
    QTest::newRow("negative fraction") << "-2.9" << qint64(-2);
    // 9223372036854774784 is 2^63 − 1024, the largest double below 2^63, so it converts exactly;
    // 2^63 itself is already out of range.
    QTest::newRow("largest real below 2^63") << "9223372036854774784.0" << qint64(9223372036854774784);
    QTest::newRow("2^63") << "9223372036854775808.0" << largest;
    QTest::newRow("huge") << "1e30" << largest;
    QTest::newRow("-2^63") << "-9223372036854775808.0" << smallest;
    QTest::newRow("huge negative") << "-1e30" << smallest;
    // SQLite reads 1e999 as infinity, which must clamp just like a finite value out of range.
    QTest::newRow("infinity") << "1e999" << largest;
    QTest::newRow("negative infinity") << "-1e999" << smallest;
    // Text is read too: '12.5' gives 0, while a whole number with blanks around it, ' 42 ', gives
    // 42.
    QTest::newRow("decimal text") << "'12.5'" << qint64(0);
    QTest::newRow("integer text") << "' 42 '" << qint64(42);
  }
  void realsReadAsIntegers() {
    QFETCH(QString, expression);
    QFETCH(qint64, integer);
    auto s = test::adhoc(db(), QStringLiteral("select %1 as v").arg(expression));
    s->Open();
    QCOMPARE(s->FieldByName(QStringLiteral("v")).asInt64(), integer);
  }

  // Two threads run failing statements on the one connection at once (the
  // copy engine's workers beside the GUI): each failure carries its own
  // statement's message, and each update its own count of rows.
  void twoThreadsKeepTheirOwnMessages() {
    // Updates of temporary tables: counted like any other, without a disk
    // write per round.
    db().execute(QStringLiteral("create temp table one(x); insert into one values (1); "
                                "create temp table three(x); insert into three values (1), (2), (3);"));
    // 400 rounds per thread, each round running one failing statement and one update, so the two
    // threads' calls interleave many times.
    constexpr int rounds = 400;
    // Both threads build their four statements first and spin until go is set, so that their loops
    // overlap as much as possible.
    std::atomic<bool> go{false};
    QStringList wrong[2];
    // Thread 0 fails on a duplicate key, since init already inserted 'Tax', and updates the
    // one-row table. Thread 1 fails on a missing table and updates the three-row table. Each
    // thread writes only to its own wrong list, so the lists need no lock.
    auto run = [&](int who) {
      auto duplicate = test::adhoc(db(), QStringLiteral("insert into categorie(categorie, sl) values ('Tax', 3)"));
      auto nowhere = test::adhoc(db(), QStringLiteral("select * from nowhere"));
      auto oneRow = test::adhoc(db(), QStringLiteral("update one set x = x"));
      auto threeRows = test::adhoc(db(), QStringLiteral("update three set x = x"));
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < rounds; ++i) {
        try {
          (who == 0 ? duplicate : nowhere)->ExecSQL();
          // ExecSQL is expected to throw, so reaching this line is itself recorded as a mismatch.
          wrong[who] << QStringLiteral("no failure");
        } catch (const DbError& e) {
          // Each message starts with the name of the statement that failed; "adhoc" is the name of
          // the ad hoc statements.
          const QString expected = who == 0 ? QStringLiteral("adhoc: UNIQUE constraint failed: categorie.categorie")
                                            : QStringLiteral("adhoc: no such table: nowhere");
          if (e.message() != expected) wrong[who] << e.message();
        }
        try {
          Statement& update = who == 0 ? *oneRow : *threeRows;
          update.ExecSQL();
          // The count must be this thread's own, 1 or 3, and never the count left by the other
          // thread's update.
          if (update.RowsAffected() != (who == 0 ? 1 : 3)) wrong[who] << QStringLiteral("%1 rows").arg(update.RowsAffected());
        } catch (const DbError& e) {
          wrong[who] << e.message();
        }
      }
    };
    std::thread first(run, 0), second(run, 1);
    // Set only after both threads exist, releasing their loops together.
    go = true;
    first.join();
    second.join();
    // The failure text shows at most the first three mismatches.
    QVERIFY2(wrong[0].isEmpty(), qPrintable(wrong[0].mid(0, 3).join(QStringLiteral(" | "))));
    QVERIFY2(wrong[1].isEmpty(), qPrintable(wrong[1].mid(0, 3).join(QStringLiteral(" | "))));
  }

  // Readers on two threads look fields up by name in one result at once.
  void twoThreadsReadOneResult() {
    // Makes 2000 rows where column a is i, b is −i and c is 2·i.
    auto s = test::adhoc(db(), QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000) "
                                              "select i as a, -i as b, i * 2 as c from n"));
    s->Open();
    const ResultSet& rows = s->rows();
    std::atomic<int> wrong{0};
    // Looks the column up again for every row, as a reader would. The expected value is (r + 1) ·
    // factor, so row 0 of C must hold 2. The name "C" also tests case-insensitive lookup while
    // other threads read.
    auto read = [&](const char* name, int factor) {
      const QString column = QString::fromLatin1(name);
      for (int r = 0; r < rows.rowCount(); ++r)
        if (rows.integer(r, rows.columnIndex(column)) != qint64(r + 1) * factor) ++wrong;
    };
    std::thread first(read, "b", -1), second(read, "C", 2);
    // The main thread is the third reader, running at the same time as the other two.
    read("a", 1);
    first.join();
    second.join();
    QCOMPARE(wrong.load(), 0);
  }

  // Enough rows to fill many blocks; every row reads back whole.
  void manyRowsKeepTheirValues() {
    // 20000 rows of 500-character padded numbers fill many blocks. For example, i = 42 reads as
    // 498 zeros followed by 42, and the NULL column tests nulls spread over those blocks.
    auto s = test::adhoc(db(), QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 20000) "
                                              "select i, printf('%0*d', 500, i) as padded, NULL as missing from n"));
    s->Open();
    QCOMPARE(s->RecordCount(), 20000);
    int wrong = 0;
    // Walking backward from the last row checks that RecNo, which counts from 1, matches i on
    // every row.
    for (s->Last(); !s->Bof(); s->Prior()) {
      const qint64 i = s->FieldByName(QStringLiteral("i")).asInt64();
      if (i != s->RecNo() || s->FieldByName(QStringLiteral("padded")).asString() != QString::number(i).rightJustified(500, u'0') ||
          !s->FieldByName(QStringLiteral("missing")).isNull())
        ++wrong;
    }
    QCOMPARE(wrong, 0);
  }

  void fieldByNameIgnoresCase_data() {
    QTest::addColumn<QString>("field");
    QTest::newRow("as written") << "mots_cles";
    QTest::newRow("capitals") << "MOTS_CLES";
    QTest::newRow("mixed") << "Mots_Cles";
  }
  void fieldByNameIgnoresCase() {
    QFETCH(QString, field);
    // Sujet reads one subject by its id, through the vid parameter.
    Statement* s = fixture_.data->Sujet;
    s->ParamByName(QStringLiteral("vid")) = addSubject(QStringLiteral("Tax return"), 1003, 7);
    s->Open();
    QCOMPARE(s->FieldByName(field).asString(), QStringLiteral("Tax return"));
  }

  void unknownNamesThrow() {
    Statement* s = fixture_.data->Sujet;
    try {
      // Assigning to an unknown parameter throws at once, and the message is prefixed with the
      // statement's name.
      s->ParamByName(QStringLiteral("vidx")) = 1;
      QFAIL("an unknown parameter was accepted");
    } catch (const DbError& e) {
      QCOMPARE(e.message(), QStringLiteral("Sujet: Parameter 'vidx' not found"));
    }
    // "VID" in capitals finds vid, so parameter names are matched without regard to case.
    s->ParamByName(QStringLiteral("VID")) = addSubject(QStringLiteral("Tax return"), 1003, 7);
    s->Open();
    QCOMPARE(s->RecordCount(), 1);
    try {
      s->FieldByName(QStringLiteral("mots"));
      QFAIL("an unknown field was found");
    } catch (const DbError& e) {
      QCOMPARE(e.message(), QStringLiteral("Sujet: Field 'mots' not found"));
    }
  }

  void handlersFireInOrder_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("events");
    // Open fires AfterScroll to row 1 after AfterOpen, Next adds row 2, and only the first Close
    // is logged. With no rows there is no scroll at all.
    QTest::newRow("rows") << 3 << QStringList{"open 3", "scroll 1", "scroll 2", "close"};
    QTest::newRow("no rows") << 0 << QStringList{"open 0", "close"};
  }
  // Close of a closed statement and Open of an open one do nothing.
  void handlersFireInOrder() {
    QFETCH(int, count);
    QFETCH(QStringList, events);
    Statement* s = places(count);
    QStringList log;
    s->AfterOpen = [&log](Statement& st) { log << QStringLiteral("open %1").arg(st.RecordCount()); };
    s->AfterScroll = [&log](Statement& st) { log << QStringLiteral("scroll %1").arg(st.RecNo()); };
    // AfterClose must see the statement already inactive, or the log records "close while active".
    s->AfterClose = [&log](Statement& st) { log << (st.Active() ? QStringLiteral("close while active") : QStringLiteral("close")); };
    s->Close();
    s->Open();
    s->Open();
    s->Next();
    s->Close();
    s->Close();
    QCOMPARE(log, events);
  }

  // "HOME" clashes with "Home", so the unique key on lieux.lieu ignores case. A NULL value breaks
  // the NOT NULL rule. In the last row, taches is dropped before lieux.
  void failuresCarryTheDatabaseMessage_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("key in another case") << "insert into lieux(lieu) values ('Home')" << "insert_lieu" << QVariant("HOME")
                                         << "insert_lieu: UNIQUE constraint failed: lieux.lieu";
    QTest::newRow("missing key") << "" << "insert_lieu" << QVariant() << "insert_lieu: NOT NULL constraint failed: lieux.lieu";
    QTest::newRow("missing table") << "drop table taches; drop table lieux" << "liste_lieux" << QVariant()
                                   << "liste_lieux: no such table: lieux";
  }
  void failuresCarryTheDatabaseMessage() {
    QFETCH(QString, setup);
    QFETCH(QString, statement);
    QFETCH(QVariant, value);
    QFETCH(QString, message);
    // Named statements are looked up by their name, as the data rows give it.
    Statement* s = fixture_.data->statement(statement);
    s->Close();
    if (!setup.isEmpty()) db().execute(setup);
    // Only the first parameter is set; a statement without parameters runs as it is.
    if (s->paramCount() > 0) s->ParamByName(s->paramName(0)) = value;
    int opened = 0;
    s->AfterOpen = [&opened](Statement&) { ++opened; };
    try {
      // Statements with a static cursor are run with Open, the others with ExecSQL.
      if (s->cursor() == CursorKind::Static)
        s->Open();
      else
        s->ExecSQL();
      QFAIL("the statement did not fail");
    } catch (const DbError& e) {
      QCOMPARE(e.message(), message);
    }
    // A failed Open leaves the statement inactive and never calls AfterOpen.
    QVERIFY(!s->Active());
    QCOMPARE(opened, 0);
  }

  void aClosedConnectionIsAnError() {
    // With the connection closed, Open must throw DbError and leave the statement inactive.
    fixture_.data->Disconnect();
    Statement* s = fixture_.data->max_num;
    s->ParamByName(QStringLiteral("vvolume")) = 1003;
    QVERIFY_THROWS_EXCEPTION(DbError, s->Open());
    QVERIFY(!s->Active());
  }

  void maxNum_data() {
    QTest::addColumn<QVariant>("volume");
    QTest::addColumn<QVariant>("expected");
    // The volume as the text "1003" matches the numeric volume 1003, giving the same result, 7.
    QTest::newRow("volume as text") << QVariant("1003") << QVariant(qint64(7));
    QTest::newRow("volume as number") << QVariant(1003) << QVariant(qint64(7));
    QTest::newRow("other volume") << QVariant(1002) << QVariant(qint64(12));
    // A volume without subjects still yields one row, with a NULL max_num.
    QTest::newRow("volume without subjects") << QVariant(1004) << QVariant();
  }
  void maxNum() {
    QFETCH(QVariant, volume);
    QFETCH(QVariant, expected);
    addSubject(QStringLiteral("a"), 1003, 3);
    addSubject(QStringLiteral("b"), 1003, 7);
    addSubject(QStringLiteral("c"), 1002, 12);
    // A subject with a NULL volume and order must change none of the results.
    addSubject(QStringLiteral("no folder"), QVariant(), QVariant());
    Statement* s = fixture_.data->max_num;
    s->ParamByName(QStringLiteral("vvolume")) = volume;
    s->Open();
    QCOMPARE(s->RecordCount(), 1);
    QCOMPARE(s->FieldByName(QStringLiteral("max_num")).value(), expected);
    QCOMPARE(s->FieldByName(QStringLiteral("max_num")).isNull(), !expected.isValid());
  }

  void sujetCode_data() {
    QTest::addColumn<QVariant>("volume");
    QTest::addColumn<QVariant>("order");
    QTest::addColumn<QVariant>("code");
    // The order is padded to two digits (7 becomes "1003-07") but never cut, so 123 keeps all
    // three. A NULL volume and order give a NULL code.
    QTest::newRow("one digit") << QVariant(1003) << QVariant(7) << QVariant("1003-07");
    QTest::newRow("two digits") << QVariant(1003) << QVariant(12) << QVariant("1003-12");
    QTest::newRow("three digits") << QVariant(1003) << QVariant(123) << QVariant("1003-123");
    QTest::newRow("no folder") << QVariant() << QVariant() << QVariant();
  }
  void sujetCode() {
    QFETCH(QVariant, volume);
    QFETCH(QVariant, order);
    QFETCH(QVariant, code);
    Statement* s = fixture_.data->Sujet;
    // The id is passed as text here, and it must still match the numeric id.
    s->ParamByName(QStringLiteral("vid")) = QString::number(addSubject(QStringLiteral("Tax return"), volume, order));
    s->Open();
    QCOMPARE(s->RecordCount(), 1);
    QCOMPARE(s->FieldByName(QStringLiteral("code")).value(), code);
    // mots_cles1 is the keywords followed by the year in brackets, here the 2014 that addSubject
    // stores.
    QCOMPARE(s->FieldByName(QStringLiteral("mots_cles1")).asString(), QStringLiteral("Tax return [2014]"));
  }

  void trashIgnoresSubjectsWithoutVolume() {
    const qint64 late = addSubject(QStringLiteral("deleted late"), 1003, 2);
    const qint64 early = addSubject(QStringLiteral("deleted early"), 1002, 5);
    const qint64 noFolder = addSubject(QStringLiteral("deleted without folder"), QVariant(), QVariant());
    addSubject(QStringLiteral("kept"), 1003, 1);
    // Three subjects are marked as deleted, one of them without a volume. The kept subject stays
    // out of the trash.
    for (qint64 id : {late, early, noFolder}) {
      // The same named statement is reused for each id, with both parameters set again every time.
      Statement* del = fixture_.data->req_update_supprime;
      del->ParamByName(QStringLiteral("vsupprime")) = true;
      del->ParamByName(QStringLiteral("vid")) = id;
      del->ExecSQL();
    }
    Statement* s = fixture_.data->Trash;
    s->Open();
    QStringList codes;
    for (; !s->Eof(); s->Next()) codes << s->FieldByName(QStringLiteral("code")).asString();
    // Only deleted subjects that have a volume are listed, and the expected order puts volume 1002
    // before 1003.
    QCOMPARE(codes, (QStringList{"1002-05", "1003-02"}));
  }

  // The files keywords ask for a file's extension from its last dot on; the
  // shipped list must answer that question, whatever the letter case.
  void searchExtensionKnowsShippedTypesByTheirDot_data() {
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("included");
    QTest::newRow("as a file ends") << ".pdf" << true;
    QTest::newRow("upper case") << ".PDF" << true;
    QTest::newRow("spreadsheet") << ".xlsx" << true;
    QTest::newRow("without its dot") << "pdf" << false;
    QTest::newRow("no extension") << "" << false;
    QTest::newRow("unknown") << ".db" << false;
  }
  void searchExtensionKnowsShippedTypesByTheirDot() {
    QFETCH(QString, extension);
    QFETCH(bool, included);
    // SearchExtension answers whether the extension is in the shipped list.
    Statement* s = fixture_.data->SearchExtension;
    s->ParamByName(QStringLiteral("vextension")) = extension;
    s->Open();
    QCOMPARE(!s->IsEmpty(), included);
    // Every stored extension must begin with its dot, which is why "pdf" alone is not found.
    QCOMPARE(test::scalar(db(), QStringLiteral("select count(*) from extensions where substr(extension, 1, 1) <> '.'")).toInt(), 0);
  }

  void recherche_data() {
    QTest::addColumn<QVariantMap>("criteria");
    QTest::addColumn<QStringList>("found");
    // Sets all four DVD criteria to the same number n.
    auto dvd = [](const QVariant& n) {
      return QVariantMap{{"vnum_dvd1", n}, {"vnum_dvd2", n}, {"vnum_dvd3", n}, {"vnum_dvd4", n}};
    };
    // Only six of the ten subjects show. The subjects with no category or a lost category, and the
    // deleted one, stay out.
    QTest::newRow("every criterion at all")
        << QVariantMap() << QStringList{"Tax return", "Disks 3-7", "Disks 5-9", "Disks 7-7", "Disks 8-9", "Disks 10-12"};
    QTest::newRow("keyword in other case") << QVariantMap{{"key1", "%DISKS%"}}
                                           << QStringList{"Disks 3-7", "Disks 5-9", "Disks 7-7", "Disks 8-9", "Disks 10-12"};
    // A subject matches when the number lies between num_dvd and end_dvd, both ends included: 7
    // matches 3–7, 5–9 and 7–7.
    QTest::newRow("DVD 7") << dvd(7) << QStringList{"Disks 3-7", "Disks 5-9", "Disks 7-7"};
    QTest::newRow("DVD 9") << dvd(9) << QStringList{"Disks 5-9", "Disks 8-9"};
    QTest::newRow("DVD 13") << dvd(13) << QStringList{};
    // As the search box gives it: a text, compared as a number all the same.
    QTest::newRow("DVD 5 as text") << dvd(QStringLiteral("5")) << QStringList{"Disks 3-7", "Disks 5-9"};
    QTest::newRow("DVD 11 as text") << dvd(QStringLiteral("11")) << QStringList{"Disks 10-12"};
    QTest::newRow("DVD 5 as text with blanks") << dvd(QStringLiteral(" 5 ")) << QStringList{"Disks 3-7", "Disks 5-9"};
    // With vsupprime true, only the subject marked as deleted is found.
    QTest::newRow("the trash") << QVariantMap{{"vsupprime", true}} << QStringList{"Deleted"};
  }
  // Subjects without a category row never show: a NULL category, or one whose
  // row went missing in an older catalogue.
  void recherche() {
    QFETCH(QVariantMap, criteria);
    QFETCH(QStringList, found);
    addSubject(QStringLiteral("Tax return"), 1003, 7);
    addSubject(QStringLiteral("No category"), 1003, 8, QVariant());
    exec(QStringLiteral("insert into categorie(categorie, sl) values ('Lost', 3)"));
    addSubject(QStringLiteral("Lost category"), 1003, 9, QStringLiteral("Lost"));
    // Foreign keys are turned off just long enough to delete a category that a subject still uses,
    // leaving that subject's category row missing.
    db().execute(QStringLiteral("PRAGMA foreign_keys = OFF; delete from categorie where categorie='Lost'; PRAGMA foreign_keys = ON;"));
    exec(QStringLiteral("update qvo_data set supprime=-1 where id=:p1"), {addSubject(QStringLiteral("Deleted"), 1003, 10)});
    // Each disk subject covers a range from num_dvd to end_dvd and gets order 20 + first, for
    // example 23 for "Disks 3-7".
    const struct { const char* keywords; QVariant first, last; } disks[] = {
        {"Disks 3-7", 3, 7}, {"Disks 5-9", 5, 9}, {"Disks 7-7", 7, 7}, {"Disks 8-9", 8, 9}, {"Disks 10-12", 10, 12}};
    for (const auto& d : disks)
      exec(QStringLiteral("update qvo_data set num_dvd=:p1, end_dvd=:p2 where id=:p3"),
           {d.first, d.last, addSubject(QString::fromUtf8(d.keywords), 1003, 20 + d.first.toInt())});

    Statement* s = fixture_.data->Recherche;
    // The count of 36 parameters also confirms that resetCriteria sets all of them.
    QCOMPARE(s->paramCount(), 36);  // with the text search's two
    resetCriteria(s);
    // The row's criteria are applied after the reset, so each one overrides its neutral value.
    for (auto it = criteria.cbegin(); it != criteria.cend(); ++it) s->ParamByName(it.key()) = it.value();
    s->Open();
    QStringList keywords;
    for (; !s->Eof(); s->Next()) keywords << s->FieldByName(QStringLiteral("mots_cles")).asString();
    QCOMPARE(keywords, found);
  }

  // The model must stay empty until Open, reset itself on Open and on Close, and pass
  // QAbstractItemModelTester's consistency checks throughout.
  void modelFollowsTheStatement() {
    Statement* s = places(3);
    StatementModel* model = fixture_.data->ds_liste_lieux;
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(model->columnCount(), 0);

    s->Open();
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->columnCount(), 1);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("lieu"));
    QCOMPARE(model->data(model->index(2, 0)).toString(), QStringLiteral("c"));
    // The field lookup ignores case like FieldByName. It gives −1 once the statement is closed and
    // no columns are left.
    QCOMPARE(model->fieldColumn(QStringLiteral("LIEU")), 0);

    s->Close();
    QCOMPARE(resets.count(), 2);
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(model->fieldColumn(QStringLiteral("lieu")), -1);
  }
};

// QTEST_GUILESS_MAIN starts the tests without a GUI application.
QTEST_GUILESS_MAIN(StatementTest)
#include "tst_statement.moc"
