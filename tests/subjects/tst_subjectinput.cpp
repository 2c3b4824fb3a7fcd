// The subject editor's nine checks, in order, with their messages; the
// main keywords that would not name one folder inside the subject folder;
// the duplicate test against a real catalogue.
#include "catalogue.h"
#include "scripteddialogs.h"
#include "subjectrows.h"

#include "store/config.h"
#include "store/datamodule.h"
#include "subjects/subjectinput.h"

#include <QtTest>

using namespace qvo;

namespace {

// A new subject that passes every check.
SubjectInput validInput() {
  // Every field here is accepted: privacy 2 and createFolder 0 pass, while the rows below use -1
  // for "none chosen" in both. duplicateVolume "1003" is the volume the duplicate test searches,
  // matching a volume that init inserts.
  SubjectInput in;
  in.keywords = QStringLiteral("Tax return");
  in.category = QStringLiteral("Tax");
  in.author = QStringLiteral("Bank");
  in.addressee = QStringLiteral("State");
  in.year = QStringLiteral("2015");
  in.privacy = 2;
  in.createFolderShown = true;
  in.createFolder = 0;
  in.duplicateVolume = QStringLiteral("1003");
  return in;
}

// Copies each key of a data row onto the matching SubjectInput field, so a row names only what it
// changes from validInput. An unknown key records a failure, so a misspelled key cannot leave the
// input valid by accident.
void apply(SubjectInput& in, const QVariantMap& changes) {
  for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
    const QString& k = it.key();
    // Text fields take the string form; privacy, create, shown and editable are read again from
    // the variant as int or bool.
    const QString v = it.value().toString();
    if (k == u"keywords") in.keywords = v;
    else if (k == u"category") in.category = v;
    else if (k == u"author") in.author = v;
    else if (k == u"addressee") in.addressee = v;
    else if (k == u"year") in.year = v;
    else if (k == u"privacy") in.privacy = it.value().toInt();
    else if (k == u"box") in.boxCode = v;
    else if (k == u"folio") in.folio = v;
    else if (k == u"start") in.startDvd = v;
    else if (k == u"end") in.endDvd = v;
    else if (k == u"create") in.createFolder = it.value().toInt();
    else if (k == u"shown") in.createFolderShown = it.value().toBool();
    else if (k == u"editable") in.keywordsEditable = it.value().toBool();
    else QFAIL(qPrintable(k));
  }
}

}  // namespace

// Lets SubjectField be a QTest column type and be read back with QFETCH.
Q_DECLARE_METATYPE(qvo::SubjectField)

class SubjectInputTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TestServices> services_;
  // Opened in init and closed in cleanup, so every test function and data row starts on a fresh
  // catalogue.
  test::OpenCatalogue fixture_;

  Connection& db() { return fixture_.data->ADOConnection1; }

 private slots:
  // The test services are created before the catalogue opens and are destroyed after it closes.
  // Volumes 1002 and 1003 exist in every run, so the duplicate rows can tell a subject in 1003
  // from one in 1002.
  void init() {
    services_ = std::make_unique<test::TestServices>();
    fixture_.open();
    test::insertReferenceRows(db());
    db().execute(QStringLiteral("insert into volumes(volume) values (1002), (1003);"));
  }
  void cleanup() {
    fixture_.close();
    services_.reset();
  }

  // Each row lists changes to validInput, the expected refusal message (empty when the input is
  // accepted) and the field the refusal points at.
  void checks_data() {
    QTest::addColumn<QVariantMap>("changes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<SubjectField>("field");
    // Used alone, without a hint line, when the year holds something other than digits (rows
    // "20a4" and "201 ").
    const QString invalid = QStringLiteral("Invalid input !");
    // A value left empty is named, with how to give it.
    const QString noKeywords = invalid + QStringLiteral("\nThe keywords are missing: type them in \"Keywords :\".");
    const QString noCategory = invalid + QStringLiteral("\nNo category is chosen in \"Category :\": choose one, or add one to the "
                                                        "list with the \"...\" button beside it.");
    const QString noAuthor = invalid + QStringLiteral("\nNo author is chosen in \"Author :\": choose one, or add one to the "
                                                      "organizations with the \"...\" button beside it.");
    const QString noAddressee = invalid + QStringLiteral("\nNo addressee is chosen in \"Intended to :\": choose one, or add one to "
                                                         "the organizations with the \"...\" button beside \"Author :\".");
    const QString noYear = invalid + QStringLiteral("\nThe year is missing: type it in \"Year :\", with 4 digits.");
    const QString noPrivacy = invalid + QStringLiteral("\nNo privacy is chosen in \"Privacy :\": choose one.");
    const QString year = QStringLiteral("Year must be 04 digits !");
    const QString letters = QStringLiteral("Invalid letters in main keywords !");
    QTest::newRow("valid") << QVariantMap{} << QString() << SubjectField::None;
    QTest::newRow("no keywords") << QVariantMap{{"keywords", ""}} << noKeywords << SubjectField::Keywords;
    // Blanks only count as missing, so keywords are trimmed before they are tested for emptiness.
    QTest::newRow("blank keywords") << QVariantMap{{"keywords", "   "}} << noKeywords << SubjectField::Keywords;
    QTest::newRow("no category") << QVariantMap{{"category", ""}} << noCategory << SubjectField::Category;
    QTest::newRow("no author") << QVariantMap{{"author", ""}} << noAuthor << SubjectField::Author;
    QTest::newRow("no addressee") << QVariantMap{{"addressee", ""}} << noAddressee << SubjectField::Addressee;
    QTest::newRow("no year") << QVariantMap{{"year", ""}} << noYear << SubjectField::Year;
    // Text that does not read as a number gets the bare message, while "999" gets the digits
    // message, so the number test comes before the range test.
    QTest::newRow("year not a number") << QVariantMap{{"year", "20a4"}} << invalid << SubjectField::Year;
    QTest::newRow("year with a blank") << QVariantMap{{"year", "201 "}} << invalid << SubjectField::Year;
    QTest::newRow("no privacy") << QVariantMap{{"privacy", -1}} << noPrivacy << SubjectField::Privacy;
    // A missing author is reported although the "/" in the keywords is also bad: every missing
    // value is checked before the keyword letters.
    QTest::newRow("missing value before bad letters") << QVariantMap{{"keywords", "a/b"}, {"author", ""}} << noAuthor
                                                      << SubjectField::Author;
    // With category, author and privacy all missing, only the category is named: the first missing
    // value in the order keywords, category, author, addressee, year, privacy is reported.
    QTest::newRow("first missing value named") << QVariantMap{{"category", ""}, {"author", ""}, {"privacy", -1}}
                                               << noCategory << SubjectField::Category;
    // The year must read as a number of at least 1000: 999 and 0999 (read as 999) are refused,
    // while 1000 and 9999 pass.
    QTest::newRow("year 999") << QVariantMap{{"year", "999"}} << year << SubjectField::Year;
    QTest::newRow("year 0999") << QVariantMap{{"year", "0999"}} << year << SubjectField::Year;
    QTest::newRow("year 1000") << QVariantMap{{"year", "1000"}} << QString() << SubjectField::None;
    QTest::newRow("year 9999") << QVariantMap{{"year", "9999"}} << QString() << SubjectField::None;
    QTest::newRow("year -999") << QVariantMap{{"year", "-999"}} << year << SubjectField::Year;
    // The year is checked before the keyword letters.
    QTest::newRow("year before letters") << QVariantMap{{"year", "999"}, {"keywords", "a:b"}} << year << SubjectField::Year;
    // Each of these keywords could not name one folder: path separators, a drive colon, wildcard
    // and quoting characters, "." or ".." as the whole name, and control characters.
    for (const char* k : {"Bills/2015", "a\\b", "C:drive", "why?", "star*", "say \"hi\"", "<tag>", "a|b", "..", ".",
                          "line\nbreak", "tab\there"})
      QTest::newRow(qPrintable(QStringLiteral("keywords %1").arg(QString::fromUtf8(k)))) << QVariantMap{{"keywords", k}}
                                                                                     << letters << SubjectField::Keywords;
    // 128 copies of U+00E9 make 256 bytes in UTF-8 and are refused, while 255 ASCII letters make
    // 255 bytes and pass. The limit is therefore counted in UTF-8 bytes and is at most 255.
    QTest::newRow("keywords of 256 bytes") << QVariantMap{{"keywords", QString(128, QChar(0xE9))}} << letters
                                           << SubjectField::Keywords;
    QTest::newRow("keywords of 255 bytes") << QVariantMap{{"keywords", QString(255, u'x')}} << QString()
                                           << SubjectField::None;
    // Dots are refused only when they make up the whole name.
    QTest::newRow("dots inside a name") << QVariantMap{{"keywords", "Invoice.2014..March"}} << QString()
                                        << SubjectField::None;
    // A folio without a box code points at the box code field, not at the folio.
    QTest::newRow("folio without box") << QVariantMap{{"folio", "12"}} << "Folio but no Box Code !" << SubjectField::BoxCode;
    QTest::newRow("folio not a number") << QVariantMap{{"folio", "12B"}, {"box", "B1"}} << "Invalid Folio Number !"
                                        << SubjectField::Folio;
    QTest::newRow("folio with box") << QVariantMap{{"folio", "12"}, {"box", "B1"}} << QString() << SubjectField::None;
    // DVD numbers need a folio. With both numbers given but no folio, the folio is named.
    QTest::newRow("DVD without folio") << QVariantMap{{"start", "3"}, {"end", "4"}} << "DVD N° but no Folio number !"
                                       << SubjectField::Folio;
    QTest::newRow("start DVD without end") << QVariantMap{{"folio", "12"}, {"box", "B1"}, {"start", "3"}}
                                           << "Start DVD N° but no End DVD N° !" << SubjectField::EndDvd;
    QTest::newRow("start DVD not a number") << QVariantMap{{"folio", "12"}, {"box", "B1"}, {"start", "3A"}, {"end", "4"}}
                                            << "Invalid DVD Number !" << SubjectField::StartDvd;
    // With only an end number, the missing start is named even though the folio is also missing.
    QTest::newRow("end DVD without start") << QVariantMap{{"end", "4"}} << "End DVD N° but no Start DVD N° !"
                                           << SubjectField::StartDvd;
    QTest::newRow("end DVD not a number") << QVariantMap{{"folio", "12"}, {"box", "B1"}, {"start", "3"}, {"end", "x"}}
                                          << "Invalid End DVD Number !" << SubjectField::EndDvd;
    QTest::newRow("DVD range") << QVariantMap{{"folio", "12"}, {"box", "B1"}, {"start", "3"}, {"end", "4"}} << QString()
                               << SubjectField::None;
    // A create-folder action is required only while that choice is shown, as the next row proves.
    QTest::newRow("create folder not chosen") << QVariantMap{{"create", -1}} << "Create folder action is missing !"
                                              << SubjectField::CreateFolder;
    QTest::newRow("create folder hidden") << QVariantMap{{"create", -1}, {"shown", false}} << QString()
                                          << SubjectField::None;
    // Keywords that cannot be edited skip the letter check, so characters refused above pass here.
    QTest::newRow("catalogued keywords are not checked") << QVariantMap{{"keywords", "Scan: 2015?"}, {"editable", false}}
                                                         << QString() << SubjectField::None;
    // Matches "Tax bill" in volume 1003 although the letter case differs. Year 2014 is the year
    // the rows inserted in checks are matched under.
    QTest::newRow("duplicate") << QVariantMap{{"keywords", "TAX BILL"}, {"year", "2014"}} << "Subject already exists !"
                               << SubjectField::Keywords;
    // The row without a volume still counts as a duplicate when the search is made in volume 1003.
    QTest::newRow("duplicate of a subject without folder") << QVariantMap{{"keywords", "loose"}, {"year", "2014"}}
                                                           << "Subject already exists !" << SubjectField::Keywords;
    // "Archived" lies in volume 1002 and duplicateVolume is 1003, so it does not clash.
    QTest::newRow("same keywords in another volume") << QVariantMap{{"keywords", "Archived"}, {"year", "2014"}}
                                                     << QString() << SubjectField::None;
  }
  void checks() {
    QFETCH(QVariantMap, changes);
    QFETCH(QString, message);
    QFETCH(SubjectField, field);
    // These three rows back the duplicate rows; the other rows ignore them.
    test::insertSubject(db(), {{"mots_cles", "Tax bill"}, {"volume", 1003}, {"num_ordre", 1}});
    test::insertSubject(db(), {{"mots_cles", "loose"}});
    test::insertSubject(db(), {{"mots_cles", "Archived"}, {"volume", 1002}, {"num_ordre", 1}});
    SubjectInput in = validInput();
    apply(in, changes);
    // The input is not const because the check may rewrite it, for example by trimming the
    // keywords.
    const SubjectRefusal refusal = CheckSubjectInput(in);
    QCOMPARE(refusal.message, message);
    QCOMPARE(refusal.field, field);
    // A refusal converts to true exactly when it carries a message.
    QCOMPARE(bool(refusal), !message.isEmpty());
    QVERIFY(services_->dialogs->shown().isEmpty());  // the editor shows the message, not the check
  }

  // Trimming changes the caller's SubjectInput, not only the copy that is checked.
  void keywordsTrimmedWhenEditable() {
    SubjectInput in = validInput();
    in.keywords = QStringLiteral("  Tax return \t");
    QVERIFY(!CheckSubjectInput(in));
    QCOMPARE(in.keywords, QStringLiteral("Tax return"));
    // Trimmed before the later checks fail too.
    in.keywords = QStringLiteral(" Tax return ");
    // The year 999 makes the check fail after the keywords stage, which shows the trimming is kept
    // even when the input is refused.
    in.year = QStringLiteral("999");
    QVERIFY(CheckSubjectInput(in));
    QCOMPARE(in.keywords, QStringLiteral("Tax return"));
    // A catalogued subject's keywords name its folder exactly as they are.
    in = validInput();
    // Keywords that cannot be edited are left untouched, blanks included.
    in.keywordsEditable = false;
    in.keywords = QStringLiteral(" Scans ");
    QVERIFY(!CheckSubjectInput(in));
    QCOMPARE(in.keywords, QStringLiteral(" Scans "));
  }

  // excludedId holds the edited subject's id as text, so its own row is not counted as a
  // duplicate; "-1" excludes no row. createFolderShown is false so that the create-folder action
  // plays no part.
  void duplicateIgnoresTheEditedSubject() {
    const qint64 id = test::insertSubject(db(), {{"mots_cles", "Tax bill"}, {"volume", 1003}, {"num_ordre", 1}});
    SubjectInput in = validInput();
    in.keywords = QStringLiteral("Tax bill");
    in.year = QStringLiteral("2014");
    in.createFolderShown = false;
    in.excludedId = QString::number(id);
    QVERIFY(!CheckSubjectInput(in));
    in.excludedId = QStringLiteral("-1");
    QCOMPARE(CheckSubjectInput(in).message, QStringLiteral("Subject already exists !"));
  }

  // Only an optional sign followed by ASCII digits that fit in an int is read. Blanks, decimals,
  // other scripts' digits and values beyond int range fail.
  void readInteger_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "2015" << true << 2015;
    QTest::newRow("leading zero") << "0999" << true << 999;
    QTest::newRow("signed") << "-12" << true << -12;
    QTest::newRow("plus") << "+12" << true << 12;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("sign alone") << "-" << false << 0;
    QTest::newRow("blank around") << " 12" << false << 0;
    QTest::newRow("decimal") << "1.5" << false << 0;
    QTest::newRow("other digits") << "١٢" << false << 0;
    QTest::newRow("too large") << "99999999999" << false << 0;
  }
  void readInteger() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    int read = 0;
    QCOMPARE(qvo::readInteger(text, &read), ok);
    // The value is compared only on success, because the tests make no claim about what is written
    // on failure.
    if (ok) QCOMPARE(read, value);
  }
};

// Runs the tests under a QCoreApplication, with no widgets.
QTEST_GUILESS_MAIN(SubjectInputTest)
#include "tst_subjectinput.moc"
