// bench_copy-small, bench_copy-large, bench_scan, bench_keywords [--runs N]:
// the copy engine, the integrity check, the archive scan and the files
// keywords next to the system's own tools on the same trees, measured side by
// side in one run (median of alternating runs). The engine runs as a process
// does, with its window (offscreen unless a display is named), the GUI event
// loop serving its steps.
//
//   copy-small: 50,000 files of 1 to 8 KiB in 2,000 folders, engine vs cp -a
//   copy-large: 8 files of 128 MiB, engine vs cp -a
//               (both copies as archiving makes them, each file's checksum
//               taken while it is copied; the verifying read-back of the copy
//               from the disk is a figure of its own)
//   scan:       the small tree; the integrity check (source and copy) vs
//               du -sb on both, the archive scan vs du -sb
//   keywords:   the small tree; its files keywords (the included extensions
//               read from a catalogue, the tree walked, the text built) vs
//               find printing the same names
#include "benchtools.h"
#include "benchtrees.h"

#include "maintenance/archiveinfos.h"
#include "maintenance/formarchiveinfos.h"
#include "platform/filetree.h"
#include "platform/processguard.h"
#include "store/connection.h"
#include "subjects/fileskeywords.h"
#include "transfer/copychecker.h"
#include "transfer/copyengine.h"
#include "transfer/formcopieprogress.h"
#include "verification/volumecheck.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace {

using bench::Clock;
using bench::median;
using bench::msSince;

using bench::fail;

// Runs a tool found on the path with its output thrown away; milliseconds.
double runTool(const QStringList& command) {
  const QString program = QStandardPaths::findExecutable(command.first());
  if (program.isEmpty()) fail("cannot find a tool");
  try {
    return bench::runProgram(program, command.mid(1), QStringLiteral("/dev/null"));
  } catch (const std::exception& e) {
    fail(e.what());
  }
}

// Runs body as a long process of the program and waits for its end with the
// event loop running; milliseconds.
double runProcess(std::function<void()> body) {
  const auto start = Clock::now();
  if (!qvo::StartProcess(std::move(body))) fail("a process was already running");
  while (qvo::ProcessGuard::isSet()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return msSince(start);
}

// 40 folders of 49 sub-folders each (2,000 folders), 25 files of 1 to 8 KiB
// in each (50,000 files).
void makeSmallTree(const QString& root) {
  QRandomGenerator rng(8);
  bench::makeDocuments(root, rng, [](int top, int sub) {
    return sub == 0 ? QString::number(1000 + top)
                    : QStringLiteral("%1/%1-%2").arg(1000 + top).arg(sub, 2, 10, QLatin1Char('0'));
  });
}

void makeLargeTree(const QString& root) {
  QRandomGenerator rng(128);
  bench::makeScans(root, rng, 8);
}

void removeTree(const QString& path) {
  if (QFile::exists(path) && !qvo::removeTree(QFile::encodeName(path))) fail("cannot remove a copy");
}

qvo::TreeCount countOf(const QString& root) {
  qvo::TreeCount c;
  qvo::countTree(QFile::encodeName(root), c);
  return c;
}

// The copy as archiving makes it: each file's checksum taken while it is
// copied, against cp -a; then the verifying read-back of the copy from the
// disk (flushed and dropped from the page cache first), its own figure.
int benchCopy(const char* name, const QString& work, bool small, int runs) {
  const QString src = work + "/source";
  const QString ours = work + "/quarvo-copy";
  const QString theirs = work + "/cp-copy";
  small ? makeSmallTree(src) : makeLargeTree(src);
  const qvo::TreeCount source = countOf(src);
  std::printf("%s: %lld folders, %lld files, %lld bytes\n", name, (long long)source.folders, (long long)source.files,
              (long long)source.bytes);
  TFormCopieProgress window;
  std::vector<double> q, c, back;
  for (int run = 0; run < runs; ++run) {
    removeTree(ours);
    removeTree(theirs);
    std::atomic<int> result{-1};
    std::vector<qvo::FileDigests> digests;
    auto runOurs = [&] {
      ::sync();
      q.push_back(runProcess([&] {
        qvo::CopyJob job({src}, {ours}, {}, {}, QStringLiteral("Quarvo Archiver"), false);
        job.HashFiles = true;
        result = qvo::RunCopyEngine(std::move(job), &digests);
      }));
    };
    auto runTheirs = [&] {
      ::sync();
      c.push_back(runTool({"cp", "-a", src, theirs}));
    };
    // Each goes first in turn: the disk's write-back of one copy must not
    // weigh on the same side every time.
    if (run % 2 == 0) {
      runOurs();
      runTheirs();
    } else {
      runTheirs();
      runOurs();
    }
    const qvo::TreeCount copied = countOf(ours);
    if (result != 0 || copied.files != source.files || copied.bytes != source.bytes || copied.folders != source.folders)
      fail("the engine's copy differs from the source");
    if (digests.size() != 1 || qint64(digests.front().size()) != source.files) fail("the engine missed checksums");
    // The read-back as archiving does it, compared with the checksums taken.
    const auto start = Clock::now();
    const QByteArray copy = QFile::encodeName(ours);
    const qvo::VolumeListing listing = qvo::listVolume(copy);
    qvo::HashOptions fromDisk;
    fromDisk.fromDisk = true;
    fromDisk.flushed = qvo::flushFileSystem(copy);
    const qvo::ManifestBuild read = qvo::hashVolume(copy, listing, fromDisk);
    back.push_back(msSince(start));
    if (!read.complete() || read.entries.size() != digests.front().size()) fail("the read-back failed");
    for (const qvo::ManifestEntry& e : read.entries)
      if (digests.front().at(e.path) != e.digest) fail("the read-back differs from the checksums taken");
    std::printf("  run %d: quarvo (copy with checksums) %.1f ms, cp -a %.1f ms; read-back %.1f ms\n", run + 1, q.back(),
                c.back(), back.back());
  }
  removeTree(ours);
  removeTree(theirs);
  const double mq = median(q), mc = median(c), mb = median(back);
  const double mib = double(source.bytes) / double(1 << 20);
  std::printf("read-back: %.1f ms, %.1f MiB/s, %.2f times cp -a\n", mb, mib * 1000.0 / mb, mb / mc);
  std::printf("RESULT %s ratio=%.2f quarvo_ms=%.1f cp_ms=%.1f readback_ms=%.1f readback_ratio=%.2f\n", name, mq / mc, mq,
              mc, mb, mb / mc);
  return 0;
}

int benchScan(const QString& work, int runs) {
  const QString src = work + "/source";
  const QString copy = work + "/copy";
  makeSmallTree(src);
  if (runTool({"cp", "-a", src, copy}) < 0) fail("cp");
  TFormCopieProgress window;
  TFormArchiveInfos archiveWindow;
  std::vector<double> check, du2, scan, du1;
  for (int run = 0; run < runs; ++run) {
    window.initWindow(QStringLiteral("Quarvo Archiver"), 1);
    std::atomic<int> checked{-1}, scanned{-1};
    check.push_back(runProcess([&] {
      TCopyChecker checker;
      checker.SourcePath = src;
      checker.TargetPath = copy;
      checker.start();
      checker.wait();
      checked = checker.ReturnValue();
    }));
    du2.push_back(runTool({"du", "-sb", src, copy}));
    scan.push_back(runProcess([&] {
      TArchiveInfos scanner(src);
      scanner.start();
      scanner.wait();
      scanned = scanner.ReturnValue();
    }));
    du1.push_back(runTool({"du", "-sb", src}));
    if (checked != 0 || scanned != 0) fail("the check or the scan failed");
    std::printf("  run %d: check %.1f ms, du -sb (both) %.1f ms; archive scan %.1f ms, du -sb %.1f ms\n", run + 1,
                check.back(), du2.back(), scan.back(), du1.back());
  }
  const double rc = median(check) / median(du2), rs = median(scan) / median(du1);
  std::printf("RESULT scan ratio=%.2f check_ratio=%.2f check_ms=%.1f du_both_ms=%.1f archive_ratio=%.2f "
              "archive_ms=%.1f du_ms=%.1f\n",
              std::max(rc, rs), rc, median(check), median(du2), rs, median(scan), median(du1));
  return 0;
}

int benchKeywords(const QString& work, int runs) {
  const QString src = work + "/source";
  makeSmallTree(src);
  const QString catalogue = work + "/Quarvo_DB12.quarvo";
  if (!QFile::copy(QStringLiteral(QVO_SHIPPED_DB_PATH), catalogue)) fail("cannot copy the shipped catalogue");
  qvo::Connection connection;
  connection.open(qvo::catalogueSettings(catalogue));
  std::vector<double> q, f;
  qsizetype lines = 0, bytes = 0;
  for (int run = 0; run < runs; ++run) {
    auto runOurs = [&] {
      const auto start = Clock::now();
      // As the commands do: the included extensions read once for the walk.
      const qvo::IncludedExtensions included = qvo::IncludedExtensions::load(connection);
      QStringList found;
      const qvo::FilesKeywordsWalk walk = qvo::CollectFilesKeywords(src, included, found);
      const QString text = qvo::FilesKeywordsText(found);
      q.push_back(msSince(start));
      if (!walk.complete()) fail("the walk could not read the tree");
      lines = found.size();
      bytes = text.size();
    };
    auto runTheirs = [&] { f.push_back(runTool({"find", src, "-printf", "%f\\n"})); };
    if (run % 2 == 0) {
      runOurs();
      runTheirs();
    } else {
      runTheirs();
      runOurs();
    }
    std::printf("  run %d: quarvo %.1f ms, find %.1f ms\n", run + 1, q.back(), f.back());
  }
  // Every file (all of an included type) and every folder gives its line.
  if (lines != 52000) fail("the files keywords miss lines");
  const double mq = median(q), mf = median(f);
  std::printf("RESULT keywords ratio=%.2f quarvo_ms=%.1f find_ms=%.1f lines=%lld chars=%lld\n", mq / mf, mq, mf,
              (long long)lines, (long long)bytes);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QByteArray name = QVO_BENCH_NAME;
  // The large copy is the quickest and the one the disk's write-back shakes most.
  int runs = name == "copy-large" ? 9 : 5;
  const QStringList args = app.arguments();
  for (qsizetype i = 1; i + 1 < args.size(); ++i)
    if (args[i] == u"--runs") runs = std::max(1, args[i + 1].toInt());
  // The trees live on the disk that holds the temporary folder (QVO_BENCH_DIR
  // names another).
  const QString base = qEnvironmentVariable("QVO_BENCH_DIR", QDir::tempPath());
  QTemporaryDir work(base + "/quarvo-bench-XXXXXX");
  if (!work.isValid()) fail("cannot make the work folder");
  if (name == "scan") return benchScan(work.path(), runs);
  if (name == "keywords") return benchKeywords(work.path(), runs);
  return benchCopy(name.constData(), work.path(), name == "copy-small", runs);
}
