// qvo_sample: sample archives for newcomers and catalogues for the benchmarks.
//
//   qvo_sample --demo FOLDER [--catalogue FILE]
//       a program folder with the sample catalogue and its three bases
//   qvo_sample --subjects N --out FILE [--bases FOLDER] [--seed N] [--catalogue FILE]
//       a catalogue of N subjects; with --bases, the bases are made there
//       (without subject folders) and stored in the configuration row
//
// --catalogue names the shipped catalogue to start from (default: this build's).
// Nothing that exists is ever replaced.
#include "bigcatalogue.h"
#include "demoarchive.h"
#include "sampleio.h"

#include "store/dberror.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: qvo_sample --demo FOLDER [--catalogue FILE]\n"
               "       qvo_sample --subjects N --out FILE [--bases FOLDER] [--seed N] [--catalogue FILE]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // The scanned-looking pages are drawn with fonts: a GUI application, on no
  // screen unless one is asked for.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  QString demo, out, bases, catalogue = QStringLiteral(QVO_SHIPPED_DB_PATH);
  qint64 subjects = 0;
  std::uint64_t seed = qvo::sample::BigOptions{}.seed;
  for (qsizetype i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    if (i + 1 >= args.size()) return usage();
    const QString& value = args[++i];
    bool ok = true;
    if (a == u"--demo") demo = value;
    else if (a == u"--out") out = value;
    else if (a == u"--bases") bases = value;
    else if (a == u"--catalogue") catalogue = value;
    else if (a == u"--subjects") subjects = value.toLongLong(&ok);
    else if (a == u"--seed") seed = value.toULongLong(&ok);
    else return usage();
    if (!ok) return usage();
  }
  const bool demoMode = !demo.isEmpty();
  if (demoMode == (subjects > 0 || !out.isEmpty()) || (!demoMode && (subjects < 1 || out.isEmpty())) ||
      (demoMode && !bases.isEmpty()))
    return usage();

  QElapsedTimer timer;
  timer.start();
  try {
    if (demoMode) {
      const qvo::sample::DemoSummary s = qvo::sample::writeDemoArchive(demo, catalogue);
      std::printf("Sample archive in %s: %d subjects over %d volumes (%d without folder, %d in the trash, %d followed), "
                  "%d tasks, %d files, in %.1f s\n",
                  qPrintable(s.folder), s.subjects, s.volumes, s.withoutFolder, s.trashed, s.followed, s.tasks, s.files,
                  timer.elapsed() / 1000.0);
    } else {
      qvo::sample::BigOptions options;
      options.subjects = subjects;
      options.out = out;
      options.bases = bases;
      options.seed = seed;
      options.shippedCatalogue = catalogue;
      const qvo::sample::BigSummary s = qvo::sample::writeBigCatalogue(options);
      std::printf("Catalogue %s: %lld subjects over %d volumes (current %d), %lld tasks, in %.1f s\n",
                  qPrintable(s.file), static_cast<long long>(s.subjects), s.volumes, s.currentVolume,
                  static_cast<long long>(s.tasks), timer.elapsed() / 1000.0);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qvo_sample: %s\n", e.what());
    return 1;
  }
  return 0;
}
