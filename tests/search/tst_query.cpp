// The subject query run by the criteria object on a real catalogue: keywords
// per column, Deep, DVD ranges, filters, views and levels, hostile texts;
// the in-place sort of the results; the filter-menu entries.
#include "catalogue.h"
#include "subjectrows.h"

#include "search/columnsort.h"
#include "search/filterlists.h"
#include "search/searcher.h"
#include "store/datamodule.h"
#include "store/dberror.h"

#include <QtTest>

using namespace qvo;

// Each test slot gets a fresh catalogue. `init` opens it, adds the reference rows and volumes 1002
// and 1003, and creates a new searcher. `cleanup` releases the searcher before the catalogue is
// closed.
class QueryTest : public QObject {
  Q_OBJECT

  test::OpenCatalogue fixture_;
  // Recreated in each `init`, so criteria set by one test never reach the next.
  std::unique_ptr<TSearcher> searcher_;

  Connection& db() { return fixture_.data->ADOConnection1; }
  // Returns the new subject's id, which locateSubject uses. Fields that are not named take the
  // insert helper's defaults.
  qint64 add(const QVariantMap& fields) { return test::insertSubject(db(), fields); }
  // The statement that `Execute` fills and that `Sort`, `Last` and `FieldByName` act on.
  Statement& results() { return *fixture_.data->Recherche; }

  // The main keywords of the rows found, in their order.
  QStringList found() {
    QStringList out;
    // The column is looked up by name, so the reading does not depend on the column order. Rows
    // come in the statement's current order, which the sort tests rely on.
    const int col = results().rows().columnIndex(u"mots_cles");
    for (int r = 0; r < results().RecordCount(); ++r) out << results().rows().text(r, col);
    return out;
  }
  // Returns the found keywords sorted, so that rows can be listed without knowing the query order.
  // A refused panel yields the single marker "refused". `DeepSearch` is a global flag and must be
  // set before `Execute`.
  QStringList search(const QString& keywords, bool deep = false) {
    SearchPanelValues panel;
    panel.keywords = keywords;
    if (!searcher_->TakePanel(panel).isEmpty()) return {QStringLiteral("refused")};
    DeepSearch = deep;
    searcher_->Execute();
    QStringList out = found();
    out.sort();
    return out;
  }

 private slots:
  void init() {
    fixture_.open();
    test::insertReferenceRows(db());
    db().execute(QStringLiteral("insert into volumes(volume) values (1002), (1003);"));
    searcher_ = std::make_unique<TSearcher>();
    DeepSearch = false;
  }
  void cleanup() {
    searcher_.reset();
    fixture_.close();
  }

  // Expected lists use `QStringList::sort` order, which is case-sensitive: "Tax return 2014" sorts
  // before "tax".
  void keywordsMatchWithinOneColumn_data() {
    QTest::addColumn<QString>("keywords");
    QTest::addColumn<bool>("deep");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("every subject") << "" << false << QStringList{"Bank letter", "Tax return 2014", "tax", "zzz"};
    QTest::newRow("both words in the keywords") << "tax 2014" << false << QStringList{"Tax return 2014"};
    QTest::newRow("any letter case") << "TAX RETURN" << false << QStringList{"Tax return 2014"};
    QTest::newRow("both words in the additional keywords") << "invoice march" << false << QStringList{"Bank letter"};
    // "tax" is in the second subject's mots_cles and "march" in its mots_cles_supp. Every word
    // must match within one column, so neither subject qualifies.
    QTest::newRow("words across two columns never match") << "tax march" << false << QStringList{};
    QTest::newRow("files keywords need Deep") << "scan_0042" << false << QStringList{};
    // detail_contenu is searched only with Deep set, here through the line "scan_0042.pdf".
    QTest::newRow("Deep finds the files keywords") << "scan_0042" << true << QStringList{"zzz"};
    QTest::newRow("Deep: words across columns still do not match") << "scan_0042 zzz" << true << QStringList{};
    // Wildcards typed inside a word reach the query as wildcards: "t_x" and "r%n" both match in
    // "Tax return 2014".
    QTest::newRow("wildcard typed inside a word") << "t_x r%n" << false << QStringList{"Tax return 2014"};
    QTest::newRow("six words refused") << "a b c d e f" << false << QStringList{"refused"};
    QTest::newRow("quoted words, quotes not searched") << "\"tax return\"" << false << QStringList{"Tax return 2014"};
    // A quoted group stays one pattern, "%return tax%", so word order matters and nothing matches.
    QTest::newRow("quoted words keep their order") << "'return tax'" << false << QStringList{};
  }
  void keywordsMatchWithinOneColumn() {
    QFETCH(QString, keywords);
    QFETCH(bool, deep);
    QFETCH(QStringList, found);
    add({{"mots_cles", "Tax return 2014"}});
    add({{"mots_cles", "tax"}, {"mots_cles_supp", "2014 march"}});
    add({{"mots_cles", "Bank letter"}, {"mots_cles_supp", "Invoice March"}});
    add({{"mots_cles", "zzz"}, {"detail_contenu", "Folder : inner\r\nscan_0042.pdf\r\n"}});
    QCOMPARE(search(keywords, deep), found);
  }

  // A subject matches DVD n when n lies within num_dvd..end_dvd, compared as numbers. As text,
  // "10" would sort before "8", yet 10 falls inside 8-12. "0" finds only the subject inserted
  // without DVD fields, and "1" and "13" fall outside every range.
  void dvdRanges_data() {
    QTest::addColumn<QString>("dvd");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("none") << "" << QStringList{"5-9", "7-7", "8-12", "none"};
    QTest::newRow("7") << "7" << QStringList{"5-9", "7-7"};
    QTest::newRow("10 compares as a number") << "10" << QStringList{"8-12"};
    QTest::newRow("13") << "13" << QStringList{};
    QTest::newRow("0 matches only no disks") << "0" << QStringList{"none"};
    QTest::newRow("1") << "1" << QStringList{};
  }
  void dvdRanges() {
    QFETCH(QString, dvd);
    QFETCH(QStringList, found);
    add({{"mots_cles", "5-9"}, {"num_dvd", 5}, {"end_dvd", 9}});
    add({{"mots_cles", "7-7"}, {"num_dvd", 7}, {"end_dvd", 7}});
    add({{"mots_cles", "8-12"}, {"num_dvd", 8}, {"end_dvd", 12}});
    add({{"mots_cles", "none"}});
    SearchPanelValues panel;
    panel.dvdNumber = dvd;
    QVERIFY(searcher_->TakePanel(panel).isEmpty());
    searcher_->Execute();
    QStringList rows = this->found();
    rows.sort();
    QCOMPARE(rows, found);
  }

  // The volume rows show that volume 1003 also finds the subject inserted without a volume.
  // num_ordre inserted as 5 is found by "05" but not by "5", and 100 is found by "1__". The folio
  // "F%" skips the subject without a folio. All three subjects, inserted without a category, are
  // found under "Tax".
  void panelFilters_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("current volume holds the subject without folder") << "volume" << "1003" << QStringList{"1003-05", "no folder"};
    QTest::newRow("older volume") << "volume" << "1002" << QStringList{"1002-100"};
    QTest::newRow("order number as typed: 5 is not 05") << "order" << "5" << QStringList{};
    QTest::newRow("order number 05") << "order" << "05" << QStringList{"1003-05"};
    QTest::newRow("order number wildcard") << "order" << "1__" << QStringList{"1002-100"};
    QTest::newRow("folio") << "folio" << "F2" << QStringList{"1003-05"};
    QTest::newRow("folio wildcard") << "folio" << "F%" << QStringList{"1002-100", "1003-05"};
    QTest::newRow("year") << "year" << "2013" << QStringList{"1002-100"};
    QTest::newRow("category") << "category" << "Tax" << QStringList{"1002-100", "1003-05", "no folder"};
    QTest::newRow("category of nobody") << "category" << "Other" << QStringList{};
  }
  void panelFilters() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QStringList, found);
    add({{"mots_cles", "1003-05"}, {"volume", 1003}, {"num_ordre", 5}, {"folio", "F2"}});
    add({{"mots_cles", "1002-100"}, {"volume", 1002}, {"num_ordre", 100}, {"folio", "F10"}, {"annee", 2013}});
    add({{"mots_cles", "no folder"}});
    SearchPanelValues panel;
    // Only one panel field is set per row; the others keep the default, which lets everything
    // through.
    if (field == u"volume") panel.volume = value;
    if (field == u"order") panel.orderNumber = value;
    if (field == u"folio") panel.folio = value;
    if (field == u"year") panel.year = value;
    if (field == u"category") panel.category = value;
    QVERIFY(searcher_->TakePanel(panel).isEmpty());
    searcher_->Execute();
    QStringList rows = this->found();
    rows.sort();
    QCOMPARE(rows, found);
  }

  // The steps run in sequence on the same subjects. At the initial settings, deleted subjects, the
  // level-2 subject and the category with sl 1 are all hidden. suivi "-1" keeps only followed
  // subjects, and trash shows only deleted ones. Lowering viewLevel to 2 adds the securite 2
  // subject, and lowering it to 1 adds the subject of the sl 1 category.
  void viewsAndLevels() {
    db().execute(QStringLiteral("insert into categorie(categorie, sl) values ('Private', 1);"));
    add({{"mots_cles", "plain"}});
    add({{"mots_cles", "followed"}, {"suivi", -1}});
    add({{"mots_cles", "deleted"}, {"supprime", -1}});
    add({{"mots_cles", "family level"}, {"securite", 2}});
    add({{"mots_cles", "private category"}, {"categorie", "Private"}});
    // Runs with the searcher's members as they stand, without `TakePanel`, so members set directly
    // are the ones queried.
    auto run = [this] {
      searcher_->Execute();
      QStringList rows = found();
      rows.sort();
      return rows;
    };
    QCOMPARE(run(), (QStringList{"followed", "plain"}));
    searcher_->suivi = QStringLiteral("-1");
    QCOMPARE(run(), (QStringList{"followed"}));
    searcher_->suivi = QStringLiteral("%");
    searcher_->trash = true;
    QCOMPARE(run(), (QStringList{"deleted"}));
    searcher_->trash = false;
    searcher_->viewLevel = 2;
    QCOMPARE(run(), (QStringList{"family level", "followed", "plain"}));
    searcher_->viewLevel = 1;
    QCOMPARE(run(), (QStringList{"family level", "followed", "plain", "private category"}));
  }

  // Texts the user types reach the query as values: quotes, apostrophes and
  // percent signs neither break it nor change it.
  void hostileTextsAreValues_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("apostrophe") << "l'impôt";
    QTest::newRow("double quotes") << "say \"hi\"";
    // Text that would end a statement if spliced into it; the row count checked at the end shows
    // the table is still there.
    QTest::newRow("statement text") << "x'); drop table qvo_data; --";
    QTest::newRow("percent") << "100%";
    // Twenty thousand accented characters, one word with no blank.
    QTest::newRow("very long") << QString(20000, u'é');
    QTest::newRow("backslashes") << "a\\b\\%";
  }
  // The same text goes into every panel field, so the plain subject cannot satisfy all of them and
  // zero rows are expected. The alternative in the check allows a refusal only when the text
  // splits into more than `kMaxKeywords` words. For example, the statement text splits into five
  // words and is accepted.
  void hostileTextsAreValues() {
    QFETCH(QString, text);
    add({{"mots_cles", "plain"}});
    SearchPanelValues panel;
    panel.keywords = text;
    panel.orderNumber = text;
    panel.folio = text;
    panel.category = text;
    panel.author = text;
    panel.addressee = text;
    panel.year = text;
    panel.volume = text;
    panel.boxCode = text;
    QVERIFY(searcher_->TakePanel(panel).isEmpty() || SplitKeywords(text).size() > kMaxKeywords);
    searcher_->Execute();
    QCOMPARE(results().RecordCount(), 0);
    // The keywords alone find the subject that holds them.
    add({{"mots_cles", text}});
    const QStringList words = SplitKeywords(text);
    // Only the keywords are set here, so the subject holding the text is found. For example,
    // "l'impôt" is one word and becomes "%l'impôt%".
    QCOMPARE(search(text), words.size() <= kMaxKeywords ? QStringList{text} : QStringList{"refused"});
    // Exactly the two subjects inserted by this test remain.
    QCOMPARE(test::value(db(), QStringLiteral("select count(*) from qvo_data")).toInt(), 2);
  }

  // `Sort` reorders the rows already fetched, in memory, without running a new query. "code" sorts
  // by volume and then num_ordre as numbers, so 12 comes before 100. The subject without a volume
  // comes first ascending and last descending. The mots_cles sort ignores case, putting "C"
  // between "b" and "d".
  void sortRowsInPlace() {
    add({{"mots_cles", "b"}, {"volume", 1003}, {"num_ordre", 7}, {"code_conteneur", QVariant()}});
    add({{"mots_cles", "d"}, {"volume", 1003}, {"num_ordre", 100}});
    add({{"mots_cles", "a"}, {"volume", 1002}, {"num_ordre", 12}});
    add({{"mots_cles", "C"}, {"volume", 1003}, {"num_ordre", 12}});
    add({{"mots_cles", "no folder"}});
    searcher_->Execute();
    int scrolls = 0;
    // Counts `scrolled` signals from here on.
    QObject::connect(&results(), &Statement::scrolled, [&scrolls] { ++scrolls; });
    // Moves away from the first row, so the move back to row 1 after `Sort` can be seen. The
    // counter is reset so that only `Sort`'s own signals are counted.
    results().Last();
    scrolls = 0;
    ColumnSort sort;
    results().Sort(sort.Click(QStringLiteral("code")));
    // Subjects without volume first, then by volume and order number as numbers.
    QCOMPARE(found(), (QStringList{"no folder", "a", "b", "C", "d"}));
    QCOMPARE(results().RecNo(), 1);  // the first row becomes current
    QCOMPARE(scrolls, 1);
    results().Sort(sort.Click(QStringLiteral("code")));
    QCOMPARE(found(), (QStringList{"d", "C", "b", "a", "no folder"}));
    results().Sort(sort.Click(QStringLiteral("mots_cles")));
    QCOMPARE(found(), (QStringList{"a", "b", "C", "d", "no folder"}));
    // The fields follow their rows.
    QCOMPARE(results().FieldByName(QStringLiteral("code")).asString(), QStringLiteral("1002-12"));
    // An unknown field or an unknown direction throws instead of sorting.
    QVERIFY_THROWS_EXCEPTION(DbError, results().Sort(QStringLiteral("nothing ASC")));
    QVERIFY_THROWS_EXCEPTION(DbError, results().Sort(QStringLiteral("mots_cles SIDEWAYS")));
    // No new query: a row added since is not among them.
    add({{"mots_cles", "0 new"}});
    results().Sort(QStringLiteral("mots_cles ASC"));
    QCOMPARE(results().RecordCount(), 5);
  }

  // A sort in memory gives the catalogue's own order: accents beside their
  // letter, case ignored.
  void sortInMemoryFollowsTheCatalogueOrder() {
    for (const char* k : {"Zebra", "été", "abc", "ÉCOLE", "eclair", "Ecole"}) add({{"mots_cles", QString::fromUtf8(k)}});
    searcher_->Execute();
    results().Sort(QStringLiteral("mots_cles ASC"));
    const QStringList inMemory = found();
    // Reads the same rows ordered by the database itself, so the in-memory order can be compared
    // with the catalogue's collation.
    Statement sql(db(), StatementDef{"byText", "select mots_cles from qvo_data order by mots_cles;", {}, CursorKind::Static});
    sql.Open();
    QStringList inCatalogue;
    for (int r = 0; r < sql.RecordCount(); ++r) inCatalogue << sql.rows().text(r, 0);
    QCOMPARE(inMemory, inCatalogue);
    QCOMPARE(inMemory.first(), QStringLiteral("abc"));
    QCOMPARE(inMemory.last(), QStringLiteral("Zebra"));
  }

  // The year list steps down the year index; it lists what grouping every
  // row would list, in the same order.
  void yearListAsEveryRowWouldGiveIt_data() {
    // Rows include null years and years stored as text, one of them not a number.
    QTest::addColumn<QVariantList>("years");
    QTest::newRow("no subject") << QVariantList{};
    QTest::newRow("one year") << QVariantList{2014};
    QTest::newRow("several, repeated") << QVariantList{2014, 1999, 2014, 2020, 1999};
    QTest::newRow("with subjects without year") << QVariantList{QVariant(), 2014, QVariant()};
    QTest::newRow("only without year") << QVariantList{QVariant()};
    QTest::newRow("a year written as text") << QVariantList{2014, QStringLiteral("2013"), QStringLiteral("n.d.")};
  }
  // `ListeAnnees` is closed and reopened so it sees the subjects just inserted. The lists are
  // compared as QVariants, so nulls and value types must agree, not just the text.
  void yearListAsEveryRowWouldGiveIt() {
    QFETCH(QVariantList, years);
    for (const QVariant& y : years) add({{"annee", y}});
    Statement& list = *fixture_.data->ListeAnnees;
    list.Close();
    list.Open();
    QVariantList listed;
    for (int r = 0; r < list.RecordCount(); ++r) listed << list.rows().value(r, 0);
    QVariantList grouped;
    const StatementDef def{"grouped", "select annee from qvo_data group by annee order by annee desc;", {}, CursorKind::Static};
    Statement plain(db(), def);
    plain.Open();
    for (int r = 0; r < plain.RecordCount(); ++r) grouped << plain.rows().value(r, 0);
    QCOMPARE(listed, grouped);
  }

  // `LocateSubject` moves the results' current row to the subject with that id and returns true.
  // For an id not among the results it returns false.
  void locateSubject() {
    add({{"mots_cles", "a"}});
    const qint64 id = add({{"mots_cles", "b"}});
    searcher_->Execute();
    QVERIFY(LocateSubject(id));
    QCOMPARE(results().FieldByName(QStringLiteral("mots_cles")).asString(), QStringLiteral("b"));
    QVERIFY(!LocateSubject(id + 100));
  }

  // Entries are filtered by level: a lower level lists more. For example, categories at level 3
  // give "Tax" and "Zoo", level 2 adds "family" (sl 2), and level 1 adds "Private". Text entries
  // sort ignoring case ("a-1" before "B-2"). Volumes and years come newest first, and the subject
  // without a year adds no entry.
  void filterEntries() {
    db().execute(QStringLiteral(
        "insert into categorie(categorie, sl) values ('Private', 1), ('family', 2), ('Zoo', 3);"
        "insert into organisme(organisme, sl) values ('Secret agency', 1);"
        "insert into conteneurs(code_conteneur) values ('B-2'), ('a-1');"
        "insert into special_keywords(mot_cle, sl) values ('urgent', 3), ('hidden', 1), ('Archive', 2);"));
    add({{"annee", 2013}});
    add({{"annee", 2020}});
    add({{"annee", QVariant()}});
    fixture_.data->req_volumes->Close();
    fixture_.data->req_volumes->Open();
    // Leaves req_volumes on its last row, so the check below shows that `FilterEntries` puts it
    // back on row 1.
    fixture_.data->req_volumes->Last();
    QCOMPARE(FilterEntries(FilterList::Volumes, 3), (QStringList{"1003", "1002"}));
    QCOMPARE(fixture_.data->req_volumes->RecNo(), 1);
    QCOMPARE(FilterEntries(FilterList::Categories, 3), (QStringList{"Tax", "Zoo"}));
    QCOMPARE(FilterEntries(FilterList::Categories, 2), (QStringList{"family", "Tax", "Zoo"}));
    QCOMPARE(FilterEntries(FilterList::Categories, 1), (QStringList{"family", "Private", "Tax", "Zoo"}));
    QCOMPARE(FilterEntries(FilterList::Organismes, 3), (QStringList{"Bank", "State"}));
    QCOMPARE(FilterEntries(FilterList::Organismes, 1), (QStringList{"Bank", "Secret agency", "State"}));
    QCOMPARE(FilterEntries(FilterList::Years, 3), (QStringList{"2020", "2013"}));
    // The box-code list still gives its entries after being closed.
    fixture_.data->Conteneurs->Close();
    QCOMPARE(FilterEntries(FilterList::BoxCodes, 3), (QStringList{"a-1", "B-2"}));
    QCOMPARE(SpecialKeywordEntries(3), (QStringList{"urgent"}));
    QCOMPARE(SpecialKeywordEntries(1), (QStringList{"Archive", "hidden", "urgent"}));
  }
};

// A main without widgets, which is enough for these queries.
QTEST_GUILESS_MAIN(QueryTest)
#include "tst_query.moc"
