/*
 * Turns a scanner frame into a page picture, turns pages by quarter turns and writes a list of
 * pages as one PDF stored in a folder. pageOfFrame copies the frame line by line into a QImage of
 * the matching format and stamps it with the scanned resolution; rotated keeps that format and
 * resolution; writePdf sizes each PDF page through pageSizeInPoints. savePdf runs writePdf into an
 * exclusively created temporary file, syncs it to disk, then renames it to the first free "Scan
 * <time>" name.
 */
#include "scanning/scanpages.h"

#include "platform/fileops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>
#include <QTransform>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace qvo::scan {

namespace {

// Index 0 white and index 1 black, so a set bit of a Format_Mono line (most significant bit first,
// like the frame's) shows black.
const QList<QRgb> kLineArtColours = {qRgb(255, 255, 255), qRgb(0, 0, 0)};

// The PDF's own unit grid: fine enough that a page of any resolution lands
// on it within a fraction of a point.
constexpr int kPdfResolution = 1200;

}  // namespace

ScanPage pageOfFrame(const Frame& frame) {
  ScanPage page;
  page.dpi = frame.dpi;
  // A frame with no size, or with fewer bytes than height whole lines, gives a page with only its
  // dpi and a null image: width 100, height 10 and bytesPerLine 100 need at least 1000 bytes.
  if (frame.width <= 0 || frame.height <= 0 || frame.bytesPerLine <= 0 ||
      frame.pixels.size() < qsizetype(frame.bytesPerLine) * frame.height)
    return page;
  QImage::Format format = QImage::Format_Grayscale8;
  // The bytes of pixels in one line, without the padding; Gray takes one byte a pixel.
  int lineBytes = frame.width;
  switch (frame.kind) {
    case Frame::Kind::Gray:
      break;
    case Frame::Kind::Color:
      format = QImage::Format_RGB888;
      lineBytes = frame.width * 3;
      break;
    case Frame::Kind::LineArt:
      format = QImage::Format_Mono;
      // Eight pixels a byte, rounded up: a width of 10 takes 2 bytes.
      lineBytes = (frame.width + 7) / 8;
      page.lineArt = true;
      break;
  }
  // Padding can only add bytes, so a bytesPerLine below the pixel bytes means the frame's
  // description does not hold together.
  if (lineBytes > frame.bytesPerLine) return page;
  QImage image(frame.width, frame.height, format);
  if (image.isNull()) return page;  // too big for memory
  if (page.lineArt) image.setColorTable(kLineArtColours);
  // Copied line by line because QImage aligns its own lines to 32 bits, so its stride can differ
  // from bytesPerLine.
  for (int y = 0; y < frame.height; ++y)
    std::memcpy(image.scanLine(y), frame.pixels.constData() + qsizetype(y) * frame.bytesPerLine, size_t(lineBytes));
  // Dots per inch to dots per metre: 300 dpi gives qRound(11811.02), 11811.
  const int dotsPerMetre = qRound(frame.dpi / 0.0254);
  image.setDotsPerMeterX(dotsPerMetre);
  image.setDotsPerMeterY(dotsPerMetre);
  page.image = std::move(image);
  return page;
}

ScanPage rotated(const ScanPage& page, int quarterTurns) {
  ScanPage out = page;
  // Brought into 0..3 for any sign: -1 gives 3, 5 gives 1.
  const int turns = ((quarterTurns % 4) + 4) % 4;
  if (turns == 0 || page.image.isNull()) return out;
  QImage image = page.image.transformed(QTransform().rotate(90.0 * turns));
  // Turning may widen the format; line art stays one bit a pixel.
  if (page.lineArt && image.format() != QImage::Format_Mono)
    image = image.convertToFormat(QImage::Format_Mono, kLineArtColours, Qt::ThresholdDither);
  else if (!page.lineArt && image.format() != page.image.format())
    image = image.convertToFormat(page.image.format());
  // The resolution is copied from the source; being the same across and down, it still holds after
  // the axes swap.
  image.setDotsPerMeterX(page.image.dotsPerMeterX());
  image.setDotsPerMeterY(page.image.dotsPerMeterY());
  out.image = std::move(image);
  return out;
}

QSizeF pageSizeInPoints(const ScanPage& page) {
  // Without a resolution there is no size on paper: an empty QSizeF.
  if (page.dpi <= 0) return {};
  // 72 points an inch: 2550 pixels at 300 dpi give 612 points, 8.5 inches.
  return QSizeF(page.image.width() * 72.0 / page.dpi, page.image.height() * 72.0 / page.dpi);
}

QString scanFileName(const QDateTime& when) {
  return QStringLiteral("Scan ") + when.toString(QStringLiteral("yyyy-MM-dd hh-mm-ss")) + QStringLiteral(".pdf");
}

bool writePdf(const QList<ScanPage>& pages, QIODevice* to) {
  // Every page is checked before the painter begins, so no PDF is started for a page that cannot
  // be drawn.
  if (pages.isEmpty()) return false;
  for (const ScanPage& page : pages)
    if (page.image.isNull() || page.dpi <= 0) return false;
  QPdfWriter writer(to);
  writer.setCreator(QStringLiteral("Quarvo"));
  writer.setResolution(kPdfResolution);
  auto sizeOf = [](const ScanPage& page) {
    return QPageSize(pageSizeInPoints(page), QPageSize::Point, QString(), QPageSize::ExactMatch);
  };
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  // The first page's size is set before begin(), which opens that page; later pages get theirs
  // before newPage().
  writer.setPageSize(sizeOf(pages.first()));
  QPainter painter;
  if (!painter.begin(&writer)) return false;
  for (qsizetype i = 0; i < pages.size(); ++i) {
    const ScanPage& page = pages.at(i);
    if (i > 0) {
      writer.setPageSize(sizeOf(page));
      if (!writer.newPage()) return false;
    }
    // Grey and colour go in as JPEG; line art keeps every dot.
    painter.setRenderHint(QPainter::LosslessImageRendering, page.lineArt);
    // Pixels to writer units: at 300 dpi the scale is 4, so 2550 pixels span 10200 units, 8.5
    // inches at 1200 a inch.
    const double scale = kPdfResolution / page.dpi;
    painter.drawImage(QRectF(0, 0, page.image.width() * scale, page.image.height() * scale), page.image);
  }
  // end() finishes the file; its result is the outcome of the whole writing.
  return painter.end();
}

SaveOutcome savePdf(const QList<ScanPage>& pages, const QString& folder, const QDateTime& when) {
  SaveOutcome out;
  const QString shownFolder = QDir::toNativeSeparators(folder);
  // Every failure returns the outcome with saved false and the sentence naming the folder.
  auto fail = [&](const QString& why) {
    out.message = QStringLiteral("The scan could not be saved in ") + shownFolder + QStringLiteral(": ") + why;
    return out;
  };
  if (pages.isEmpty()) return fail(QStringLiteral("there is no page."));
  if (!QFileInfo(folder).isDir()) return fail(QStringLiteral("the folder does not exist."));
  // Written first under a name of its own, created exclusively, so that a
  // half-written PDF never carries a name the user or the index would take.
  QTemporaryFile temporary(QDir(folder).filePath(QStringLiteral(".Scan-XXXXXX.part")));
  if (!temporary.open()) return fail(temporary.errorString() + u'.');
  // fsync puts the data on disk before the rename gives the file its name; error() catches a write
  // that failed along the way.
  if (!writePdf(pages, &temporary) || !temporary.flush() || ::fsync(temporary.handle()) != 0 ||
      temporary.error() != QFileDevice::NoError)
    return fail(QStringLiteral("writing the file failed (") + temporary.errorString() + QStringLiteral(")."));
  temporary.close();
  // The name without ".pdf", so that " (n)" can go before the extension.
  const QString base = scanFileName(when).chopped(4);
  // Tried in turn: "Scan <time>.pdf", then "Scan <time> (2).pdf" up to " (99)".
  for (int n = 1; n <= 99; ++n) {
    const QString name = n == 1 ? base + QStringLiteral(".pdf") : base + QStringLiteral(" (%1).pdf").arg(n);
    const QString target = QDir(folder).filePath(name);
    if (qvo::renameWithoutReplacing(temporary.fileName(), target)) {
      // Keeps the temporary object from removing the file when it goes out of scope.
      temporary.setAutoRemove(false);
      out.saved = true;
      out.path = target;
      out.nameTaken = n > 1;
      return out;
    }
    // errno is taken right after the failed rename, before lstat can change it.
    const int error = errno;
    struct stat st;
    // When nothing is at the target (lstat sees even a dangling link), the rename failed for
    // another reason than a taken name, and that reason is reported.
    if (::lstat(QFile::encodeName(target).constData(), &st) != 0)
      return fail(QString::fromLocal8Bit(std::strerror(error)) + u'.');
    // Taken: the next number.
  }
  // All 99 names taken; the temporary file, still auto-removed, goes with the object.
  return fail(QStringLiteral("every name for this time is taken."));
}

}  // namespace qvo::scan
