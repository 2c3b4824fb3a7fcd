// The search with Text on a real catalogue and a real index: a subject is
// found by a word only its documents hold, combined with the other criteria
// as the search combines them.
#include "catalogue.h"
#include "subjectrows.h"

#include "doctext/textindex.h"
#include "search/searcher.h"
#include "store/datamodule.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace qvo;

class TextSearchTest : public QObject {
  Q_OBJECT

  test::OpenCatalogue fixture_;
  // Made new in init and dropped in cleanup, so each test function searches with a fresh searcher.
  std::unique_ptr<TSearcher> searcher_;
  // The ids of the three subjects init inserts, in the order House, Taxes, Roofing brochure.
  qint64 roof_ = 0, tax_ = 0, other_ = 0;

  Connection& db() { return fixture_.data->ADOConnection1; }
  // Returns the keywords of every subject the search finds, sorted so the expected lists do not
  // depend on row order; "refused" stands for a panel that TakePanel rejected.
  QStringList search(const QString& keywords, bool text, const QString& year = QStringLiteral("All")) {
    SearchPanelValues panel;
    panel.keywords = keywords;
    panel.year = year;
    if (!searcher_->TakePanel(panel).isEmpty()) return {QStringLiteral("refused")};
    // TextSearch is set after the panel is taken and before Execute, so the switch holds for this
    // one search.
    TextSearch = text;
    searcher_->Execute();
    Statement& r = *fixture_.data->Recherche;
    QStringList out;
    const int col = r.rows().columnIndex(u"mots_cles");
    for (int i = 0; i < r.RecordCount(); ++i) out << r.rows().text(i, col);
    out.sort();
    return out;
  }

 private slots:
  // Each test starts from a fresh catalogue. Only House and Taxes get indexed text; Roofing
  // brochure has none and can only be found through its keywords.
  void init() {
    fixture_.open();
    test::insertReferenceRows(db());
    // All three subjects below are put in volume 1003, so that volume is inserted first.
    db().execute(QStringLiteral("insert into volumes(volume) values (1003);"));
    roof_ = test::insertSubject(db(), {{QStringLiteral("mots_cles"), QStringLiteral("House")},
                                       {QStringLiteral("volume"), 1003}, {QStringLiteral("num_ordre"), 1}});
    // Taxes is the only subject with a year (2015); otherCriteriaStillApply depends on this.
    tax_ = test::insertSubject(db(), {{QStringLiteral("mots_cles"), QStringLiteral("Taxes")},
                                      {QStringLiteral("annee"), 2015}, {QStringLiteral("volume"), 1003},
                                      {QStringLiteral("num_ordre"), 2}});
    other_ = test::insertSubject(db(), {{QStringLiteral("mots_cles"), QStringLiteral("Roofing brochure")},
                                        {QStringLiteral("volume"), 1003}, {QStringLiteral("num_ordre"), 3}});
    // The index path is derived from the catalogue's file and stored in the global the searcher
    // reads.
    DocumentIndexFile = doctext::indexPathFor(fixture_.catalogue->file());
    doctext::TextIndex index;
    QVERIFY(index.open(DocumentIndexFile));
    QVERIFY(index.put({roof_, QStringLiteral("letter.pdf"), 1, 1, 1}, QStringLiteral("The roof repair was agreed")));
    QVERIFY(index.put({tax_, QStringLiteral("avis.pdf"), 1, 1, 1}, QStringLiteral("Avis d'Impôts fonciers 2015")));
    searcher_ = std::make_unique<TSearcher>();
  }
  // Resets the globals so that the next test neither searches text nor opens this test's index.
  void cleanup() {
    searcher_.reset();
    TextSearch = false;
    DocumentIndexFile.clear();
    fixture_.close();
  }

  void textFindsSubjectsByTheirDocuments_data() {
    QTest::addColumn<QString>("keywords");
    QTest::addColumn<bool>("text");
    QTest::addColumn<QStringList>("found");
    // "repair" is only in the letter's text, never in keywords, so without Text nothing matches.
    QTest::newRow("without Text") << "repair" << false << QStringList();
    QTest::newRow("word of a document") << "repair" << true << QStringList{"House"};
    // "IMPOT" matches "Impôts" even though the case and the accent differ and only the start of
    // the word is given.
    QTest::newRow("prefix, accents and case aside") << "IMPOT" << true << QStringList{"Taxes"};
    QTest::newRow("keywords still found") << "roofing" << true << QStringList{"Roofing brochure"};
    // "roof" is a prefix of the keywords "Roofing" and a word of the letter.
    QTest::newRow("either way") << "roof" << true << QStringList{"House", "Roofing brochure"};
    QTest::newRow("every keyword in the documents") << "roof agreed" << true << QStringList{"House"};
    // "roof" matches House and "taxes" matches Taxes, but no single subject holds both words, so
    // nothing is found.
    QTest::newRow("one keyword missing") << "roof taxes" << true << QStringList();
    QTest::newRow("inside a word is no match") << "epair" << true << QStringList();
  }
  void textFindsSubjectsByTheirDocuments() {
    QFETCH(QString, keywords);
    QFETCH(bool, text);
    QFETCH(QStringList, found);
    QCOMPARE(search(keywords, text), found);
  }

  void otherCriteriaStillApply() {
    // Same word, two years: the subject from 2015 is found for 2015 and not for 2014.
    QCOMPARE(search(QStringLiteral("impots"), true, QStringLiteral("2015")), QStringList{"Taxes"});
    QCOMPARE(search(QStringLiteral("impots"), true, QStringLiteral("2014")), QStringList());
  }

  void noIndexFindsByKeywordsOnly() {
    DocumentIndexFile = fixture_.catalogue->folder() + QStringLiteral("/missing.quarvo-text");
    QCOMPARE(search(QStringLiteral("roof"), true), QStringList{"Roofing brochure"});
    QVERIFY(!QFile::exists(DocumentIndexFile));
  }
};

QTEST_GUILESS_MAIN(TextSearchTest)
#include "tst_textsearch.moc"
