// bench_startup [--runs N]: the organizer's start, from the process start to
// its main window on the screen (every start-up step done, the filter menus
// built), on a catalogue of 100,000 subjects, next to a bare Qt Widgets
// program showing an empty main window; both offscreen, alternating, in one run.
#include "benchtools.h"

#include "bigcatalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <stdexcept>

namespace {

// Starts a program and returns the milliseconds from its start to the moment
// it reported its window shown.
double startToShown(const QString& program, const QStringList& arguments, const QString& output) {
  const auto started = bench::Clock::now();
  bench::runProgram(program, arguments, output, {QStringLiteral("QT_QPA_PLATFORM=offscreen")});
  QFile f(output);
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("no output from " + program.toStdString());
  const QByteArray text = f.readAll();
  const qsizetype at = text.indexOf("shown ");
  if (at < 0) throw std::runtime_error(program.toStdString() + " never showed its window");
  const qint64 shownNs = text.mid(at + 6).trimmed().split('\n').first().toLongLong();
  const qint64 startNs = std::chrono::duration_cast<std::chrono::nanoseconds>(started.time_since_epoch()).count();
  return double(shownNs - startNs) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int runs = 7;
  const QStringList args = app.arguments();
  for (qsizetype i = 1; i + 1 < args.size(); ++i)
    if (args[i] == u"--runs") runs = std::max(1, args[i + 1].toInt());
  const int cpu = bench::pinToOneProcessor();
  if (cpu >= 0) std::printf("running on processor %d\n", cpu);
  try {
    QTemporaryDir dir;
    qvo::sample::BigOptions options;
    options.subjects = 100000;
    options.out = dir.filePath(QStringLiteral("Quarvo_DB12.quarvo"));
    options.bases = dir.filePath(QStringLiteral("bases"));
    options.shippedCatalogue = QStringLiteral(QVO_SHIPPED_DB_PATH);
    const qvo::sample::BigSummary s = qvo::sample::writeBigCatalogue(options);
    std::printf("catalogue: %lld subjects, %.1f MB\n", static_cast<long long>(s.subjects),
                QFileInfo(options.out).size() / 1e6);
    const QString here = QCoreApplication::applicationDirPath();
    const QString quarvo = here + QStringLiteral("/bench_startup_quarvo");
    const QString bare = here + QStringLiteral("/bench_startup_bare");
    const QString output = dir.filePath(QStringLiteral("shown.txt"));
    // A first start of each, not counted: the files are read once from disk.
    startToShown(quarvo, {QStringLiteral("--folder"), dir.path()}, output);
    startToShown(bare, {}, output);
    std::vector<double> ours, theirs;
    for (int r = 0; r < runs; ++r) {
      ours.push_back(startToShown(quarvo, {QStringLiteral("--folder"), dir.path()}, output));
      theirs.push_back(startToShown(bare, {}, output));
      std::printf("run %d: quarvo %.1f ms, bare Qt %.1f ms\n", r + 1, ours.back(), theirs.back());
      std::fflush(stdout);
    }
    const double q = bench::median(ours), b = bench::median(theirs);
    std::printf("RESULT startup ratio=%.2f quarvo_ms=%.1f bare_qt_ms=%.1f\n", q / b, q, b);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_startup: %s\n", e.what());
    return 1;
  }
  return 0;
}
