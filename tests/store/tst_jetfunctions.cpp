// Format, IIf, IsNumeric, the case-insensitive "like" and the QVOCASE order as
// the statement texts use them, on a real catalogue connection. Also run under
// a German locale (see CMakeLists.txt): numbers never follow the user's locale.
#include "adhoc.h"
#include "catalogue.h"
#include "testlocale.h"

#include "store/datamodule.h"
#include "store/dberror.h"
#include "store/jetsql.h"

#include <QRandomGenerator>
#include <QtTest>
#include <algorithm>

using namespace qvo;

namespace {

// A result as "NULL", "int:<n>" or "text:<s>", so that a number and its text
// never pass for each other.
QString shown(const QVariant& v) {
  // An invalid QVariant stands for SQL NULL.
  if (!v.isValid()) return QStringLiteral("NULL");
  if (v.typeId() == QMetaType::LongLong) return QStringLiteral("int:") + v.toString();
  if (v.typeId() == QMetaType::QString) return QStringLiteral("text:") + v.toString();
  // QString::number uses six significant digits and prints infinity as "inf", which the format
  // rows for 1e999 rely on.
  if (v.typeId() == QMetaType::Double) return QStringLiteral("real:") + QString::number(v.toDouble());
  return QStringLiteral("other:") + v.toString();
}

}  // namespace

class JetFunctionsTest : public QObject {
  Q_OBJECT

  test::OpenCatalogue fixture_;

  // The format, iif and isNumeric data use the same two columns: an SQL expression and its result
  // as shown() writes it.
  void addExpressionColumns() {
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");
  }
  void checkExpression() {
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    // The expression is run as "select <expression>" and its one value is compared in shown()
    // form, so a type change fails as surely as a changed value.
    QCOMPARE(shown(test::scalar(fixture_.data->ADOConnection1, QStringLiteral("select ") + expression)), expected);
  }

  // Valid only between init and cleanup, when the fixture is open.
  Connection& db() { return fixture_.data->ADOConnection1; }

  // Texts as the UTF-8 bytes the tests name them by.
  static QString u8(const char* s) { return QString::fromUtf8(s); }

 private slots:
  void initTestCase() { test::requireTestLocale(); }
  // The fixture is opened before and closed after every data row. The row counts in
  // keysDifferByAccentOnly rely on the table starting empty each time.
  void init() { fixture_.open(); }
  void cleanup() { fixture_.close(); }

  void format_data() {
    addExpressionColumns();
    // Each '0' in the pattern is a required digit, so 7 is padded to four places.
    QTest::newRow("pads to four") << "format(7, '0000')" << "text:0007";
    QTest::newRow("four digits") << "format(1003, '0000')" << "text:1003";
    QTest::newRow("longer than pattern") << "format(12345, '0000')" << "text:12345";
    QTest::newRow("at least two") << "format(7, '0#')" << "text:07";
    QTest::newRow("zero") << "format(0, '0#')" << "text:00";
    // '#' is an optional digit: with no tens, '#0' gives just "7".
    QTest::newRow("optional tens") << "format(7, '#0')" << "text:7";
    QTest::newRow("three digits kept") << "format(123, '0#')" << "text:123";
    // The sign comes before the padding: -5 gives "-0005", not "00-5".
    QTest::newRow("negative") << "format(-5, '0000')" << "text:-0005";
    QTest::newRow("text number") << "format('7', '0#')" << "text:07";
    // Text is formatted as a number after surrounding blanks are trimmed. Text that is not wholly
    // a number, such as 'abc' or '12abc', comes back unchanged.
    QTest::newRow("text number with blanks") << "format(' 12 ', '0000')" << "text:0012";
    QTest::newRow("not a number") << "format('abc', '0000')" << "text:abc";
    QTest::newRow("number then letters") << "format('12abc', '0#')" << "text:12abc";
    QTest::newRow("empty text") << "format('', '0000')" << "text:";
    QTest::newRow("NULL") << "format(NULL, '0000')" << "NULL";
    // Concatenation with NULL is NULL, so a code with no folder number comes out NULL rather than
    // "-".
    QTest::newRow("subject code") << "format(1003, '0000')||'-'||format(7, '0#')" << "text:1003-07";
    QTest::newRow("code without folder") << "format(NULL, '0000')||'-'||format(NULL, '0#')" << "NULL";
    // The ends of the 64-bit range, and reals beyond it: every digit, no
    // doubled sign.
    QTest::newRow("smallest integer") << "format(-9223372036854775807 - 1, '0000')" << "text:-9223372036854775808";
    QTest::newRow("largest integer") << "format(9223372036854775807, '0000')" << "text:9223372036854775807";
    QTest::newRow("smallest integer as text") << "format('-9223372036854775808', '0#')" << "text:-9223372036854775808";
    QTest::newRow("text past 64 bits") << "format('9223372036854775808', '0#')" << "text:9223372036854775808";
    QTest::newRow("real past 64 bits") << "format(1e20, '0000')" << "text:100000000000000000000";
    QTest::newRow("negative real past 64 bits") << "format(-1e20, '0000')" << "text:-100000000000000000000";
    QTest::newRow("real 2^63") << "format(9223372036854775808.0, '0')" << "text:9223372036854775808";
    QTest::newRow("real just below 2^63") << "format(9223372036854774784.0, '0')" << "text:9223372036854774784";
    // The largest double has 309 integer digits, and every one is written out, not shown as an
    // exponent.
    QTest::newRow("largest real") << "length(format(1.7976931348623157e308, '0'))" << "int:309";
    // Infinity stays a real value rather than becoming text.
    QTest::newRow("infinity kept") << "format(1e999, '0000')" << "real:inf";
    QTest::newRow("negative infinity kept") << "format(-1e999, '0000')" << "real:-inf";
    // '1e400' does not fit in a double, so it is returned as the text it was.
    QTest::newRow("text past the reals kept") << "format('1e400', '0000')" << "text:1e400";
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3, not the even neighbour 2.
    QTest::newRow("half rounds away from zero") << "format(2.5, '0000')" << "text:0003";
    QTest::newRow("negative half") << "format(-2.5, '0000')" << "text:-0003";
    // -0.4 rounds to zero and is written without a minus sign.
    QTest::newRow("rounds to zero, no sign") << "format(-0.4, '00')" << "text:00";
    QTest::newRow("decimal text") << "format('2.5', '0')" << "text:3";
    QTest::newRow("decimal comma is not a number") << "format('2,5', '0')" << "text:2,5";
  }
  void format() { checkExpression(); }

  void iif_data() {
    addExpressionColumns();
    // Any non-zero condition, such as -1 (Jet's true), picks the second argument. Zero and NULL
    // pick the third.
    QTest::newRow("Jet yes") << "iif(-1, 'a', 'b')" << "text:a";
    QTest::newRow("one") << "iif(1, 'a', 'b')" << "text:a";
    QTest::newRow("no") << "iif(0, 'a', 'b')" << "text:b";
    QTest::newRow("NULL condition") << "iif(NULL, 'a', 'b')" << "text:b";
    QTest::newRow("test for NULL") << "iif((NULL is null), '', 'x')" << "text:";
    QTest::newRow("NULL chosen") << "iif(-1, NULL, 'b')" << "NULL";
    // The chosen argument keeps its type: 5 comes back as an integer, not as the text "5".
    QTest::newRow("number kept") << "iif(0, 'a', 5)" << "int:5";
    // A text condition is read as a number: '0.5' is non-zero and picks 'a', and '0.0' is zero and
    // picks 'b'.
    QTest::newRow("decimal text") << "iif('0.5', 'a', 'b')" << "text:a";
    QTest::newRow("zero as decimal text") << "iif('0.0', 'a', 'b')" << "text:b";
  }
  void iif() { checkExpression(); }

  void isNumeric_data() {
    addExpressionColumns();
    // True is -1 and false is 0, as in Jet, not SQLite's 1.
    QTest::newRow("integer") << "isnumeric(12)" << "int:-1";
    QTest::newRow("real") << "isnumeric(1.5)" << "int:-1";
    QTest::newRow("text integer") << "isnumeric('7')" << "int:-1";
    QTest::newRow("blanks around") << "isnumeric(' 12 ')" << "int:-1";
    QTest::newRow("negative decimal") << "isnumeric('-3.5')" << "int:-1";
    QTest::newRow("exponent") << "isnumeric('1e3')" << "int:-1";
    QTest::newRow("NULL") << "isnumeric(NULL)" << "int:0";
    QTest::newRow("empty") << "isnumeric('')" << "int:0";
    QTest::newRow("blank") << "isnumeric(' ')" << "int:0";
    QTest::newRow("letters") << "isnumeric('abc')" << "int:0";
    QTest::newRow("number then letters") << "isnumeric('12abc')" << "int:0";
    QTest::newRow("sign alone") << "isnumeric('-')" << "int:0";
    // Only decimal notation counts: hexadecimal, 'inf' and a value beyond a double's range are not
    // numbers.
    QTest::newRow("hexadecimal") << "isnumeric('0x1A')" << "int:0";
    QTest::newRow("infinity") << "isnumeric('inf')" << "int:0";
    QTest::newRow("decimal point") << "isnumeric('1.5')" << "int:-1";
    QTest::newRow("no whole part") << "isnumeric('.5')" << "int:-1";
    QTest::newRow("point alone") << "isnumeric('.')" << "int:0";
    QTest::newRow("decimal comma") << "isnumeric('1,5')" << "int:0";
    QTest::newRow("leading plus") << "isnumeric('+2')" << "int:-1";
    QTest::newRow("two signs") << "isnumeric('+-2')" << "int:0";
    QTest::newRow("beyond a double") << "isnumeric('1e400')" << "int:0";
    QTest::newRow("exponent alone") << "isnumeric('e5')" << "int:0";
    // How the subject query asks for "no DVD number".
    QTest::newRow("not, on empty") << "(not isnumeric(''))" << "int:1";
    QTest::newRow("not, on number") << "(not isnumeric(7))" << "int:0";
  }
  void isNumeric() { checkExpression(); }

  void like_data() {
    // QVariant columns let a row bind NULL or an integer, not only text.
    QTest::addColumn<QVariant>("text");
    QTest::addColumn<QVariant>("pattern");
    QTest::addColumn<QString>("expected");
    // A default-constructed QVariant binds as SQL NULL.
    const QVariant null;
    auto t = [](const char* s) { return QVariant(QString::fromUtf8(s)); };
    QTest::newRow("accented capitals") << t("ÉCOLE") << t("%éc%") << "yes";
    QTest::newRow("accented small") << t("école") << t("%ÉC%") << "yes";
    QTest::newRow("ASCII case") << t("Tax return") << t("%TAX%") << "yes";
    QTest::newRow("Cyrillic case") << t("МОСКВА") << t("москва") << "yes";
    QTest::newRow("one character") << t("abc") << t("a_c") << "yes";
    QTest::newRow("one character, none there") << t("ac") << t("a_c") << "no";
    QTest::newRow("one accented character") << t("été") << t("_t_") << "yes";
    QTest::newRow("anchored start") << t("abc") << t("b%") << "no";
    QTest::newRow("everything") << t("abc") << t("%") << "yes";
    QTest::newRow("empty by everything") << t("") << t("%") << "yes";
    QTest::newRow("several percents, accented text") << t("école d'été") << t("%%%") << "yes";
    QTest::newRow("several percents, empty text") << t("") << t("%%") << "yes";
    // A NULL operand makes like NULL, so neither branch of the query's case is taken and it
    // answers 'NULL'.
    QTest::newRow("several percents, NULL text") << null << t("%%") << "NULL";
    QTest::newRow("empty by one character") << t("") << t("_") << "no";
    QTest::newRow("needs backtracking") << t("mississippi") << t("%iss%ipp%") << "yes";
    QTest::newRow("backtracking fails") << t("mississippi") << t("%iss%ipx%") << "no";
    QTest::newRow("NULL text") << null << t("%") << "NULL";
    QTest::newRow("NULL pattern") << t("x") << null << "NULL";
    // The integer is matched as its text: 2014 reads as "2014" and so matches "20%".
    QTest::newRow("year") << QVariant(2014) << t("20%") << "yes";
    QTest::newRow("other century") << QVariant(1999) << t("20%") << "no";
    QTest::newRow("Jet yes") << QVariant(-1) << t("-1") << "yes";
    // é written as one character or as e and a combining accent.
    QTest::newRow("decomposed text") << t("e\u0301cole") << t("%école%") << "yes";
    QTest::newRow("decomposed pattern") << t("ÉCOLE") << t("%e\u0301c%") << "yes";
    QTest::newRow("one decomposed character") << t("e\u0301te\u0301") << t("_t_") << "yes";
    // e with a combining accent counts as one character, so "__" wants two and fails.
    QTest::newRow("decomposed, two characters") << t("e\u0301") << t("__") << "no";
    QTest::newRow("accent counts") << t("école") << t("ecole") << "no";
    QTest::newRow("accent counts in pattern") << t("ecole") << t("%é%") << "no";
    // g followed by U+0308 has no single precomposed character, yet the mark stays with its
    // letter, so the text does not start with a bare "g".
    QTest::newRow("mark without precomposed form") << t("g\u0308x") << t("g%") << "no";
    QTest::newRow("letter with its mark is one") << t("g\u0308x") << t("_x") << "yes";
    QTest::newRow("sharp s") << t("STRASSE") << t("straße") << "yes";
    // The folded text is what "_" counts in: ß folds to two letters.
    QTest::newRow("sharp s is two letters") << t("Straße") << t("stra__e") << "yes";
    // The ligature folds to the two letters "fi", so "fi%" matches.
    QTest::newRow("ligature") << t("ﬁchier") << t("fi%") << "yes";
    QTest::newRow("full-width") << t("ＡＢＣ") << t("abc") << "yes";
    // Final sigma and medial sigma fold alike.
    QTest::newRow("Greek final sigma") << t("ΣΟΦΟΣ") << t("σοφος") << "yes";
    QTest::newRow("ASCII pattern, accented text") << t("Été 2014") << t("%2014") << "yes";
    // An ASCII pattern still respects accents: "ete" does not match "Été".
    QTest::newRow("ASCII pattern misses accented text") << t("Été 2014") << t("ete%") << "no";
    // The keywords' shape, "%word%", is matched run by run, sixteen places at a time.
    QTest::newRow("empty pattern, empty text") << t("") << t("") << "yes";
    // An empty pattern matches only empty text.
    QTest::newRow("empty pattern") << t("a") << t("") << "no";
    QTest::newRow("run past the first sixteen") << t("scan_2014-03-02_11.pdf\r\nCar Insurance 12.pdf") << t("%insurance%") << "yes";
    QTest::newRow("run ending the long text") << t("scan_2014-03-02_11.pdf IMG_1234.jpg INSURANCE") << t("%insurance%") << "yes";
    QTest::newRow("run nowhere in the long text") << t("scan_2014-03-02_11.pdf IMG_1234.jpg insuranc") << t("%insurance%") << "no";
    // The first 15 characters come before the run, so "INSURANCE" starts at the last place of the
    // first sixteen and ends in the next block.
    QTest::newRow("run across a block's end") << t("0123456789abcdeINSURANCE") << t("%insurance%") << "yes";
    QTest::newRow("runs in their order") << t("invoice for the car, insurance paid") << t("%car%insurance%") << "yes";
    QTest::newRow("runs in the other order") << t("insurance paid for the car") << t("%car%insurance%") << "no";
    // Many false starts on 'a' come before the match, so the search must retry from each place,
    // not skip past them.
    QTest::newRow("first letter many times") << t("aaaaaaaaaaaaaaaaaaaaaaaaab") << t("%aab%") << "yes";
    QTest::newRow("digits first") << t("a long line of text, then 2014-03 and more") << t("%2014-03%") << "yes";
    QTest::newRow("prefix") << t("CAR INSURANCE") << t("car%") << "yes";
    QTest::newRow("suffix missed") << t("cars") << t("%car") << "no";
    // "aba" has only three characters, while "ab" and "ba" need four; the two runs may not share a
    // character.
    QTest::newRow("last run overlaps the first") << t("aba") << t("ab%ba") << "no";
    QTest::newRow("first and last runs") << t("abba") << t("ab%ba") << "yes";
    // '@' and '`' come just before 'A' and 'a' in ASCII. Folding must not treat them as a case
    // pair, as adding or removing the case bit would.
    QTest::newRow("letter and its neighbour in the table") << t("@BC") << t("%`bc%") << "no";
  }
  void like() {
    QFETCH(QVariant, text);
    QFETCH(QVariant, pattern);
    QFETCH(QString, expected);
    const QVariant r = test::scalar(
        fixture_.data->ADOConnection1,
        QStringLiteral("select case when :p1 like :p2 then 'yes' when not (:p3 like :p4) then 'no' else 'NULL' end"),
        {text, pattern, text, pattern});
    QCOMPARE(r.toString(), expected);
  }

  void likeWithEscape_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("escape");
    QTest::addColumn<QString>("expected");
    QTest::newRow("escaped percent") << "100%" << "100\\%" << "\\" << "yes";
    QTest::newRow("escaped percent is no wildcard") << "1000" << "100\\%" << "\\" << "no";
    QTest::newRow("escaped underscore") << "a_b" << "a!_b" << "!" << "yes";
    QTest::newRow("escaped underscore is no wildcard") << "axb" << "a!_b" << "!" << "no";
    // é escapes the '%' so it is matched literally. The final é is an escape with nothing after
    // it, so the pattern cannot match.
    QTest::newRow("accented escape, one left at the end") << u8("x%É") << u8("xé%é") << u8("é") << "no";
    // The escape character is compared case-insensitively too: 'É' escapes the 'é' in the pattern,
    // making the '%' a literal.
    QTest::newRow("accented escape, matched") << u8("x%") << u8("xé%") << u8("É") << "yes";
    QTest::newRow("escape alone at the end") << u8("a!") << u8("a!") << u8("!") << "no";
    QTest::newRow("escaped escape") << u8("a!") << u8("a!!") << u8("!") << "yes";
    // With '%' as the escape, "%%" is one literal percent sign, not two wildcards.
    QTest::newRow("percent escaping itself") << u8("x") << u8("%%") << u8("%") << "no";
    QTest::newRow("percent escaping itself, matched") << u8("%") << u8("%%") << u8("%") << "yes";
    // An escape must be exactly one character; longer or empty escapes raise an error, not a false
    // result.
    QTest::newRow("escape of two characters") << "a" << "a" << "ab" << "error";
    QTest::newRow("empty escape") << "a" << "a" << "" << "error";
  }
  void likeWithEscape() {
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(QString, escape);
    QFETCH(QString, expected);
    QString result;
    try {
      result = test::scalar(db(), QStringLiteral("select case when :p1 like :p2 escape :p3 then 'yes' else 'no' end"),
                            {text, pattern, escape})
                   .toString();
    } catch (const DbError& e) {
      // The error's exact message is checked, and "error" then becomes the result, so a row that
      // expects a match fails if an error is raised.
      QCOMPARE(e.message(), QStringLiteral("adhoc: ESCAPE expression must be a single character"));
      result = QStringLiteral("error");
    }
    QCOMPARE(result, expected);
  }

  // Lists sort as people read: accented letters beside their base letter, case
  // ignored, digits before letters.
  void order_data() {
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("sorted");
    QTest::newRow("accents and case") << QStringList{"Zebra", u8("été"), "abc", u8("ÉCOLE")}
                                      << QStringList{"abc", u8("ÉCOLE"), u8("été"), "Zebra"};
    QTest::newRow("accent after its letter") << QStringList{u8("côté"), "cote", u8("côte"), u8("coté")}
                                             << QStringList{"cote", u8("coté"), u8("côte"), u8("côté")};
    QTest::newRow("case only ties, then next letter") << QStringList{"tax B", "Tax a", "TAX c"}
                                                      << QStringList{"Tax a", "tax B", "TAX c"};
    // Digits sort before letters and compare character by character, so "10" comes before "9".
    QTest::newRow("digits, then letters") << QStringList{"b", "10", "A", "9"} << QStringList{"10", "9", "A", "b"};
    QTest::newRow("Cyrillic") << QStringList{u8("Вода"), u8("борщ"), u8("Ёж"), u8("еда")}
                              << QStringList{u8("борщ"), u8("Вода"), u8("еда"), u8("Ёж")};
    QTest::newRow("Latin before Greek") << QStringList{u8("Ωμέγα"), u8("ábaco"), u8("Αλφα")}
                                        << QStringList{u8("ábaco"), u8("Αλφα"), u8("Ωμέγα")};
  }
  void order() {
    QFETCH(QStringList, stored);
    QFETCH(QStringList, sorted);
    // The values go into a fresh lieux table, then come back out in two ways.
    for (const QString& place : stored) test::exec(db(), QStringLiteral("insert into lieux(lieu) values (:p1)"), {place});
    // Through the key's index, and through a sort of its own.
    QCOMPARE(test::column(db(), QStringLiteral("select lieu from lieux order by lieu")), sorted);
    // Appending '' keeps the key's index from giving the order, so the explicit collation sort
    // must give the same list.
    QCOMPARE(test::column(db(), QStringLiteral("select lieu || '' as l from lieux order by l collate QVOCASE")), sorted);
  }

  void equality_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("equal");
    QTest::newRow("case") << "Tax" << "tAX" << true;
    QTest::newRow("accented capitals") << u8("ÉCOLE") << u8("école") << true;
    QTest::newRow("composed and decomposed") << u8("\u00e9t\u00e9") << u8("e\u0301te\u0301") << true;
    QTest::newRow("accent") << "ecole" << u8("école") << false;
    QTest::newRow("other accent") << u8("côte") << u8("coté") << false;
    // Unlike like, which folds ß to "ss", equality does not treat "Straße" and "STRASSE" as the
    // same.
    QTest::newRow("sharp s") << u8("Straße") << "STRASSE" << false;
    QTest::newRow("ligature") << u8("ﬁchier") << "FICHIER" << true;
    QTest::newRow("full-width") << u8("ＡＢＣ") << "abc" << true;
    QTest::newRow("soft hyphen ignored") << u8("ab\u00adc") << "abc" << true;
    QTest::newRow("space") << "ab" << "a b" << false;
  }
  void equality() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, equal);
    // Both argument orders are checked, so the comparison must also be symmetric.
    QCOMPARE(test::scalar(db(), QStringLiteral("select :p1 = :p2 collate QVOCASE"), {a, b}).toInt(), int(equal));
    QCOMPARE(test::scalar(db(), QStringLiteral("select :p1 = :p2 collate QVOCASE"), {b, a}).toInt(), int(equal));
  }

  // A key may be stored once in any case or normal form, and once per accent.
  void keysDifferByAccentOnly_data() {
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("stored");
    QTest::newRow("without the accent") << "ecole" << true;
    QTest::newRow("other accent") << u8("écolè") << true;
    QTest::newRow("capitals") << u8("ÉCOLE") << false;
    QTest::newRow("decomposed") << u8("e\u0301cole") << false;
  }
  void keysDifferByAccentOnly() {
    QFETCH(QString, second);
    QFETCH(bool, stored);
    // 'école' is always stored first; the row's spelling is then inserted beside it.
    test::exec(db(), QStringLiteral("insert into categorie(categorie, sl) values (:p1, 3)"), {u8("école")});
    try {
      test::exec(db(), QStringLiteral("insert into categorie(categorie, sl) values (:p1, 3)"), {second});
      // Reached only if the insert succeeded, which the row must expect.
      QVERIFY2(stored, "a second spelling of the same key was stored");
    } catch (const DbError& e) {
      QVERIFY2(!stored, qPrintable(e.message()));
      // A refused insert must fail on the key's uniqueness and not for some other reason.
      QCOMPARE(e.message(), QStringLiteral("adhoc: UNIQUE constraint failed: categorie.categorie"));
    }
    QCOMPARE(test::scalar(db(), QStringLiteral("select count(*) from categorie")).toInt(), stored ? 2 : 1);
    // The key is found in any of its spellings.
    QCOMPARE(test::scalar(db(), QStringLiteral("select count(*) from categorie where categorie = :p1"), {u8("E\u0301COLE")}).toInt(), 1);
  }

  // ASCII texts are compared through a table drawn from the collation; it
  // must give ICU's answer. Every text of up to two ASCII characters (control
  // characters, which ICU ignores, included), sorted by ICU, keeps its order
  // under the table, and so do random longer texts.
  void asciiTableAgreesWithIcu() {
    const jet::TextOrder order;
    // Without the table, compare would fall back to ICU and the test would prove nothing.
    QVERIFY(jet::TextOrder::hasAsciiTable());
    // The empty text, 128 single characters and 128 × 128 pairs give 16,513 texts.
    std::vector<std::string> texts{""};
    for (int a = 0; a < 128; ++a) {
      texts.push_back(std::string(1, char(a)));
      for (int b = 0; b < 128; ++b) texts.push_back(std::string{char(a), char(b)});
    }
    // A stable sort keeps texts that ICU finds equal side by side, so each equal pair is also
    // checked between neighbours.
    std::stable_sort(texts.begin(), texts.end(),
                     [&](const std::string& x, const std::string& y) { return order.compareWithIcu(x, y) < 0; });
    // Reduces any comparison result to -1, 0 or 1, since only its sign matters.
    auto sign = [](int c) { return (c > 0) - (c < 0); };
    for (std::size_t i = 0; i + 1 < texts.size(); ++i) {
      const int icu = sign(order.compareWithIcu(texts[i], texts[i + 1]));
      // Each neighbouring pair is compared in both directions, so the table must also be
      // antisymmetric, and give 0 both ways where ICU does.
      if (sign(order.compare(texts[i], texts[i + 1])) != icu || sign(order.compare(texts[i + 1], texts[i])) != -icu)
        QFAIL(qPrintable(QStringLiteral("'%1' and '%2'").arg(QString::fromLatin1(texts[i]), QString::fromLatin1(texts[i + 1]))));
    }
    // A fixed seed repeats the same texts on every run, so a failure can be reproduced.
    QRandomGenerator random(20240501);
    // The literal is split after "\x01" so that "eE", both hex digits, is not read as part of the
    // escape.
    const std::string alphabet = "aAbBzZ09 -_.,'\t\x01" "eE";
    auto randomText = [&] {
      // Each random text has 0 to 8 characters.
      std::string t(std::size_t(random.bounded(9)), ' ');
      for (char& c : t) c = alphabet[std::size_t(random.bounded(int(alphabet.size())))];
      return t;
    };
    for (int i = 0; i < 20000; ++i) {
      const std::string x = randomText(), y = randomText();
      if (sign(order.compare(x, y)) != sign(order.compareWithIcu(x, y)))
        QFAIL(qPrintable(QStringLiteral("'%1' and '%2'").arg(QString::fromLatin1(x), QString::fromLatin1(y))));
    }
  }

  // Texts whose ASCII part decides nothing go to ICU: a mark after an ASCII
  // character can change it ("=" and U+0338 are "≠"), an ignored character
  // can follow. Random texts mixing them get ICU's answer.
  void mixedTextsGetIcusOrder() {
    const jet::TextOrder order;
    // The pieces mix ASCII, a control character, combining marks, a precomposed é, a zero-width
    // space and "≠", so a text's ASCII part can be changed or extended by what follows it.
    const char* const pieces[] = {"a", "B", "=", "<", "z", " ", "\x01", "\u0338", "\u0301", "\u00e9", "\u200b", "\u2260", "E"};
    QRandomGenerator random(7);
    auto randomText = [&] {
      std::string t;
      // Each random text has 0 to 5 pieces.
      for (int k = random.bounded(6); k > 0; --k) t += pieces[random.bounded(int(std::size(pieces)))];
      return t;
    };
    auto sign = [](int c) { return (c > 0) - (c < 0); };
    for (int i = 0; i < 20000; ++i) {
      const std::string x = randomText(), y = randomText();
      if (sign(order.compare(x, y)) != sign(order.compareWithIcu(x, y)))
        QFAIL(qPrintable(QStringLiteral("'%1' and '%2'").arg(QString::fromStdString(x), QString::fromStdString(y))));
    }
    // "=" with U+0338 must not be judged by its ASCII "=" alone: it must differ from "=" as ICU
    // says.
    QCOMPARE(order.compare("=\u0338", "="), order.compareWithIcu("=\u0338", "="));
    QVERIFY(order.compare("=\u0338", "=") != 0);
    // The zero-width space is ignored, so "ab" followed by it equals "ab".
    QCOMPARE(order.compare("ab\u200b", "ab"), 0);
  }

  // like folds Latin texts through a table drawn from ICU: every code point it
  // covers, alone and among others, folds as ICU folds it.
  void likeFoldsLatinAsIcu() {
    // With icuOnly true the folding goes through ICU alone; with false it may use the table. The
    // two forms must match.
    auto form = [](const std::string& text, bool icuOnly) { return QString::fromStdU16String(jet::likeFoldedForm(text, icuOnly)); };
    // Every code point below U+0300, where the combining marks begin, is folded by both routes.
    for (char32_t c = 0; c < 0x300; ++c) {
      const std::string text = QString::fromUcs4(&c, 1).toStdString();
      QCOMPARE(form(text, false), form(text, true));
    }
    // The random pieces include ß, ligatures, a soft hyphen, a decomposed é and a lone U+0308, so
    // table and ICU folding must also agree on how one character affects its neighbours.
    const char* const pieces[] = {"a", "É", "ß", "ǅ", "ŉ", "¨", "µ", "½", "\u00ad", "e\u0301", "İ", "ﬁ", "Σ", "x", "\u0308", " "};
    QRandomGenerator random(11);
    for (int i = 0; i < 5000; ++i) {
      std::string text;
      for (int k = random.bounded(8); k > 0; --k) text += pieces[random.bounded(int(std::size(pieces)))];
      QCOMPARE(form(text, false), form(text, true));
    }
    // The folded form separates characters with '|'. Both É and e with a combining accent become
    // one "é".
    QCOMPARE(form("\u00c9te\u0301", false), QString::fromUtf8("é|t|é"));
    // ß folds to two characters, "s|s".
    QCOMPARE(form("Stra\u00dfe", false), QStringLiteral("s|t|r|a|s|s|e"));
  }

  // A year column is matched by a text pattern, as the year filter does it.
  void yearsMatchATextPattern() {
    Connection& db = fixture_.data->ADOConnection1;
    for (int year : {2014, 1999, 2020})
      test::exec(db, QStringLiteral("insert into qvo_data(volume, num_ordre, mots_cles, securite, annee) values (1003, :p1, 'tax', 3, :p2)"),
                 {year % 100, year});
    Statement* s = fixture_.data->Similar_Subjects;
    s->ParamByName(QStringLiteral("vmots_cles")) = QStringLiteral("%TAX%");
    // The year column holds integers but is matched by the text pattern "20%", so 1999 is left
    // out.
    s->ParamByName(QStringLiteral("vannee")) = QStringLiteral("20%");
    // "%" matches any volume.
    s->ParamByName(QStringLiteral("vvolume")) = QStringLiteral("%");
    s->ParamByName(QStringLiteral("vid")) = 0;
    s->Open();
    QStringList years;
    for (; !s->Eof(); s->Next()) years << s->FieldByName(QStringLiteral("annee")).asString();
    QCOMPARE(years, (QStringList{"2014", "2020"}));
  }
};

QTEST_GUILESS_MAIN(JetFunctionsTest)
#include "tst_jetfunctions.moc"
