// The stock sqlite3 tool with the loadable extension (libqvocatalogue.so): it
// checks, sorts and computes on the catalogue exactly as the organizer does.
#include "adhoc.h"
#include "catalogue.h"

#include "store/connection.h"

#include <QProcess>
#include <QtTest>

using namespace qvo;

namespace {

struct ToolRun {
  int exitCode = -1;
  QString out;
  QString err;
};

// sqlite3 -cmd ".load <extension>" <file> <sql>
ToolRun runTool(const QString& file, const QString& sql) {
  ToolRun run;
  // QVO_SQLITE3_TOOL is a path fixed at build time; an empty value or one ending in NOTFOUND is
  // treated as no tool, and exitCode stays -1 so the calling test fails with this message.
  const QString tool = QStringLiteral(QVO_SQLITE3_TOOL);
  if (tool.isEmpty() || tool.endsWith(QStringLiteral("NOTFOUND"))) {
    run.err = QStringLiteral("the sqlite3 tool is not installed (scripts/deps.sh --test installs it)");
    return run;
  }
  QProcess p;
  // The -cmd argument runs the .load before the SQL, so the collation and functions exist when the
  // query runs. The extension path is single-quoted so a path with spaces survives. The file and
  // then the SQL come last, so the tool runs that one statement on that catalogue and exits.
  p.start(tool, {QStringLiteral("-batch"), QStringLiteral("-cmd"),
                 QStringLiteral(".load '%1'").arg(QStringLiteral(QVO_EXTENSION_PATH)), file, sql});
  // After 30 seconds the run counts as failed; exitCode is still -1 and err carries Qt's reason.
  if (!p.waitForFinished(30000)) {
    run.err = QStringLiteral("the sqlite3 tool did not finish: ") + p.errorString();
    return run;
  }
  // A crash gives -1 even if the process left an exit code, so only a normal exit with 0 passes
  // the checks.
  run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  run.out = QString::fromUtf8(p.readAllStandardOutput());
  run.err = QString::fromUtf8(p.readAllStandardError());
  return run;
}

// Splits the tool's output into rows so it can be compared with a QStringList from the organizer.
// The tool ends every row with a newline, so the trailing empty piece is dropped: "a\nb\n" gives
// ["a", "b"], and an empty output gives [].
QStringList lines(const QString& out) {
  QStringList l = out.split(u'\n');
  if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
  return l;
}

}  // namespace

class ExtensionTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TempCatalogue> catalogue_;

  // Names the organizer stores, in every case, accent and normal form.
  void fill() {
    // None of these names is the capitals or the decomposed form of another, so every insert is a
    // distinct key. The second statement copies each category into qvo_data, so both tables hold
    // the same ten texts to sort.
    Connection db;
    db.open(catalogueSettings(catalogue_->file()));
    for (const char* name : {"Zebra", "abc", "ÉCOLE", "été", "ecole", "e\u0301cole\u0301", "Øresund", "oak", "tax", "Москва"})
      test::exec(db, QStringLiteral("insert into categorie(categorie, sl) values (:p1, 3)"), {QString::fromUtf8(name)});
    test::exec(db, QStringLiteral("insert into qvo_data(mots_cles, securite, annee, categorie) select 'subject', 3, 2014, categorie from categorie"));
  }

 private slots:
  void init() {
    // Each test function gets a new temporary catalogue, filled before it runs; cleanup deletes
    // it.
    catalogue_ = std::make_unique<test::TempCatalogue>();
    fill();
  }
  void cleanup() { catalogue_.reset(); }

  void theToolChecksTheCatalogue() {
    const ToolRun run = runTool(catalogue_->file(), QStringLiteral("pragma integrity_check"));
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // The tool prints exactly "ok" on its own line when the check finds nothing wrong.
    QCOMPARE(run.out, QStringLiteral("ok\n"));
  }

  void theToolSortsAsTheOrganizer_data() {
    QTest::addColumn<QString>("query");
    QTest::newRow("key index") << "select categorie from categorie order by categorie";
    QTest::newRow("column index") << "select categorie from qvo_data order by categorie desc";
    // Appending '' turns the column into an expression, so the rows cannot come out of an index
    // and must be sorted with the named collation.
    QTest::newRow("sort of its own") << "select categorie || '' as c from categorie order by c collate QVOCASE";
    // 'ÉTÉ' must find the row stored as 'été', which only a case-insensitive comparison gives.
    QTest::newRow("lookup by another spelling") << "select categorie from qvo_data where categorie = 'ÉTÉ'";
    QTest::newRow("like") << "select categorie from categorie where categorie like '%COLE%' order by 1";
  }
  void theToolSortsAsTheOrganizer() {
    QFETCH(QString, query);
    Connection db;
    db.open(catalogueSettings(catalogue_->file()));
    // The organizer's answer comes first, and its connection is closed before the tool opens the
    // same file. The non-empty check keeps two empty answers from passing as equal.
    const QStringList organizer = test::column(db, query);
    db.close();
    QVERIFY(!organizer.isEmpty());
    const ToolRun run = runTool(catalogue_->file(), query);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // Rows must match one for one and in the same order, not just as a set.
    QCOMPARE(lines(run.out), organizer);
  }

  // Each value shown by quote(), so that a number and its text never pass for
  // each other.
  void theToolComputesAsTheOrganizer() {
    // The expressions cover integer and real results, text that is not a number, NULL, like with
    // accents and an escape, and the collation, so every function the extension adds is compared.
    const QStringList expressions = {
        "format(7, '0#')",      "format(-9223372036854775807 - 1, '0000')", "format(1e20, '0')", "format('2.5', '0')",
        "format('abc', '00')",  "format(NULL, '00')",                       "iif(-1, 'a', 'b')", "iif('0.0', 'a', 'b')",
        "isnumeric('1.5')",     "isnumeric('1,5')",                         "isnumeric(NULL)",   "'ÉCOLE' like '%éc%'",
        "'ecole' like 'école'", "'100%' like '100!%' escape '!'",           "'Tax' = 'tAX' collate QVOCASE"};
    QStringList values;
    // Each expression becomes a numbered row, e.g. index 0 gives "(0, quote(format(7, '0#')))".
    for (int i = 0; i < expressions.size(); ++i) values << QStringLiteral("(%1, quote(%2))").arg(i).arg(expressions[i]);
    // Ordering by n returns the values in list order, one per line, so the tool's lines line up
    // with the organizer's column.
    const QString query = QStringLiteral("with e(n, v) as (values %1) select v from e order by n").arg(values.join(u','));
    Connection db;
    db.open(catalogueSettings(catalogue_->file()));
    const QStringList organizer = test::column(db, query);
    db.close();
    // One value per expression; a missing row would shift every comparison after it.
    QCOMPARE(organizer.size(), expressions.size());
    const ToolRun run = runTool(catalogue_->file(), query);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(lines(run.out), organizer);
  }

  // What the tool cannot compare without the extension it refuses, rather
  // than answering in another order.
  void withoutTheExtensionTheToolRefusesToSort() {
    // The tool runs with no .load, so the QVOCASE collation that the catalogue's column uses does
    // not exist.
    QProcess p;
    p.start(QStringLiteral(QVO_SQLITE3_TOOL), {QStringLiteral("-batch"), catalogue_->file(),
                                               QStringLiteral("select categorie from categorie order by categorie")});
    QVERIFY(p.waitForFinished(30000));
    // A non-zero exit plus this message shows the query was refused, not answered in the tool's
    // built-in order.
    QVERIFY(p.exitCode() != 0);
    QVERIFY2(p.readAllStandardError().contains("no such collation sequence: QVOCASE"), "the tool sorted without the collation");
  }
};

QTEST_GUILESS_MAIN(ExtensionTest)
#include "tst_extension.moc"
