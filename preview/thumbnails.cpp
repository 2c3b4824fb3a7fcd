/*
 * Makes thumbnails through makePreview and keeps them as PNG files in a cache folder. Each file is
 * named by a hash of the source file's path, size and modification time. find reads the file that
 * cachePath gives and store writes it, while makeThumbnail renders a new picture; the three calls
 * share nothing but the folder. A cache whose folder name is empty finds nothing and stores
 * nothing.
 */
#include "preview/thumbnails.h"

#include "preview/previewrender.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QImageReader>
#include <QSaveFile>
#include <QStandardPaths>

namespace qvo::preview {

QString defaultThumbnailFolder() {
  // The organizer's CacheLocation is this folder; spelled out so that every
  // program of the project (and its tests) share one cache.
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
      .filePath(QStringLiteral("Quarvo/thumbnails"));
}

// The time is counted to the millisecond, so any change to the path, size or time gives another
// name, and an out-of-date PNG is simply never looked up again. The newlines keep the fields from
// running into each other.
QString thumbnailKey(const QFileInfo& file) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(file.absoluteFilePath().toUtf8());
  hash.addData(QByteArrayView("\n"));
  hash.addData(QByteArray::number(file.size()));
  hash.addData(QByteArrayView("\n"));
  hash.addData(QByteArray::number(file.lastModified().toMSecsSinceEpoch()));
  return QString::fromLatin1(hash.result().toHex());
}

QString ThumbnailCache::cachePath(const QFileInfo& file) const {
  return QDir(folder_).filePath(thumbnailKey(file) + QStringLiteral(".png"));
}

QImage ThumbnailCache::find(const QFileInfo& file) const {
  if (folder_.isEmpty()) return {};
  QImageReader reader(cachePath(file), "png");
  // A missing or unreadable cache file gives a null image, the same as no thumbnail.
  return reader.read();
}

bool ThumbnailCache::store(const QFileInfo& file, const QImage& thumbnail) const {
  if (folder_.isEmpty() || thumbnail.isNull()) return false;
  // The folder is created on each store if it is not there.
  if (!QDir().mkpath(folder_)) return false;
  QSaveFile out(cachePath(file));
  if (!out.open(QIODevice::WriteOnly)) return false;
  if (!thumbnail.save(&out, "png")) {
    // Discards the temporary file, so nothing replaces the cached name.
    out.cancelWriting();
    return false;
  }
  return out.commit();
}

QImage makeThumbnail(const QString& path, int side, const std::atomic<bool>* cancelled) {
  PreviewRequest request;
  request.path = path;
  request.area = QSize(side, side);
  request.fit = Fit::Page;
  request.picturesOnly = true;
  const Preview preview = makePreview(request, cancelled);
  // A Message preview for a damaged or locked file gives null, not a picture.
  if (preview.kind != Preview::Kind::Pdf && preview.kind != Preview::Kind::Image) return {};
  return preview.image;
}

}  // namespace qvo::preview
