// The search panel turned into criteria, the search history, the matching
// files-keywords lines and the column sort, without a catalogue.
#include "search/columnsort.h"
#include "search/keywords.h"
#include "search/searcher.h"

#include <QtTest>

using Patterns = std::array<QString, kMaxKeywords>;
// Registers the five-slot pattern array as a metatype so that `QTest::addColumn<Patterns>` and
// `QFETCH` in the matchingLines rows can carry it.
Q_DECLARE_METATYPE(Patterns)

namespace {

// Builds a panel in which only the keywords are set. Every other field keeps its default, which
// `TakePanel` turns into "%" and an empty DVD criterion, as takePanelFillsEveryCriterion shows.
SearchPanelValues withKeywords(const QString& keywords) {
  SearchPanelValues v;
  v.keywords = keywords;
  return v;
}

}  // namespace

// Each `X_data` slot supplies the rows for the slot `X` of the same name, and QTest runs that slot
// once per row.
class CriteriaTest : public QObject {
  Q_OBJECT

 private slots:
  // The rows fix the splitting rules. Spaces and tabs separate words. A quote groups words only
  // where a word starts, and the quote itself is dropped. An unclosed quote runs to the end of the
  // text. Empty quotes yield nothing. `%` and `_` pass through unchanged.
  void splitKeywords_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("blanks only") << "   " << QStringList{};
    QTest::newRow("two spaces between") << "tax  2014" << QStringList{"tax", "2014"};
    QTest::newRow("outer blanks dropped") << "  tax 2014 " << QStringList{"tax", "2014"};
    QTest::newRow("double quotes group, not kept") << "\"tax return\" 2014" << QStringList{"tax return", "2014"};
    // Inside quotes the double blank is kept, whereas outside quotes it only separates.
    QTest::newRow("single quotes group, not kept") << "'tax  return' 2014" << QStringList{"tax  return", "2014"};
    QTest::newRow("apostrophe inside a word is a letter")
        << "l'impôt de l'état" << QStringList{"l'impôt", "de", "l'état"};
    QTest::newRow("apostrophe inside single quotes") << "'l'assurance auto' 2014" << QStringList{"l'assurance auto", "2014"};
    QTest::newRow("apostrophe inside double quotes") << "\"it's here\" now" << QStringList{"it's here", "now"};
    // The double quote comes after "5", so it is not at a word start and stays a letter; no group
    // opens.
    QTest::newRow("double quote inside a word is a letter") << "5\"1/4 disk" << QStringList{"5\"1/4", "disk"};
    QTest::newRow("quote left open runs to the end") << "a \"b c" << QStringList{"a", "b c"};
    QTest::newRow("empty quotes give no word") << "tax \"\" ''" << QStringList{"tax"};
    // The closing quote does not end the word: "s" continues it, so the grouped words and the
    // trailing letters become one word, "tax returns".
    QTest::newRow("quoted stretch joined to letters") << "\"tax return\"s" << QStringList{"tax returns"};
    QTest::newRow("tab separates") << "tax\t2014" << QStringList{"tax", "2014"};
    QTest::newRow("wildcards kept") << "ta% 20_4" << QStringList{"ta%", "20_4"};
  }
  void splitKeywords() {
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    // The whole list is compared, so the order and the number of words matter as much as their
    // text.
    QCOMPARE(SplitKeywords(text), words);
  }

  // Each word becomes a contains-pattern "%word%", and the slots left over are filled with a bare
  // "%". For example, {"tax","2014"} fills slots 0 and 1, and slots 2 to 4 stay "%". Five words
  // fill every slot.
  void keywordPatterns() {
    QCOMPARE(KeywordPatterns({}), (Patterns{"%", "%", "%", "%", "%"}));
    QCOMPARE(KeywordPatterns({"tax", "2014"}), (Patterns{"%tax%", "%2014%", "%", "%", "%"}));
    QCOMPARE(KeywordPatterns({"a", "b", "c", "d", "e"}), (Patterns{"%a%", "%b%", "%c%", "%d%", "%e%"}));
  }

  // The refusal column holds the exact message `TakePanel` returns. dvdCriterion is the expected
  // num_dvd: an int for a number, a QVariant holding an empty QString for no DVD, and unused on
  // refused rows. The rows also show that the keyword count is checked before the DVD, that blanks
  // around a number are trimmed, but that a DVD made only of blanks is refused where an empty one
  // is not.
  void takePanel_data() {
    QTest::addColumn<QString>("keywords");
    QTest::addColumn<QString>("dvd");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QVariant>("dvdCriterion");
    QTest::newRow("five words") << "a b c d e" << "" << "" << QVariant(QString());
    QTest::newRow("six words") << "a b c d e f" << "" << "Too many keywords !" << QVariant();
    QTest::newRow("six words and a bad DVD: keywords first") << "a b c d e f" << "x" << "Too many keywords !" << QVariant();
    QTest::newRow("DVD 7") << "" << "7" << "" << QVariant(7);
    QTest::newRow("DVD with blanks") << "" << " 7 " << "" << QVariant(7);
    QTest::newRow("DVD not a number") << "" << "7a" << "Invalid DVD Number !" << QVariant();
    QTest::newRow("DVD wildcard") << "" << "%" << "Invalid DVD Number !" << QVariant();
    QTest::newRow("DVD too big") << "" << "99999999999" << "Invalid DVD Number !" << QVariant();
    QTest::newRow("DVD blank") << "" << " " << "Invalid DVD Number !" << QVariant();
  }
  // Prior criteria are seeded so that a refused panel can be shown to leave them untouched.
  void takePanel() {
    QFETCH(QString, keywords);
    QFETCH(QString, dvd);
    QFETCH(QString, refusal);
    QFETCH(QVariant, dvdCriterion);
    TSearcher s;
    s.keywords[0] = QStringLiteral("%before%");
    s.categorie = QStringLiteral("Before");
    SearchPanelValues panel = withKeywords(keywords);
    panel.dvdNumber = dvd;
    panel.category = QStringLiteral("Tax");
    QCOMPARE(s.TakePanel(panel), refusal);
    if (!refusal.isEmpty()) {
      // A refused panel changes nothing.
      QCOMPARE(s.keywords[0], QStringLiteral("%before%"));
      QCOMPARE(s.categorie, QStringLiteral("Before"));
      return;
    }
    QCOMPARE(s.num_dvd, dvdCriterion);
    // Besides the value, this also checks the stored type: int for "7", QString for an empty DVD.
    QCOMPARE(s.num_dvd.typeId(), dvdCriterion.typeId());
    QCOMPARE(s.categorie, QStringLiteral("Tax"));
  }

  // Maps each panel field onto its searcher member, copying it as typed, wildcards included.
  // suivi, viewLevel and trash are set to non-default values first, to show that neither
  // `TakePanel` nor `Reset` touches them.
  void takePanelFillsEveryCriterion() {
    TSearcher s;
    s.suivi = QStringLiteral("-1");
    s.viewLevel = 1;
    s.trash = true;
    SearchPanelValues panel;
    panel.category = QStringLiteral("Tax");
    panel.author = QStringLiteral("Bank");
    panel.addressee = QStringLiteral("State");
    panel.year = QStringLiteral("2014");
    panel.volume = QStringLiteral("1003");
    panel.boxCode = QStringLiteral("B-01");
    panel.orderNumber = QStringLiteral("5");
    panel.folio = QStringLiteral("F_");
    panel.keywords = QStringLiteral("tax");
    QVERIFY(s.TakePanel(panel).isEmpty());
    QCOMPARE(s.categorie, QStringLiteral("Tax"));
    QCOMPARE(s.organisme, QStringLiteral("Bank"));
    QCOMPARE(s.organisme_to, QStringLiteral("State"));
    QCOMPARE(s.annee, QStringLiteral("2014"));
    QCOMPARE(s.volume, QStringLiteral("1003"));
    QCOMPARE(s.code_conteneur, QStringLiteral("B-01"));
    QCOMPARE(s.num_ordre, QStringLiteral("5"));  // as typed: 5 does not match 05
    QCOMPARE(s.folio, QStringLiteral("F_"));
    QCOMPARE(s.keywords, (Patterns{"%tax%", "%", "%", "%", "%"}));
    // The views and the level are not the panel's.
    QCOMPARE(s.suivi, QStringLiteral("-1"));
    QCOMPARE(s.viewLevel, 1);
    QVERIFY(s.trash);

    // "All" everywhere and empty boxes mean every subject.
    QVERIFY(s.TakePanel(SearchPanelValues{}).isEmpty());
    for (const QString* c : {&s.categorie, &s.organisme, &s.organisme_to, &s.annee, &s.volume, &s.code_conteneur,
                             &s.num_ordre, &s.folio})
      QCOMPARE(*c, QStringLiteral("%"));
    // With no DVD typed, the criterion is an empty QString in a QVariant, not an invalid QVariant.
    QCOMPARE(s.num_dvd, QVariant(QString()));

    // `Reset` brings the keyword slots back to "%" but leaves suivi and trash as they were set.
    s.Reset();
    QCOMPARE(s.keywords[0], QStringLiteral("%"));
    QCOMPARE(s.suivi, QStringLiteral("-1"));
    QVERIFY(s.trash);
  }

  // Back and Forward return nothing on an empty history. `Record` inserts at index 0, so the
  // newest entry comes first. Back moves toward older entries and Forward toward newer ones, and
  // both wrap. Trace: after three records the index is 0 ("third"); Back gives 1 "second", then 2
  // "first", then wraps to 0 "third"; Forward from 0 wraps to 2 "first", then gives 1 "second".
  void historyBackAndForwardWrap() {
    TSearchHistory h;
    QVERIFY(!h.Back());
    QVERIFY(!h.Forward());
    QCOMPARE(h.HistoryIndex, 0);
    for (const char* k : {"first", "second", "third"}) h.Record(withKeywords(QString::fromUtf8(k)));
    // Newest first.
    QCOMPARE(h.lists[TSearchHistory::Keywords], (QStringList{"third", "second", "first"}));
    QCOMPARE(h.HistoryIndex, 0);
    QCOMPARE(h.Back()->keywords, QStringLiteral("second"));
    QCOMPARE(h.Back()->keywords, QStringLiteral("first"));
    QCOMPARE(h.HistoryIndex, 2);
    QCOMPARE(h.Back()->keywords, QStringLiteral("third"));  // wraps to entry 0
    QCOMPARE(h.HistoryIndex, 0);
    QCOMPARE(h.Forward()->keywords, QStringLiteral("first"));  // wraps to the last entry
    QCOMPARE(h.HistoryIndex, 2);
    QCOMPARE(h.Forward()->keywords, QStringLiteral("second"));

    // A new search goes in at the current position, which stays on it.
    h.Record(withKeywords(QStringLiteral("fourth")));
    // Recorded at index 1, "fourth" pushes "second" and "first" one place down, while "third"
    // stays at 0.
    QCOMPARE(h.lists[TSearchHistory::Keywords], (QStringList{"third", "fourth", "second", "first"}));
    QCOMPARE(h.HistoryIndex, 1);

    // `Clear` empties every list and resets the index to 0, so Back again returns nothing.
    h.Clear();
    QCOMPARE(h.size(), 0);
    QCOMPARE(h.HistoryIndex, 0);
    QVERIFY(!h.Back());
  }

  // Each of the ten panel fields is kept in its own list of h.lists, and the lists stay parallel.
  // The second record, with mostly empty fields, still adds one entry to every list. Back rebuilds
  // the whole panel equal to v, including the leading zero of "07".
  void historyKeepsTheTenValues() {
    TSearchHistory h;
    SearchPanelValues v;
    v.category = "C";
    v.author = "A";
    v.addressee = "T";
    v.year = "2014";
    v.volume = "1003";
    v.boxCode = "B";
    v.orderNumber = "07";
    v.folio = "F";
    v.dvdNumber = "7";
    v.keywords = "tax";
    h.Record(v);
    h.Record(withKeywords("other"));
    QCOMPARE(*h.Back(), v);
    for (const QStringList& list : h.lists) QCOMPARE(list.size(), 2);
  }

  void historyDropsTheOldestPastTwenty_data() {
    // With 20 entries, 19 presses reach index 19, the oldest entry.
    QTest::addColumn<int>("backs");  // Back presses before the recording
    QTest::newRow("at the newest") << 0;
    QTest::newRow("in the middle") << 7;
    QTest::newRow("at the oldest") << 19;
  }
  // A 21st record keeps the count at 20 by dropping the oldest search ("1"), wherever the current
  // position stands. The new entry ends up at HistoryIndex, and every list shrinks alike.
  void historyDropsTheOldestPastTwenty() {
    QFETCH(int, backs);
    TSearchHistory h;
    for (int i = 1; i <= 20; ++i) h.Record(withKeywords(QString::number(i)));
    QCOMPARE(h.size(), 20);
    for (int i = 0; i < backs; ++i) h.Back();
    h.Record(withKeywords(QStringLiteral("new")));
    QCOMPARE(h.size(), 20);
    const QStringList& k = h.lists[TSearchHistory::Keywords];
    QVERIFY(!k.contains(QStringLiteral("1")));  // the first search recorded
    QVERIFY(k.contains(QStringLiteral("2")));
    QCOMPARE(h.entry(h.HistoryIndex).keywords, QStringLiteral("new"));
    for (const QStringList& list : h.lists) QCOMPARE(list.size(), 20);
  }

  // The lines are split on CRLF and on bare LF. A line is kept when it contains any keyword,
  // ignoring letter case. Each kept line appears once, in its original order. Here "Tax_2014.pdf"
  // matches both "tax" and "2014" but is listed once, while "Folder : Bank" and "photo.jpg" match
  // neither. A bare "%" slot matches nothing. A `%` typed inside a word is taken literally here,
  // so "%ph%to%" does not find "photo.jpg".
  void matchingLines_data() {
    QTest::addColumn<QString>("filesKeywords");
    QTest::addColumn<Patterns>("keywords");
    QTest::addColumn<QStringList>("lines");
    const QString files = QStringLiteral("Tax_2014.pdf\r\nFolder : Bank\r\nTAX notice.txt\r\nphoto.jpg\r\n2014 summary.odt\r\n");
    QTest::newRow("two words, any case, each line once")
        << files << Patterns{"%tax%", "%2014%", "%", "%", "%"}
        << QStringList{"Tax_2014.pdf", "TAX notice.txt", "2014 summary.odt"};
    QTest::newRow("no keyword") << files << Patterns{"%", "%", "%", "%", "%"} << QStringList{};
    QTest::newRow("no line") << QString() << Patterns{"%tax%", "%", "%", "%", "%"} << QStringList{};
    QTest::newRow("percent typed inside a word") << files << Patterns{"%ph%to%", "%", "%", "%", "%"} << QStringList{};
    QTest::newRow("only percents typed") << files << Patterns{"%%%", "%", "%", "%", "%"} << QStringList{};
    QTest::newRow("bare line feeds") << QStringLiteral("a.pdf\nbank.pdf") << Patterns{"%BANK%", "%", "%", "%", "%"}
                                     << QStringList{"bank.pdf"};
  }
  void matchingLines() {
    QFETCH(QString, filesKeywords);
    QFETCH(Patterns, keywords);
    QFETCH(QStringList, lines);
    QCOMPARE(MatchingLines(filesKeywords, keywords), lines);
  }

  // The "code" column expands to two fields, volume and num_ordre, both taking the same direction,
  // while other columns map to themselves. `Click` sorts ascending on a new field and toggles on a
  // repeated one. `Forget` clears the field, so the next click starts ascending.
  void columnSort() {
    QCOMPARE(ResultsSortText(QStringLiteral("code"), false), QStringLiteral("volume ASC,num_ordre ASC"));
    QCOMPARE(ResultsSortText(QStringLiteral("code"), true), QStringLiteral("volume DESC,num_ordre DESC"));
    QCOMPARE(ResultsSortText(QStringLiteral("mots_cles1"), true), QStringLiteral("mots_cles1 DESC"));
    ColumnSort sort;
    QCOMPARE(sort.Click(QStringLiteral("code")), QStringLiteral("volume ASC,num_ordre ASC"));
    QCOMPARE(sort.Click(QStringLiteral("code")), QStringLiteral("volume DESC,num_ordre DESC"));
    QCOMPARE(sort.Click(QStringLiteral("code")), QStringLiteral("volume ASC,num_ordre ASC"));
    QCOMPARE(sort.Click(QStringLiteral("code")), QStringLiteral("volume DESC,num_ordre DESC"));
    QCOMPARE(sort.Click(QStringLiteral("mots_cles1")), QStringLiteral("mots_cles1 ASC"));
    QCOMPARE(sort.Click(QStringLiteral("mots_cles1")), QStringLiteral("mots_cles1 DESC"));
    // A new search: the next click sorts ascending again.
    sort.Forget();
    QVERIFY(sort.field().isEmpty());
    QCOMPARE(sort.Click(QStringLiteral("mots_cles1")), QStringLiteral("mots_cles1 ASC"));
  }
};

// Generates a main that uses a QCoreApplication, since no widget is shown. The moc include below
// supplies the Q_OBJECT code for a class defined in a .cpp file.
QTEST_GUILESS_MAIN(CriteriaTest)
#include "tst_criteria.moc"
