// The keyword criteria find texts with accents and case aside, in both
// directions and in both Unicode forms; the other criteria keep telling
// accents apart.
#include "catalogue.h"
#include "subjectrows.h"

#include "search/searcher.h"
#include "store/datamodule.h"

#include <QtTest>

using namespace qvo;

namespace {
// Each test opens a fresh catalogue with its reference rows and volume 1003, inserts subjects,
// then runs a new TSearcher over a filled-in search panel and reads the ids it found. The keyword
// criterion is checked against stored and typed texts that differ in accents, case, Unicode form,
// ligatures and width. The folio criterion is checked to ignore case but still tell accents apart.
// MatchingLines is checked on its own against a block of text lines.
QString nfd(const QString& s) { return s.normalized(QString::NormalizationForm_D); }
}  // namespace

class AccentsTest : public QObject {
  Q_OBJECT

  test::OpenCatalogue fixture_;
  // Made anew in each init and reset in cleanup before the catalogue is closed.
  std::unique_ptr<TSearcher> searcher_;

  Connection& db() { return fixture_.data->ADOConnection1; }
  // Returns the found ids as decimal strings; a panel that TakePanel refuses (non-empty text)
  // gives the single entry "refused", which no numeric id can equal. DeepSearch is a global, so
  // cleanup puts it back to false for the next test.
  QStringList search(const SearchPanelValues& panel, bool deep = false) {
    if (!searcher_->TakePanel(panel).isEmpty()) return {QStringLiteral("refused")};
    DeepSearch = deep;
    searcher_->Execute();
    Statement& r = *fixture_.data->Recherche;
    QStringList out;
    // The id column is looked up once by name, then read row by row from the Recherche statement.
    const int col = r.rows().columnIndex(u"id");
    for (int i = 0; i < r.RecordCount(); ++i) out << QString::number(r.rows().integer(i, col));
    return out;
  }

 private slots:
  void init() {
    fixture_.open();
    test::insertReferenceRows(db());
    db().execute(QStringLiteral("insert into volumes(volume) values (1003);"));
    searcher_ = std::make_unique<TSearcher>();
  }
  void cleanup() {
    searcher_.reset();
    DeepSearch = false;
    fixture_.close();
  }

  void keywordsAccentsAndCaseAside_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("found");
    const struct {
      const char* name;
      QString stored, typed;
      bool found;
    } rows[] = {
        {"plain finds accented", QStringLiteral("Impôts 2014"), QStringLiteral("impots"), true},
        {"accented finds plain", QStringLiteral("impots 2014"), QStringLiteral("Impôts"), true},
        {"capital without accent", QStringLiteral("ÉCOLE primaire"), QStringLiteral("ECOLE"), true},
        {"small finds accented capital", QStringLiteral("ÉCOLE primaire"), QStringLiteral("ecole"), true},
        {"cafe", QStringLiteral("Café du coin"), QStringLiteral("cafe"), true},
        {"creche", QStringLiteral("Crèche"), QStringLiteral("CRECHE"), true},
        {"stored NFD", nfd(QStringLiteral("Impôts 2014")), QStringLiteral("impots"), true},
        {"typed NFD", QStringLiteral("Impôts 2014"), nfd(QStringLiteral("IMPÔTS")), true},
        {"both NFD", nfd(QStringLiteral("Résumé")), nfd(QStringLiteral("résumé")), true},
        {"ligature and width", QStringLiteral("ＡＢＣ ﬁle"), QStringLiteral("abc file"), true},
        {"other letter", QStringLiteral("Impôts"), QStringLiteral("impats"), false},
        {"wildcard kept", QStringLiteral("Crèche"), QStringLiteral("cr_che"), true},
    };
    // Every row is tried in each of the three columns, so 3 × 12 = 36 data rows, named like
    // "mots_cles: cafe".
    for (const char* column : {"mots_cles", "mots_cles_supp", "detail_contenu"})
      for (const auto& r : rows)
        QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(column), QLatin1String(r.name))))
            << QString::fromLatin1(column) << r.stored << r.typed << r.found;
  }
  void keywordsAccentsAndCaseAside() {
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, found);
    QVariantMap fields{{column, stored}};
    // A subject with its text outside mots_cles gets "Other" there, which none of the typed words
    // matches, so a hit can only come from the column under test.
    if (column != u"mots_cles") fields.insert(QStringLiteral("mots_cles"), QStringLiteral("Other"));
    const qint64 id = test::insertSubject(db(), fields);
    SearchPanelValues panel;
    panel.keywords = typed;
    // detail_contenu is searched only in deep mode, so deep is switched on for that column alone.
    QCOMPARE(search(panel, column == u"detail_contenu").contains(QString::number(id)), found);
  }

  void otherCriteriaKeepTellingAccentsApart() {
    const qint64 id = test::insertSubject(db(), {{QStringLiteral("folio"), QStringLiteral("Ré")}});
    SearchPanelValues panel;
    panel.folio = QStringLiteral("RÉ");
    // "RÉ" finds "Ré" while "Re" does not: case is ignored here but accents are not.
    QVERIFY(search(panel).contains(QString::number(id)));  // case aside, as before
    panel.folio = QStringLiteral("Re");
    QVERIFY(!search(panel).contains(QString::number(id)));
  }

  void matchingLinesAccentsAside() {
    std::array<QString, kMaxKeywords> keys;
    // Unused slots hold "%"; since rien.txt contains neither key and is not returned, those slots
    // do not make a line match.
    keys.fill(QStringLiteral("%"));
    keys[0] = QStringLiteral("%ecole%");
    keys[1] = QStringLiteral("%") + nfd(QStringLiteral("impôt")) + QStringLiteral("%");
    // The lines mix "\r\n" and "\n" endings; the expected lines carry no "\r", and the NFD line
    // comes back in its NFD form.
    const QString lines = QStringLiteral("ÉCOLE primaire.pdf\r\nrien.txt\nImpots 2014.pdf\n") + nfd(QStringLiteral("école.odt"));
    QCOMPARE(MatchingLines(lines, keys), (QStringList{QStringLiteral("ÉCOLE primaire.pdf"), QStringLiteral("Impots 2014.pdf"),
                                                      nfd(QStringLiteral("école.odt"))}));
  }
};

QTEST_GUILESS_MAIN(AccentsTest)
#include "tst_accents.moc"
