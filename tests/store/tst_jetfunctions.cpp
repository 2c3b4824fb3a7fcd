// Format, IIf, IsNumeric and the case-insensitive "like" as the statement texts
// use them, on a real catalogue connection.
#include "adhoc.h"
#include "catalogue.h"

#include "store/datamodule.h"

#include <QtTest>

using namespace qvo;

namespace {

// A result as "NULL", "int:<n>" or "text:<s>", so that a number and its text
// never pass for each other.
QString shown(const QVariant& v) {
  if (!v.isValid()) return QStringLiteral("NULL");
  if (v.typeId() == QMetaType::LongLong) return QStringLiteral("int:") + v.toString();
  if (v.typeId() == QMetaType::QString) return QStringLiteral("text:") + v.toString();
  return QStringLiteral("other:") + v.toString();
}

}  // namespace

class JetFunctionsTest : public QObject {
  Q_OBJECT

  test::OpenCatalogue fixture_;

  void addExpressionColumns() {
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");
  }
  void checkExpression() {
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    QCOMPARE(shown(test::scalar(fixture_.data->ADOConnection1, QStringLiteral("select ") + expression)), expected);
  }

 private slots:
  void init() { fixture_.open(); }
  void cleanup() { fixture_.close(); }

  void format_data() {
    addExpressionColumns();
    QTest::newRow("pads to four") << "format(7, '0000')" << "text:0007";
    QTest::newRow("four digits") << "format(1003, '0000')" << "text:1003";
    QTest::newRow("longer than pattern") << "format(12345, '0000')" << "text:12345";
    QTest::newRow("at least two") << "format(7, '0#')" << "text:07";
    QTest::newRow("zero") << "format(0, '0#')" << "text:00";
    QTest::newRow("optional tens") << "format(7, '#0')" << "text:7";
    QTest::newRow("three digits kept") << "format(123, '0#')" << "text:123";
    QTest::newRow("negative") << "format(-5, '0000')" << "text:-0005";
    QTest::newRow("text number") << "format('7', '0#')" << "text:07";
    QTest::newRow("text number with blanks") << "format(' 12 ', '0000')" << "text:0012";
    QTest::newRow("not a number") << "format('abc', '0000')" << "text:abc";
    QTest::newRow("number then letters") << "format('12abc', '0#')" << "text:12abc";
    QTest::newRow("empty text") << "format('', '0000')" << "text:";
    QTest::newRow("NULL") << "format(NULL, '0000')" << "NULL";
    QTest::newRow("subject code") << "format(1003, '0000')||'-'||format(7, '0#')" << "text:1003-07";
    QTest::newRow("code without folder") << "format(NULL, '0000')||'-'||format(NULL, '0#')" << "NULL";
  }
  void format() { checkExpression(); }

  void iif_data() {
    addExpressionColumns();
    QTest::newRow("Jet yes") << "iif(-1, 'a', 'b')" << "text:a";
    QTest::newRow("one") << "iif(1, 'a', 'b')" << "text:a";
    QTest::newRow("no") << "iif(0, 'a', 'b')" << "text:b";
    QTest::newRow("NULL condition") << "iif(NULL, 'a', 'b')" << "text:b";
    QTest::newRow("test for NULL") << "iif((NULL is null), '', 'x')" << "text:";
    QTest::newRow("NULL chosen") << "iif(-1, NULL, 'b')" << "NULL";
    QTest::newRow("number kept") << "iif(0, 'a', 5)" << "int:5";
  }
  void iif() { checkExpression(); }

  void isNumeric_data() {
    addExpressionColumns();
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
    QTest::newRow("hexadecimal") << "isnumeric('0x1A')" << "int:0";
    QTest::newRow("infinity") << "isnumeric('inf')" << "int:0";
    // How the subject query asks for "no DVD number".
    QTest::newRow("not, on empty") << "(not isnumeric(''))" << "int:1";
    QTest::newRow("not, on number") << "(not isnumeric(7))" << "int:0";
  }
  void isNumeric() { checkExpression(); }

  void like_data() {
    QTest::addColumn<QVariant>("text");
    QTest::addColumn<QVariant>("pattern");
    QTest::addColumn<QString>("expected");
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
    QTest::newRow("empty by one character") << t("") << t("_") << "no";
    QTest::newRow("needs backtracking") << t("mississippi") << t("%iss%ipp%") << "yes";
    QTest::newRow("backtracking fails") << t("mississippi") << t("%iss%ipx%") << "no";
    QTest::newRow("NULL text") << null << t("%") << "NULL";
    QTest::newRow("NULL pattern") << t("x") << null << "NULL";
    QTest::newRow("year") << QVariant(2014) << t("20%") << "yes";
    QTest::newRow("other century") << QVariant(1999) << t("20%") << "no";
    QTest::newRow("Jet yes") << QVariant(-1) << t("-1") << "yes";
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

  // A year column is matched by a text pattern, as the year filter does it.
  void yearsMatchATextPattern() {
    Connection& db = fixture_.data->ADOConnection1;
    for (int year : {2014, 1999, 2020})
      test::exec(db, QStringLiteral("insert into qvo_data(volume, num_ordre, mots_cles, securite, annee) values (1003, :p1, 'tax', 3, :p2)"),
                 {year % 100, year});
    Statement* s = fixture_.data->Similar_Subjects;
    s->ParamByName(QStringLiteral("vmots_cles")) = QStringLiteral("%TAX%");
    s->ParamByName(QStringLiteral("vannee")) = QStringLiteral("20%");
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
