// bench_preview: the files panel's preview, from selecting a file to its
// picture on the area, for the first page of a 20-page PDF and for a 24
// megapixel JPEG, against pdftoppm rendering the same page at 96 dpi and
// ImageMagick's convert resizing the same photograph to the size the area
// showed; then the peak memory of a panel previewing the photograph.
#include "benchtools.h"

#include "preview/previewpane.h"
#include "shell/filespanel.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QListWidget>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QSplitter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// These names are both the files written by makeFiles and the entries selected in the panel.
const QString kPdf = QStringLiteral("statement 20 pages.pdf");
const QString kJpeg = QStringLiteral("photograph 24 MP.jpg");
const QString kMemo = QStringLiteral("memo.txt");
constexpr int kRuns = 7;

// The files, made by a process of their own so that the photograph drawn
// whole never counts in the memory of the previewing one.
int makeFiles(const QString& folder) {
  // The fixed seed gives the same page text and photograph noise each time.
  QRandomGenerator random(11);
  {
    // The block ends the painter before the writer, since p is destroyed first, and so the PDF is
    // finished on disk before the photograph is drawn.
    QPdfWriter pdf(QDir(folder).filePath(kPdf));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    QPainter p(&pdf);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    for (int page = 0; page < 20; ++page) {
      if (page > 0) pdf.newPage();
      p.fillRect(QRect(300, 300, 2000, 400), QColor(40, 80, 160));
      // Each of the 20 pages gets a band and 45 lines of 12 random words.
      for (int line = 0; line < 45; ++line) {
        QString text;
        for (int w = 0; w < 12; ++w) text += QStringLiteral("word%1 ").arg(random.bounded(100000));
        p.drawText(300, 1000 + line * 250, text);
      }
    }
  }
  // 6000 × 4000 pixels at 4 bytes each is 96,000,000 bytes held whole.
  QImage photo(6000, 4000, QImage::Format_RGB32);
  for (int y = 0; y < photo.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
    for (int x = 0; x < photo.width(); ++x)
      line[x] = qRgb(x * 255 / 6000, y * 255 / 4000, int((x / 7 * 31 + y / 5 * 17 + random.bounded(24)) & 0xFF));
  }
  // A non-zero return becomes the exit code that run checks through QProcess::execute.
  if (!photo.save(QDir(folder).filePath(kJpeg), "jpg", 90)) return 1;
  QFile memo(QDir(folder).filePath(kMemo));
  // The memo is a 7-byte text file, and the write must report all 7 bytes.
  if (!memo.open(QIODevice::WriteOnly) || memo.write("a memo\n") != 7) return 1;
  return 0;
}

// A files panel on the folder with the preview shown, as large as a
// preview on a desktop screen.
std::unique_ptr<TFilesPanel> openPanel(const QString& folder) {
  auto panel = std::make_unique<TFilesPanel>();
  panel->resize(1500, 1200);
  panel->show();
  panel->setPreviewShown(true);
  // 300 pixels go to the list and 1200 to the preview, out of the 1500-wide panel.
  panel->SplitterPreview->setSizes({300, 1200});
  panel->showFolder(folder);
  // Lets the events pending from show and showFolder run before the first selection.
  QCoreApplication::processEvents();
  return panel;
}

// Milliseconds from selecting the entry to its preview on the area.
double selectAndWait(TFilesPanel& panel, const QString& name) {
  QEventLoop loop;
  // The loop ends on the pane's shown signal or after 60 s, in which case about 60000 ms is
  // returned instead of an error.
  QObject::connect(panel.PanelPreview, &TPreviewPane::shown, &loop, &QEventLoop::quit);
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  const auto start = bench::Clock::now();
  // A name missing from entries gives row -1.
  panel.JvFileListBox1->setCurrentRow(int(panel.entries().indexOf(name)));
  loop.exec();
  return bench::msSince(start);
}

double timeShowing(TFilesPanel& panel, const QString& name) {
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    // The memo is selected before every timed run, so each timing starts from another file's
    // preview.
    selectAndWait(panel, kMemo);
    times.push_back(selectAndWait(panel, name));
  }
  return bench::median(times);
}

long peakKilobytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return -1;
}

// The peak memory of a process that previews the photograph only.
int measureMemory(const QString& folder) {
  auto panel = openPanel(folder);
  // Three rounds alternating with the memo; the peak is printed on standard output, where run
  // reads it.
  for (int i = 0; i < 3; ++i) {
    selectAndWait(*panel, kMemo);
    selectAndWait(*panel, kJpeg);
  }
  std::printf("%ld\n", peakKilobytes());
  return 0;
}

QString tool(const char* name) {
  const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
  // An empty result comes with a message on stderr, and run stops after checking both tools.
  if (found.isEmpty()) std::fprintf(stderr, "%s is not installed\n", name);
  return found;
}

int run(const QString& self) {
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("1001-01 Statements"));
  QDir().mkpath(folder);
  // The files are made by this same program in --make mode, and any non-zero exit code stops the
  // run.
  if (QProcess::execute(self, {QStringLiteral("--make"), folder}) != 0) {
    std::fprintf(stderr, "the files could not be made\n");
    return 1;
  }
  const QString pdftoppm = tool("pdftoppm");
  const QString convert = tool("convert");
  if (pdftoppm.isEmpty() || convert.isEmpty()) return 1;
  const int cpu = bench::pinToOneProcessor();

  auto panel = openPanel(folder);
  const double pdf = timeShowing(*panel, kPdf);
  // The shown sizes are read right after each timing; the photograph's size is the one convert
  // resizes to.
  const QSize pdfShown = panel->PanelPreview->preview().image.size();
  const double jpeg = timeShowing(*panel, kJpeg);
  const QSize jpegShown = panel->PanelPreview->preview().image.size();
  // The panel is destroyed before the external tools are timed.
  panel.reset();

  const QString pdfPath = QDir(folder).filePath(kPdf);
  const QString jpegPath = QDir(folder).filePath(kJpeg);
  std::vector<double> popplerTimes, magickTimes;
  for (int i = 0; i < kRuns; ++i) {
    popplerTimes.push_back(bench::runProgram(
        pdftoppm, {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-r"),
                   QStringLiteral("96"), pdfPath, dir.filePath(QStringLiteral("page"))},
        dir.filePath(QStringLiteral("pdftoppm.out"))));
    magickTimes.push_back(bench::runProgram(
        convert, {jpegPath, QStringLiteral("-resize"), QStringLiteral("%1x%2").arg(jpegShown.width()).arg(jpegShown.height()),
                  dir.filePath(QStringLiteral("resized.ppm"))},
        dir.filePath(QStringLiteral("convert.out"))));
  }
  const double poppler = bench::median(popplerTimes);
  const double magick = bench::median(magickTimes);

  QProcess memory;
  // A fresh process, so its peak excludes this one's earlier previews. Output that is not a number
  // reads as 0.
  memory.start(self, {QStringLiteral("--memory"), folder});
  memory.waitForFinished(120000);
  const long peak = QString::fromLatin1(memory.readAllStandardOutput()).trimmed().toLong();

  std::printf("processor %d, medians of %d runs\n", cpu, kRuns);
  std::printf("20-page PDF, first page shown (%dx%d): %.1f ms; pdftoppm -f 1 -l 1 -r 96: %.1f ms; ratio %.2f (goal <= 1.0)\n",
              pdfShown.width(), pdfShown.height(), pdf, poppler, pdf / poppler);
  std::printf("24 MP JPEG shown (%dx%d): %.1f ms; convert -resize: %.1f ms; ratio %.2f (goal <= 1.0)\n", jpegShown.width(),
              jpegShown.height(), jpeg, magick, jpeg / magick);
  std::printf("peak memory previewing the 24 MP JPEG (VmHWM): %.1f MB (goal < 200 MB)\n", peak / 1024.0);
  std::printf("RESULT preview pdf_ms=%.1f pdftoppm_ms=%.1f pdf_ratio=%.2f jpeg_ms=%.1f convert_ms=%.1f jpeg_ratio=%.2f peak_mb=%.1f\n",
              pdf, poppler, pdf / poppler, jpeg, magick, jpeg / magick, peak / 1024.0);
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Offscreen unless the caller has already chosen a platform.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The settings and the thumbnails cache of this run only.
  QTemporaryDir home;
  // Set before any child is started, so the --make and --memory processes inherit it and share one
  // settings and cache folder, leaving their own temporary home unused.
  if (qEnvironmentVariableIsEmpty("QVO_BENCH_HOME")) {
    qputenv("QVO_BENCH_HOME", QFile::encodeName(home.path()));
  }
  const QByteArray benchHome = qgetenv("QVO_BENCH_HOME");
  // Set before QApplication is constructed, so that it reads these folders.
  qputenv("XDG_CONFIG_HOME", benchHome + "/config");
  qputenv("XDG_CACHE_HOME", benchHome + "/cache");
  QApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  // Exactly two arguments after the program name select a child mode.
  if (args.size() == 3 && args[1] == QLatin1String("--make")) return makeFiles(args[2]);
  if (args.size() == 3 && args[1] == QLatin1String("--memory")) return measureMemory(args[2]);
  try {
    return run(QCoreApplication::applicationFilePath());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
