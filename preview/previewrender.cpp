/*
 * Builds the Preview of one file, without widgets, on whatever thread calls makePreview.
 * makePreview reads the whole file for a PDF or an image, and only the first kTextBytes + 1 bytes
 * otherwise. It finds the file's MIME type from its name and content, then passes PDFs to
 * renderPdf and images to renderImage; both size their picture with fittedSize. Text is decoded
 * from the bytes read, and any other type becomes an Other preview holding only the file's facts.
 * A failing step gives a Message preview that keeps the facts already gathered, and a set cancel
 * flag gives an empty Nothing preview.
 */
#include "preview/previewrender.h"

#include "wikibind/pagetext.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QVariant>
#include <cmath>
#include <poppler-qt6.h>

namespace qvo::preview {

namespace {

// The area a request without one (a widget not yet laid out) is fitted to.
const QSize kDefaultArea(800, 600);

// A null flag means the caller cannot cancel, so the work runs to its end.
bool isCancelled(const std::atomic<bool>* cancelled) { return cancelled && cancelled->load(); }

// The preview is taken by value so its path, size, dates and type stay filled in, while its
// picture and bytes are dropped so that a failure does not keep the file's contents in memory.
Preview message(Preview preview, const QString& text) {
  preview.kind = Preview::Kind::Message;
  preview.message = text;
  preview.image = QImage();
  preview.bytes.clear();
  return preview;
}

// Binary megabytes with one decimal: 1572864 bytes gives "1.5".
QString megabytes(qint64 bytes) { return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1); }

// A cut through the middle of a UTF-8 character at the end of a truncated
// text would make the whole text look like the legacy code page: the cut
// character is dropped instead.
void dropCutCharacter(QByteArray& bytes) {
  // Walks back over at most four bytes, skipping continuation bytes, to the last lead byte, and
  // compares the length that byte announces with the bytes actually there. For a text ending E2 82
  // (a three-byte lead and one continuation), back 2 finds the lead, length 3 > 2, and both bytes
  // go. A complete three-byte character gives length 3 at back 3 and stays. A last byte below 0x80
  // gives length 1 at back 1 and stays.
  const qsizetype n = bytes.size();
  for (qsizetype back = 1; back <= 4 && back <= n; ++back) {
    const auto b = static_cast<unsigned char>(bytes[n - back]);
    if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (length > back) bytes.truncate(n - back);
    return;
  }
}

// Poppler's abort callback: the closure holds the cancel flag's address as an integer, put there
// by renderPdf, and a null address never aborts.
bool abortRender(const QVariant& closure) {
  const auto* flag = reinterpret_cast<const std::atomic<bool>*>(closure.value<quintptr>());
  return flag && flag->load();
}

Preview renderPdf(Preview preview, const PreviewRequest& request, const std::atomic<bool>* cancelled) {
  // Loaded from the bytes already in memory, so a page can be turned or zoomed without the file.
  std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(preview.bytes);
  if (!document) return message(preview, QStringLiteral("This PDF is damaged and cannot be shown."));
  if (document->isLocked())
    return message(preview, QStringLiteral("This PDF is protected by a password and cannot be shown."));
  preview.pageCount = document->numPages();
  if (preview.pageCount <= 0) return message(preview, QStringLiteral("This PDF is damaged and cannot be shown."));
  // An out-of-range page is clamped: page 7 of a five-page PDF shows index 4, and a negative page
  // shows index 0.
  preview.page = std::clamp(request.page, 0, preview.pageCount - 1);
  std::unique_ptr<Poppler::Page> page = document->page(preview.page);
  if (!page) return message(preview, QStringLiteral("This page cannot be shown."));
  const QSizeF points = page->pageSizeF();
  if (points.isEmpty()) return message(preview, QStringLiteral("This page cannot be shown."));
  // Fitted in PDF points, so preview.scale is in pixels per point.
  fittedSize(points, request.area, request.fit, request.scale, request.imageBytesLimit, &preview.scale, &preview.reduced);
  document->setRenderHint(Poppler::Document::Antialiasing);
  document->setRenderHint(Poppler::Document::TextAntialiasing);
  // Checked before the costly render starts.
  if (isCancelled(cancelled)) return Preview{};
  // 72 points make an inch, so a scale of 1.5 renders at 108 dpi.
  const double dpi = preview.scale * 72.0;
  // The four -1 values render the whole page at the page's size for that dpi, and the flag's
  // address lets Poppler stop partway through.
  preview.image = page->renderToImage(dpi, dpi, -1, -1, -1, -1, Poppler::Page::Rotate0, nullptr, nullptr, abortRender,
                                      QVariant::fromValue(reinterpret_cast<quintptr>(cancelled)));
  // Checked before the null-image test, so a cancelled render gives Nothing rather than the
  // message that the page cannot be shown.
  if (isCancelled(cancelled)) return Preview{};
  if (preview.image.isNull()) return message(preview, QStringLiteral("This page cannot be shown."));
  return preview;
}

Preview renderImage(Preview preview, const PreviewRequest& request, const std::atomic<bool>* cancelled) {
  QBuffer buffer(&preview.bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // Applies the orientation the file stores, so the picture comes out upright.
  reader.setAutoTransform(true);
  // Read from the header, before anything is decoded.
  const QSize stored = reader.size();
  if (!stored.isValid() || stored.isEmpty())
    return message(preview, QStringLiteral("This image is damaged and cannot be shown."));
  // Only JPEG (and drawings) are decoded straight at a smaller size; the
  // other readers decode the whole picture first, and past Qt's allocation
  // limit they fail as if the file were damaged.
  const QByteArray format = reader.format();
  const bool decodedSmall = format == "jpeg" || format == "jpg" || format == "svg" || format == "svgz";
  // Four bytes a pixel against the allocation limit, given in megabytes. With a limit of 256, a
  // 10000 x 8000 PNG needs 320000000 bytes, more than 268435456, and is refused with its size
  // rather than reported as damaged.
  if (!decodedSmall &&
      qint64(stored.width()) * stored.height() * 4 > qint64(QImageReader::allocationLimit()) * 1024 * 1024)
    return message(preview, QStringLiteral("This image is too big to be previewed (%1 x %2 pixels).")
                                .arg(stored.width())
                                .arg(stored.height()));
  // A quarter turn swaps the sides: stored 4000 x 3000 with that turn gives a fullSize of 3000 x
  // 4000, which is what the area is fitted to.
  const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
  preview.fullSize = turned ? stored.transposed() : stored;
  QSize shown = fittedSize(QSizeF(preview.fullSize), request.area, request.fit, request.scale, request.imageBytesLimit,
                           &preview.scale, &preview.reduced);
  // The reader scales the picture as stored, before turning it; decoding at
  // the shown size keeps a large photograph small in memory.
  reader.setScaledSize(turned ? shown.transposed() : shown);
  if (isCancelled(cancelled)) return Preview{};
  preview.image = reader.read();
  if (preview.image.isNull()) return message(preview, QStringLiteral("This image is damaged and cannot be shown."));
  return preview;
}

}  // namespace

// Scale keeps the wanted factor, Width fills the width, and Page takes the smaller of the two
// ratios. A 612 x 792 point page in the default 800 x 600 area under Page gets s = min(1.307,
// 0.758), so the picture is about 463 x 600.
QSize fittedSize(const QSizeF& picture, const QSize& area, Fit fit, double wantedScale, qint64 bytesLimit,
                 double* scale, bool* reduced) {
  const QSize room = area.isEmpty() ? kDefaultArea : area;
  double s = wantedScale;
  if (fit == Fit::Width) s = room.width() / picture.width();
  if (fit == Fit::Page) s = std::min(room.width() / picture.width(), room.height() / picture.height());
  // A zero-sized picture side gives an infinite or NaN ratio, and a zero or negative wanted scale
  // is not usable either: all of these fall back to 1.
  if (!(s > 0) || !std::isfinite(s)) s = 1.0;
  bool smaller = false;
  const double bytes = picture.width() * s * picture.height() * s * 4.0;
  // A bytes limit of zero or below means no limit. Memory grows with the square of s, so s is
  // shrunk by the square root of the excess: a picture four times over the limit gets half the
  // scale.
  if (bytesLimit > 0 && bytes > double(bytesLimit)) {
    s *= std::sqrt(double(bytesLimit) / bytes);
    smaller = true;
  }
  if (scale) *scale = s;
  if (reduced) *reduced = smaller;
  // Floored, and at least 1 x 1.
  return QSize(std::max(1, int(std::floor(picture.width() * s))), std::max(1, int(std::floor(picture.height() * s))));
}

Preview makePreview(const PreviewRequest& request, const std::atomic<bool>* cancelled) {
  // A single MIME database serves every call.
  static const QMimeDatabase mimes;
  Preview preview;
  preview.path = request.path;
  const QFileInfo info(request.path);
  // When the caller passes bytes, a file that is gone from disk can still be previewed.
  if (!info.exists() && request.bytes.isEmpty())
    return message(preview, QStringLiteral("The file is no longer there."));
  // A folder gives a Nothing preview.
  if (info.isDir()) return Preview{};
  preview.size = info.size();
  preview.modified = info.lastModified();
  preview.created = info.birthTime();

  QByteArray bytes = request.bytes;
  // Bytes passed by the caller are taken as the whole file.
  bool wholeFile = !bytes.isEmpty();
  if (!wholeFile) {
    QFile file(request.path);
    if (!file.open(QIODevice::ReadOnly))
      return message(preview, QStringLiteral("This file cannot be read: %1").arg(file.errorString()));
    // One byte more than kTextBytes is read, so a text longer than the limit can be told from one
    // of exactly that length.
    bytes = file.read(kTextBytes + 1);
    const QMimeType type = mimes.mimeTypeForFileNameAndData(info.fileName(), bytes);
    // This first guess only decides whether the rest of the file is worth reading.
    const bool picture = type.inherits(QStringLiteral("application/pdf")) || type.name().startsWith(u"image/");
    if (request.picturesOnly && !picture) return Preview{};
    if (picture) {
      // The size limit is checked before the rest is read, so a huge file is never loaded.
      if (preview.size > request.fileBytesLimit) {
        return message(preview, QStringLiteral("This file is too big to be previewed (%1 MB).").arg(megabytes(preview.size)));
      }
      bytes += file.readAll();
      if (file.error() != QFileDevice::NoError)
        return message(preview, QStringLiteral("This file cannot be read: %1").arg(file.errorString()));
      wholeFile = true;
    }
    // Closed here: what follows works on the bytes alone.
  }
  if (isCancelled(cancelled)) return Preview{};

  // The type is found again from at most kTextBytes of the bytes, whether they came from the file
  // or from the caller.
  const QMimeType type = mimes.mimeTypeForFileNameAndData(info.fileName(), bytes.left(kTextBytes));
  preview.typeName = type.comment();
  preview.iconName = type.iconName();
  if (type.inherits(QStringLiteral("application/pdf"))) {
    preview.kind = Preview::Kind::Pdf;
    preview.bytes = bytes;
    return renderPdf(preview, request, cancelled);
  }
  // The bytes must be complete and a Qt image reader must accept them; otherwise the file falls
  // through to the Text or Other cases.
  if (type.name().startsWith(u"image/") && wholeFile) {
    QBuffer probe(&bytes);
    probe.open(QIODevice::ReadOnly);
    if (QImageReader(&probe).canRead()) {
      preview.kind = Preview::Kind::Image;
      preview.bytes = bytes;
      return renderImage(preview, request, cancelled);
    }
  }
  // Only a head read here makes a Text preview; a text file whose whole bytes were passed in
  // becomes Other.
  if (type.inherits(QStringLiteral("text/plain")) && !wholeFile) {
    preview.kind = Preview::Kind::Text;
    // True exactly when the extra byte beyond kTextBytes was read.
    preview.truncated = bytes.size() > kTextBytes;
    if (preview.truncated) {
      bytes.truncate(kTextBytes);
      dropCutCharacter(bytes);
    }
    preview.text = wiki::decodePage(bytes).text;
    return preview;
  }
  preview.kind = Preview::Kind::Other;
  return preview;
}

}  // namespace qvo::preview
