// The relations between the reference lists and the rows that use them, the
// wiki links, and the letter-case rules of keys and sorting.
#include "adhoc.h"
#include "catalogue.h"

#include "store/datamodule.h"
#include "store/dberror.h"

#include <QtTest>

using namespace qvo;

class RelationsTest : public QObject {
  Q_OBJECT

  test::OpenCatalogue fixture_;

  // Reaches the connection through fixture_.data on every call, so it can only be used between
  // init() and cleanup(), while the catalogue is open.
  Connection& db() { return fixture_.data->ADOConnection1; }
  // Values bind in order to :p1, :p2 and so on. A failure comes back as a DbError whose message
  // starts with "adhoc: ", which the tests below compare against.
  void exec(const QString& sql, const QVariantList& values = {}) { test::exec(db(), sql, values); }
  QStringList column(const QString& sql, const QVariantList& values = {}) { return test::column(db(), sql, values); }

  // A row that uses a reference value: a subject, or a task of subject 1
  // (each with a text of its own: a subject's tasks differ by their text).
  int tasks_ = 0;
  // Only the using column varies between rows. A task always belongs to subject 1, and a subject
  // always gets the same subject text, security and year. tasks_ is never reset, so task texts
  // keep counting up across test functions and stay distinct.
  void addUser(const QString& table, const QString& usingColumn, const QString& value) {
    if (table == u"taches")
      exec(QStringLiteral("insert into taches(tache, id_sujet, %1) values (:p1, 1, :p2)").arg(usingColumn),
           {QStringLiteral("task %1").arg(++tasks_), value});
    else
      exec(QStringLiteral("insert into qvo_data(mots_cles, securite, annee, %1) values ('subject', 3, 2014, :p1)").arg(usingColumn),
           {value});
  }

 private slots:
  // Each test function and each data row opens the catalogue here and closes it in cleanup().
  // wikiNumbersAreNeverReused counts from 1, so it relies on no rows carrying over from one case
  // to the next.
  void init() { fixture_.open(); }

  void cleanup() { fixture_.close(); }

  // Some rows spell the used value in another letter case ("TAX", "tax"). A user spelled that way
  // must still block the delete of "Tax".
  void deletingAValueInUseIsRefused_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("refTable");
    QTest::addColumn<QString>("usingTable");
    QTest::addColumn<QString>("usingColumn");
    QTest::addColumn<QString>("usedAs");  // the value as the using row spells it
    QTest::newRow("category") << "req_delete_categorie" << "categorie" << "qvo_data" << "categorie" << "Tax";
    QTest::newRow("category in other case") << "req_delete_categorie" << "categorie" << "qvo_data" << "categorie" << "TAX";
    QTest::newRow("author") << "req_delete_organisme" << "organisme" << "qvo_data" << "organisme" << "Tax";
    QTest::newRow("addressee") << "req_delete_organisme" << "organisme" << "qvo_data" << "organisme_to" << "tax";
    QTest::newRow("box") << "req_delete_conteneur" << "conteneurs" << "qvo_data" << "code_conteneur" << "Tax";
    QTest::newRow("place") << "delete_lieu" << "lieux" << "taches" << "lieu" << "Tax";
  }
  // Creates the reference value "Tax" and one row that uses it. It then runs the catalogue's
  // delete statement and expects a foreign-key refusal. Next it checks that neither row changed.
  // Finally it removes the user and runs the same statement again.
  void deletingAValueInUseIsRefused() {
    QFETCH(QString, statement);
    QFETCH(QString, refTable);
    QFETCH(QString, usingTable);
    QFETCH(QString, usingColumn);
    QFETCH(QString, usedAs);
    // The key column is named after the table except for conteneurs and lieux. For example,
    // "lieux" gives "lieu" and "categorie" gives "categorie".
    const QString key = refTable == u"conteneurs" ? QStringLiteral("code_conteneur") : refTable == u"lieux" ? QStringLiteral("lieu") : refTable;
    exec(QStringLiteral("insert into %1(%2) values ('Tax')").arg(refTable, key));
    addUser(usingTable, usingColumn, usedAs);

    Statement* s = fixture_.data->statement(statement);
    // Only the first parameter is set, so each of these delete statements is expected to take the
    // value as its first parameter.
    s->ParamByName(s->paramName(0)) = QStringLiteral("Tax");
    try {
      s->ExecSQL();
      QFAIL("the delete went through");
    } catch (const DbError& e) {
      // The statement's name prefixes the engine message, as in "req_delete_categorie: FOREIGN KEY
      // constraint failed".
      QCOMPARE(e.message(), statement + QStringLiteral(": FOREIGN KEY constraint failed"));
    }
    // The failed delete must leave both the reference row and its user in place.
    QCOMPARE(column(QStringLiteral("select %1 from %2").arg(key, refTable)), QStringList{"Tax"});
    QCOMPARE(column(QStringLiteral("select %1 from %2").arg(usingColumn, usingTable)), QStringList{usedAs});

    // Once nothing uses it, the same delete goes through.
    exec(QStringLiteral("delete from %1").arg(usingTable));
    // The parameter still holds "Tax" from the first attempt, so it is not set again.
    s->ExecSQL();
    QCOMPARE(s->RowsAffected(), 1);
  }

  // An organization is used by two columns, organisme and organisme_to, so its row lists both.
  void renamingAValueReachesEveryUser_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("refTable");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("usingTable");
    QTest::addColumn<QStringList>("usingColumns");
    QTest::newRow("category") << "req_update_categorie" << "categorie" << "categorie" << "qvo_data" << QStringList{"categorie"};
    QTest::newRow("organization") << "req_update_organisme" << "organisme" << "organisme" << "qvo_data"
                                  << QStringList{"organisme", "organisme_to"};
    QTest::newRow("box") << "req_update_conteneur" << "conteneurs" << "code_conteneur" << "qvo_data" << QStringList{"code_conteneur"};
    QTest::newRow("place") << "update_lieu" << "lieux" << "lieu" << "taches" << QStringList{"lieu"};
  }
  // Users spell the old value in both cases; a user of another value stays.
  void renamingAValueReachesEveryUser() {
    QFETCH(QString, statement);
    QFETCH(QString, refTable);
    QFETCH(QString, key);
    QFETCH(QString, usingTable);
    QFETCH(QStringList, usingColumns);
    // For each using column, three rows are added: two spellings of the old name and one user of
    // "Other". With two columns, six rows are added, and each one fills only one of the columns.
    exec(QStringLiteral("insert into %1(%2) values ('Old name'), ('Other')").arg(refTable, key));
    for (const QString& col : usingColumns) {
      addUser(usingTable, col, QStringLiteral("Old name"));
      addUser(usingTable, col, QStringLiteral("OLD NAME"));
      addUser(usingTable, col, QStringLiteral("Other"));
    }

    Statement* s = fixture_.data->statement(statement);
    // Parameters are told apart by suffix. A name ending in "_new" gets "New name", one ending in
    // "_old" gets "Old name", and any other gets the integer 3.
    for (int i = 0; i < s->paramCount(); ++i) {
      const QString p = s->paramName(i);
      s->ParamByName(p) = p.endsWith(u"_new") ? QVariant(QStringLiteral("New name"))
                          : p.endsWith(u"_old") ? QVariant(QStringLiteral("Old name"))
                                                : QVariant(3);
    }
    s->ExecSQL();
    // Exactly one reference row is renamed; the users are checked separately below.
    QCOMPARE(s->RowsAffected(), 1);

    QCOMPARE(column(QStringLiteral("select %1 from %2 order by %1").arg(key, refTable)), (QStringList{"New name", "Other"}));
    QStringList expected;
    // For organisme this gives six entries, "New name", "New name", "Other" once for each column.
    for (qsizetype i = 0; i < usingColumns.size(); ++i) expected << "New name" << "New name" << "Other";
    QStringList actual;
    for (const QString& col : usingColumns)
      actual << column(QStringLiteral("select %1 from %2 where %1 is not null order by rowid").arg(col, usingTable));
    QCOMPARE(actual, expected);
  }

  // Three subjects link to "Garden", "GARDEN" and "Other". Renaming the wiki must carry both
  // spellings to "Roses". Deleting it must clear both links to NULL, while the "Other" link and
  // its wiki stay.
  void wikiLinksFollowTheWiki() {
    exec(QStringLiteral("insert into wikis(wiki_name, created_on) values ('Garden', '2024-05-01'), ('Other', '2024-05-01')"));
    for (const char* link : {"Garden", "GARDEN", "Other"})
      exec(QStringLiteral("insert into qvo_data(mots_cles, securite, annee, wiki_name) values ('subject', 3, 2014, :p1)"),
           {QString::fromUtf8(link)});
    // ifnull turns NULL into the text 'NULL' so that a cleared link shows up in the compared list.
    const QString links = QStringLiteral("select ifnull(wiki_name, 'NULL') from qvo_data order by id");

    exec(QStringLiteral("update wikis set wiki_name='Roses' where wiki_name='Garden'"));
    QCOMPARE(column(links), (QStringList{"Roses", "Roses", "Other"}));

    exec(QStringLiteral("delete from wikis where wiki_name='Roses'"));
    QCOMPARE(column(links), (QStringList{"NULL", "NULL", "Other"}));
    QCOMPARE(column(QStringLiteral("select wiki_name from wikis")), QStringList{"Other"});
  }

  // A wiki's number is never given again, not after its wiki is deleted, nor
  // after a number given by hand.
  void wikiNumbersAreNeverReused() {
    // Inserts a wiki without a number and reads back the number it was given, looked up by its
    // name.
    auto add = [&](const char* name) {
      exec(QStringLiteral("insert into wikis(wiki_name, created_on) values (:p1, '2024-05-01')"), {QString::fromUtf8(name)});
      return test::scalar(db(), QStringLiteral("select wiki_id from wikis where wiki_name = :p1"), {QString::fromUtf8(name)}).toLongLong();
    };
    QCOMPARE(add("One"), 1);
    QCOMPARE(add("Two"), 2);
    QCOMPARE(add("Three"), 3);
    exec(QStringLiteral("delete from wikis where wiki_name = 'Three'"));
    // Three was deleted, yet the next number is 4, not 3.
    QCOMPARE(add("Four"), 4);
    exec(QStringLiteral("delete from wikis"));
    QCOMPARE(add("Five"), 5);
    // A number given by hand raises the floor: after 10 is inserted and deleted, the next
    // automatic number is 11.
    exec(QStringLiteral("insert into wikis(wiki_name, created_on, wiki_id) values ('By hand', '2024-05-01', 10)"));
    exec(QStringLiteral("delete from wikis where wiki_id = 10"));
    QCOMPARE(add("Six"), 11);
    // A number raised by an update counts too: 20 is deleted and the next number is 21.
    exec(QStringLiteral("update wikis set wiki_id = 20 where wiki_name = 'Six'"));
    exec(QStringLiteral("delete from wikis where wiki_id = 20"));
    QCOMPARE(add("Seven"), 21);
  }

  // Yes/no columns hold -1 or 0, never NULL; an omitted one is 0.
  void yesNoColumnsHoldYesOrNo_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("yesNo");
    QTest::addColumn<QString>("columns");  // the other columns of a new row
    QTest::addColumn<QString>("values");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("result");  // what is stored, or the failure
    struct Row {
      const char* table;
      const char* yesNo;
      const char* columns;
      const char* values;
    };
    // Four yes/no columns, each with seven cases, give 28 data rows.
    for (const Row& r : {Row{"qvo_data", "suivi", "mots_cles, securite, annee", "'subject', 3, 2014"},
                         Row{"qvo_data", "supprime", "mots_cles, securite, annee", "'subject', 3, 2014"},
                         Row{"extensions", "inclure", "extension", "'xyz'"}, Row{"taches", "terminee", "tache", "'task'"}}) {
      // The name, for example "qvo_data.suivi", labels the data rows and appears in the NOT NULL
      // message.
      const QString name = QStringLiteral("%1.%2").arg(QString::fromUtf8(r.table), QString::fromUtf8(r.yesNo));
      const QString check = QStringLiteral("CHECK constraint failed: %1 IN (-1, 0)").arg(QString::fromUtf8(r.yesNo));
      auto row = [&](const char* what, const QVariant& value, const QString& result) {
        QTest::newRow(qPrintable(name + u' ' + QString::fromUtf8(what)))
            << r.table << r.yesNo << r.columns << r.values << value << result;
      };
      // An invalid QVariant leaves the column out of the insert entirely, and 0 is expected in it.
      row("omitted", QVariant(), QStringLiteral("0"));
      row("yes", true, QStringLiteral("-1"));
      row("no", false, QStringLiteral("0"));
      row("yes as text", QStringLiteral("-1"), QStringLiteral("-1"));
      // A null QString variant is still valid, so it is bound as an explicit NULL rather than
      // omitted.
      row("NULL", QVariant(QMetaType::fromType<QString>()), QStringLiteral("NOT NULL constraint failed: %1").arg(name));
      row("one", 1, check);
      row("text", QStringLiteral("yes"), check);
    }
  }
  void yesNoColumnsHoldYesOrNo() {
    QFETCH(QString, table);
    QFETCH(QString, yesNo);
    QFETCH(QString, columns);
    QFETCH(QString, values);
    QFETCH(QVariant, value);
    QFETCH(QString, result);
    // isValid() tells the "omitted" case apart from the explicit NULL case.
    const bool given = value.isValid();
    const QString insert = given ? QStringLiteral("insert into %1(%2, %3) values (%4, :p1)").arg(table, columns, yesNo, values)
                                 : QStringLiteral("insert into %1(%2) values (%3)").arg(table, columns, values);
    try {
      exec(insert, given ? QVariantList{value} : QVariantList{});
      // If the insert succeeds where a failure was expected, the stored value is compared to the
      // failure text and the test fails.
      QCOMPARE(column(QStringLiteral("select %1 from %2 where rowid = last_insert_rowid()").arg(yesNo, table)), QStringList{result});
    } catch (const DbError& e) {
      QCOMPARE(e.message(), QStringLiteral("adhoc: ") + result);
    }
  }

  // Each row stores one spelling and then tries a second that differs only in letter case. The
  // rows cover ASCII, accented, Greek, Cyrillic and Nordic letters.
  void keysRefuseAnotherCaseOfTheSameName_data() {
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("message");
    QTest::newRow("category ASCII") << "insert into categorie(categorie, sl) values (:p1, 3)" << "Tax" << "tax"
                                    << "UNIQUE constraint failed: categorie.categorie";
    QTest::newRow("category accented") << "insert into categorie(categorie, sl) values (:p1, 3)" << "Été" << "ÉTÉ"
                                       << "UNIQUE constraint failed: categorie.categorie";
    QTest::newRow("organization Cyrillic") << "insert into organisme(organisme, sl) values (:p1, 3)" << "Москва" << "МОСКВА"
                                           << "UNIQUE constraint failed: organisme.organisme";
    QTest::newRow("special keyword Greek") << "insert into special_keywords(mot_cle, sl) values (:p1, 3)" << "Ωμέγα" << "ωΜΈΓΑ"
                                           << "UNIQUE constraint failed: special_keywords.mot_cle";
    QTest::newRow("box") << "insert into conteneurs(code_conteneur) values (:p1)" << "b-12" << "B-12"
                         << "UNIQUE constraint failed: conteneurs.code_conteneur";
    QTest::newRow("place") << "insert into lieux(lieu) values (:p1)" << "Øresund" << "øRESUND"
                           << "UNIQUE constraint failed: lieux.lieu";
    // first is empty, so nothing is inserted beforehand. ".PDF" must clash with a row the
    // catalogue already holds.
    QTest::newRow("shipped extension") << "insert into extensions(extension) values (:p1)" << "" << ".PDF"
                                       << "UNIQUE constraint failed: extensions.extension";
    QTest::newRow("wiki") << "insert into wikis(wiki_name, created_on) values (:p1, '2024-05-01')" << "Çà et là" << "çÀ ET LÀ"
                          << "UNIQUE constraint failed: wikis.wiki_name";
  }
  void keysRefuseAnotherCaseOfTheSameName() {
    QFETCH(QString, insert);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, message);
    if (!first.isEmpty()) exec(insert, {first});
    // Takes the third word of the insert and cuts it at the parenthesis. For example, "insert into
    // categorie(categorie, sl) ..." gives "categorie".
    const QString table = insert.section(u' ', 2, 2).section(u'(', 0, 0);
    const QString count = QStringLiteral("select count(*) from %1").arg(table);
    const int before = test::scalar(db(), count).toInt();
    try {
      exec(insert, {second});
      QFAIL("the second spelling was stored");
    } catch (const DbError& e) {
      QCOMPARE(e.message(), QStringLiteral("adhoc: ") + message);
    }
    // The refused insert must not change the table's row count.
    QCOMPARE(test::scalar(db(), count).toInt(), before);
  }

  // In each pair, the second spelling starts with a capital, so it comes first by code point. For
  // example, "Banana" comes before "apple".
  void listsSortWithoutRegardToCase_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");  // sorts before first by code point
    QTest::newRow("ASCII") << "req_liste_categories" << "insert into categorie(categorie, sl) values (:p1, 3)" << "apple" << "Banana";
    QTest::newRow("accented") << "req_liste_organismes" << "insert into organisme(organisme, sl) values (:p1, 3)" << "été" << "Ézé";
    QTest::newRow("Greek") << "liste_lieux" << "insert into lieux(lieu) values (:p1)" << "αβ" << "Γδ";
    QTest::newRow("Cyrillic") << "Conteneurs" << "insert into conteneurs(code_conteneur) values (:p1)" << "борщ" << "Вода";
    QTest::newRow("wikis") << "Wikis" << "insert into wikis(wiki_name, created_on) values (:p1, '2024-05-01')" << "mango" << "Nut";
  }
  void listsSortWithoutRegardToCase() {
    QFETCH(QString, statement);
    QFETCH(QString, insert);
    QFETCH(QString, first);
    QFETCH(QString, second);
    // The second value is inserted first, so neither insertion order nor code-point order can
    // produce the expected result.
    exec(insert, {second});
    exec(insert, {first});
    Statement* s = fixture_.data->statement(statement);
    s->Close();
    s->Open();
    QStringList order;
    // Reads only the first column of each listed row.
    for (int r = 0; r < s->RecordCount(); ++r) order << s->rows().text(r, 0);
    // "apple" before "Banana" shows the list ignores letter case.
    QCOMPARE(order, (QStringList{first, second}));
  }
};

QTEST_GUILESS_MAIN(RelationsTest)
#include "tst_relations.moc"
