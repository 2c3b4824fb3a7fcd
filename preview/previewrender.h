// What the preview area shows of a file, made without widgets so it can run on
// a worker thread: a PDF page or an image rendered at the area's size, the
// start of a text file, or the facts of any other file. The file is read into
// memory and closed before anything is decoded, so the preview never keeps a
// file open that the user copies, moves or deletes.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QString>
#include <atomic>

namespace qvo::preview {

// How a page or an image is fitted to the area.
enum class Fit { Width, Page, Scale };

struct PreviewRequest {
  QString path;
  // The area's inside size, in pixels.
  QSize area;
  Fit fit = Fit::Page;
  // Pixels per PDF point, or per image pixel, when fit is Scale.
  double scale = 1.0;
  // The PDF page shown, from 0.
  int page = 0;
  // The largest picture made, in bytes (4 bytes a pixel): a bigger page or
  // image is rendered scaled down to it.
  qint64 imageBytesLimit = 96LL * 1024 * 1024;
  // The largest file read for a PDF or an image.
  qint64 fileBytesLimit = 256LL * 1024 * 1024;
  // The bytes of the file when the caller has them already (the pages of a
  // PDF shown before): the file is not read again.
  QByteArray bytes;
  // Only PDFs and images are rendered (thumbnails): anything else gives a
  // Nothing preview without being read further.
  bool picturesOnly = false;
};

struct Preview {
  enum class Kind { Nothing, Pdf, Image, Text, Other, Message };
  Kind kind = Kind::Nothing;
  QString path;
  // Pdf and Image: the picture, and the scale it was made at (pixels per
  // point or per image pixel), so the zoom steps go on from it.
  QImage image;
  double scale = 1.0;
  // True when the picture was made smaller than asked, to keep in memory.
  bool reduced = false;
  // Pdf: the page shown (from 0) and their number.
  int page = 0;
  int pageCount = 0;
  // Pdf and Image: the file's bytes, kept so that turning pages and zooming
  // do not read the file again (and work on when it is moved or deleted).
  QByteArray bytes;
  // Image: its size as the file stores it, turned by its orientation.
  QSize fullSize;
  // Text: the first part of the file; truncated when there is more.
  QString text;
  bool truncated = false;
  // Other (and every kind): what the file is.
  QString typeName;
  QString iconName;
  qint64 size = 0;
  QDateTime modified;
  QDateTime created;
  // Message: why nothing else is shown.
  QString message;
};

// The bytes of a text file read at most.
inline constexpr qint64 kTextBytes = 256 * 1024;

// Makes the preview of a file. Long steps look at cancelled between them (and
// while a PDF page renders) and return a Nothing preview once it is set.
Preview makePreview(const PreviewRequest& request, const std::atomic<bool>* cancelled = nullptr);

// The size a picture of the given size gets in the area for a fit (Scale: the
// picture times scale), kept under the bytes limit; the factor from the
// picture's size to it is stored in *scale.
QSize fittedSize(const QSizeF& picture, const QSize& area, Fit fit, double wantedScale, qint64 bytesLimit,
                 double* scale, bool* reduced);

}  // namespace qvo::preview
