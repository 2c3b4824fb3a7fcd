// bench_verify [--runs N]: verifying a volume against its manifest, next to
// the system's own tools on the same tree.
//
//   tree:  8 files of 128 MiB plus 50,000 files of 1 to 8 KiB in 2,000 folders,
//          with its SHA256SUMS written by the organizer
//   warm:  the organizer's verification vs `sha256sum -c` on the same
//          manifest, the tree in the page cache (goal: ratio at most 0.5)
//   cold:  the tree dropped from the page cache before each run; the rate of
//          the verification as a fraction of the rate `cat` reads every file
//          of the tree (goal: at least 0.9)
//
// Dropping a tree from the cache uses POSIX_FADV_DONTNEED on each file, which
// needs no privileges; pages another process holds may stay.
#include "benchtools.h"
#include "benchtrees.h"

#include "verification/volumecheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

using bench::Clock;
using bench::median;
using bench::msSince;

using bench::fail;
using bench::writeFile;

// A volume as archiving leaves it: subject folders of small documents, and
// one subject of large scans.
void makeTree(const QString& root) {
  QRandomGenerator rng(20);
  bench::makeDocuments(root, rng, [](int top, int sub) {
    return QStringLiteral("1003-%1/Part %2").arg(top + 1, 2, 10, QLatin1Char('0')).arg(sub);
  });
  bench::makeScans(root + QStringLiteral("/1003-41/Scans"), rng, 8);
}

// Every file of the tree on the disk and out of the page cache.
void dropFromCache(const std::vector<QByteArray>& paths) {
  ::sync();
  for (const QByteArray& p : paths) {
    const int fd = ::open(p.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  }
}

double runTool(const QString& tool, const QStringList& arguments) {
  const QString program = QStandardPaths::findExecutable(tool);
  if (program.isEmpty()) fail("cannot find a tool");
  try {
    return bench::runProgram(program, arguments, QStringLiteral("/dev/null"));
  } catch (const std::exception& e) {
    fail(e.what());
  }
}

double verifyOnce(const QByteArray& volume) {
  const auto start = Clock::now();
  const qvo::VolumeVerification v = qvo::verifyVolume(volume, {});
  const double ms = msSince(start);
  if (!v.sound()) fail("the verification found differences");
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int runs = 3;
  const QStringList args = app.arguments();
  for (qsizetype i = 1; i + 1 < args.size(); ++i)
    if (args[i] == u"--runs") runs = std::max(1, args[i + 1].toInt());
  const QString base = qEnvironmentVariable("QVO_BENCH_DIR", QDir::tempPath());
  QTemporaryDir work(base + "/quarvo-bench-XXXXXX");
  if (!work.isValid()) fail("cannot make the work folder");
  const QString root = work.path() + QStringLiteral("/1003");
  const QByteArray volume = QFile::encodeName(root);
  std::printf("making the tree...\n");
  std::fflush(stdout);
  makeTree(root);

  const qvo::VolumeListing listing = qvo::listVolume(volume);
  const qvo::ManifestBuild build = qvo::hashVolume(volume, listing, {});
  if (!build.complete()) fail("cannot hash the tree");
  QString problem;
  if (!qvo::writeManifest(volume, qvo::manifestText(build.entries, {}), false, &problem)) fail("cannot write the manifest");
  std::vector<QByteArray> paths;
  QByteArray list;
  for (const qvo::VolumeFile& f : listing.files) {
    paths.push_back(volume + '/' + f.relative);
    list += paths.back() + '\0';
  }
  const QString listFile = work.path() + QStringLiteral("/files.list");
  writeFile(listFile, list);
  const QString checkCommand = QStringLiteral("cd '%1' && sha256sum -c --quiet SHA256SUMS").arg(root);

  // Warm: both read the tree from memory; alternate runs, medians.
  verifyOnce(volume);
  std::vector<double> ours, tool;
  for (int run = 0; run < runs; ++run) {
    ours.push_back(verifyOnce(volume));
    tool.push_back(runTool(QStringLiteral("sh"), {QStringLiteral("-c"), checkCommand}));
  }
  const double mq = median(ours), ms = median(tool);
  std::printf("warm: quarvo %.1f ms, sha256sum -c %.1f ms\n", mq, ms);

  // Cold: both read the tree from the disk.
  std::vector<double> oursCold, cat;
  for (int run = 0; run < runs; ++run) {
    dropFromCache(paths);
    oursCold.push_back(verifyOnce(volume));
    dropFromCache(paths);
    cat.push_back(runTool(QStringLiteral("xargs"), {QStringLiteral("-0"), QStringLiteral("-a"), listFile, QStringLiteral("cat")}));
  }
  const double mqc = median(oursCold), mc = median(cat);
  const double mib = double(listing.bytes) / double(1 << 20);
  const double rateOurs = mib * 1000.0 / mqc, rateCat = mib * 1000.0 / mc;
  std::printf("cold: quarvo %.1f ms (%.1f MiB/s), cat %.1f ms (%.1f MiB/s)\n", mqc, rateOurs, mc, rateCat);
  std::printf("RESULT verify warm_ratio=%.2f quarvo_ms=%.1f sha256sum_ms=%.1f cold_rate_ratio=%.2f quarvo_cold_ms=%.1f "
              "cat_ms=%.1f files=%zu bytes=%lld\n",
              mq / ms, mq, ms, rateOurs / rateCat, mqc, mc, listing.files.size(), static_cast<long long>(listing.bytes));
  return 0;
}
