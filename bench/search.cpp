// bench_search [--runs N] [--large N]: a search from the Search button to the
// grid holding its rows, next to the sqlite3 command-line tool running the
// same SELECT on the same file, measured side by side in one run.
//
// Catalogues of 100,000 and (--large) 1,000,000 subjects are written by the
// sample generator, with realistic main, additional and files keywords. The
// organizer starts on each (offscreen) as it does for a user; then, in
// alternation, (a) "car insurance" is typed and Search clicked, timed until
// the grid and the panes show the result, and (b) the sqlite3 tool, with the
// catalogue's collation and functions loaded, runs the subject query with the
// same values bound to its parameters and writes its rows to /dev/null. Both
// with "Deep" off and on.
// Last, every subject is listed (view level 1) and the resident memory of the
// program with that result shown is read.
#include "benchtools.h"

#include "bigcatalogue.h"
#include "platform/application.h"
#include "platform/qtservices.h"
#include "platform/services.h"
#include "search/searcher.h"
#include "shell/formmain.h"
#include "shell/qvoapp.h"
#include "shell/resultsgrid.h"
#include "shell/searchpanel.h"
#include "store/datamodule.h"
#include "store/statements.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <stdexcept>

namespace {

const QString kKeywords = QStringLiteral("car insurance");

// A value as an SQL literal, for the sqlite3 tool's copy of the query.
QString literal(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Bool:
      return v.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::LongLong:
      return QString::number(v.toLongLong());
    default:
      return u'\'' + v.toString().replace(u'\'', QStringLiteral("''")) + u'\'';
  }
}

// The tool's arguments: the catalogue's functions loaded, each value of the
// last search bound to its parameter as the organizer binds it (so that both
// plan the query alike), the catalogue and the query.
QStringList toolArguments(qvo::Statement& q, const QString& extension, const QString& database, const QString& sql) {
  QStringList args{QStringLiteral("-cmd"), QStringLiteral(".load ") + extension};
  for (int i = 0; i < q.paramCount(); ++i) {
    const QString& name = q.paramName(i);
    args << QStringLiteral("-cmd") << QStringLiteral(".parameter set :%1 %2").arg(name, literal(q.ParamByName(name)));
  }
  return args << database << sql;
}

struct Figures {
  double quarvo = 0, sqlite = 0;
  int rows = 0;
};

class SearchBench {
 public:
  SearchBench(QString tool, QString extension, int runs) : tool_(std::move(tool)), extension_(std::move(extension)), runs_(runs) {}

  // Starts the organizer on a new catalogue of n subjects.
  void start(qint64 subjects) {
    dir_ = std::make_unique<QTemporaryDir>();
    const auto begin = bench::Clock::now();
    qvo::sample::BigOptions options;
    options.subjects = subjects;
    options.out = dir_->filePath(QStringLiteral("Quarvo_DB12.quarvo"));
    options.bases = dir_->filePath(QStringLiteral("bases"));
    options.shippedCatalogue = QStringLiteral(QVO_SHIPPED_DB_PATH);
    const qvo::sample::BigSummary s = qvo::sample::writeBigCatalogue(options);
    std::printf("catalogue: %lld subjects, %.1f MB, written in %.0f ms\n", static_cast<long long>(s.subjects),
                QFileInfo(options.out).size() / 1e6, bench::msSince(begin));
    qvo::services().programFolder = dir_->path();
    app_ = std::make_unique<QvoApp>();
    if (!app_->start()) throw std::runtime_error("the organizer did not start");
    app_->FormMain->show();
    QCoreApplication::processEvents();
  }
  void stop() {
    app_.reset();
    dir_.reset();
  }

  // Types the keywords and clicks Search; milliseconds until the grid and
  // the panes show the result.
  double search(const QString& keywords, int* rows) {
    TSearchPanel* panel = app_->FormMain->searchPanel();
    panel->EditKeyWord->setText(keywords);
    QCoreApplication::processEvents();
    const auto begin = bench::Clock::now();
    panel->CmdRechercher->click();
    QCoreApplication::processEvents();
    const double ms = bench::msSince(begin);
    *rows = app_->FormMain->resultsGrid()->model()->rowCount();
    return ms;
  }

  Figures measure(bool deep) {
    TSearchPanel* panel = app_->FormMain->searchPanel();
    panel->CheckBoxDeep->setChecked(deep);
    DeepSearch = deep;
    Figures f;
    search(kKeywords, &f.rows);  // a first search, also giving the tool its query
    qvo::Statement& query = *app_->DataModule->Recherche;
    const QString database = dir_->filePath(QStringLiteral("Quarvo_DB12.quarvo"));
    const QString sql = QString::fromUtf8(qvo::findStatement("Recherche")->text);
    const QStringList args = toolArguments(query, extension_, database, sql);
    std::vector<double> ours, theirs;
    for (int r = 0; r < runs_; ++r) {
      int rows = 0;
      ours.push_back(search(kKeywords, &rows));
      if (rows != f.rows) throw std::runtime_error("the searches found different rows");
      theirs.push_back(bench::runProgram(tool_, args, QStringLiteral("/dev/null")));
      std::printf("  run %d: quarvo %.1f ms, sqlite3 %.1f ms\n", r + 1, ours.back(), theirs.back());
      std::fflush(stdout);
    }
    // The tool finds as many rows.
    const QString count = dir_->filePath(QStringLiteral("count.txt"));
    bench::runProgram(tool_,
                      toolArguments(query, extension_, database,
                                    QStringLiteral("select count(*) from (%1)")
                                        .arg(QString(sql).remove(QRegularExpression(QStringLiteral(";\\s*$"))))),
                      count);
    QFile countFile(count);
    countFile.open(QIODevice::ReadOnly);
    if (countFile.readAll().trimmed().toInt() != f.rows) throw std::runtime_error("sqlite3 finds another number of rows");
    f.quarvo = bench::median(ours);
    f.sqlite = bench::median(theirs);
    return f;
  }

  // Every subject listed: the resident memory with that result shown.
  long everySubjectShown(int* rows) {
    app_->FormMain->searchPanel()->CheckBoxDeep->setChecked(false);
    DeepSearch = false;
    Searcher->viewLevel = 1;
    search(QString(), rows);
    return bench::residentBytes();
  }

 private:
  QString tool_, extension_;
  int runs_;
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<QvoApp> app_;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qvo::Application app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  int runs = 7;
  qint64 large = 1000000;
  const QStringList args = app.arguments();
  for (qsizetype i = 1; i + 1 < args.size(); ++i) {
    if (args[i] == u"--runs") runs = std::max(1, args[i + 1].toInt());
    if (args[i] == u"--large") large = args[i + 1].toLongLong();
  }
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
  if (tool.isEmpty()) {
    std::fprintf(stderr, "bench_search: the sqlite3 command-line tool is not installed\n");
    return 1;
  }
  const int cpu = bench::pinToOneProcessor();
  if (cpu >= 0) std::printf("running on processor %d\n", cpu);
  qvo::installSystemServices();
  try {
    SearchBench b(tool, QStringLiteral(QVO_CATALOGUE_EXTENSION), runs);
    b.start(100000);
    std::printf("search \"%s\", 100,000 subjects:\n", qPrintable(kKeywords));
    const Figures plain = b.measure(false);
    std::printf("  %d rows: quarvo %.1f ms, sqlite3 %.1f ms, ratio %.2f\n", plain.rows, plain.quarvo, plain.sqlite,
                plain.quarvo / plain.sqlite);
    std::printf("search \"%s\" with Deep, 100,000 subjects:\n", qPrintable(kKeywords));
    const Figures deep = b.measure(true);
    std::printf("  %d rows: quarvo %.1f ms, sqlite3 %.1f ms, ratio %.2f\n", deep.rows, deep.quarvo, deep.sqlite,
                deep.quarvo / deep.sqlite);
    int shown = 0;
    const long rss = b.everySubjectShown(&shown);
    std::printf("every subject listed: %d rows shown, resident memory %.1f MB\n", shown, rss / 1e6);
    b.stop();

    Figures largePlain, largeDeep;
    if (large > 0) {
      b = SearchBench(tool, QStringLiteral(QVO_CATALOGUE_EXTENSION), std::max(3, runs / 2));
      b.start(large);
      std::printf("search \"%s\", %lld subjects:\n", qPrintable(kKeywords), static_cast<long long>(large));
      largePlain = b.measure(false);
      std::printf("  %d rows: quarvo %.1f ms, sqlite3 %.1f ms, ratio %.2f\n", largePlain.rows, largePlain.quarvo,
                  largePlain.sqlite, largePlain.quarvo / largePlain.sqlite);
      std::printf("search \"%s\" with Deep, %lld subjects:\n", qPrintable(kKeywords), static_cast<long long>(large));
      largeDeep = b.measure(true);
      std::printf("  %d rows: quarvo %.1f ms, sqlite3 %.1f ms, ratio %.2f\n", largeDeep.rows, largeDeep.quarvo,
                  largeDeep.sqlite, largeDeep.quarvo / largeDeep.sqlite);
      b.stop();
    }
    const double ratio = std::max(plain.quarvo / plain.sqlite, deep.quarvo / deep.sqlite);
    std::printf("RESULT search ratio=%.2f quarvo_ms=%.1f sqlite3_ms=%.1f deep_quarvo_ms=%.1f deep_sqlite3_ms=%.1f "
                "rss_mb=%.1f rows_shown=%d",
                ratio, plain.quarvo, plain.sqlite, deep.quarvo, deep.sqlite, rss / 1e6, shown);
    if (large > 0)
      std::printf(" large_ratio=%.2f large_quarvo_ms=%.1f large_deep_ratio=%.2f large_deep_quarvo_ms=%.1f",
                  largePlain.quarvo / largePlain.sqlite, largePlain.quarvo, largeDeep.quarvo / largeDeep.sqlite,
                  largeDeep.quarvo);
    std::printf("\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_search: %s\n", e.what());
    return 1;
  }
  return 0;
}
