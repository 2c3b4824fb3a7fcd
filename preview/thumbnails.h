// Thumbnails of a subject's files (the first page of a PDF, an image), kept in
// the user's cache folder by the file's path, size and modification time, so a
// changed file gets a new one. Nothing is ever written beside the files: the
// subject folders and the archive stay as the user left them.
#pragma once

#include <QFileInfo>
#include <QImage>
#include <QString>
#include <atomic>

namespace qvo::preview {

// $XDG_CACHE_HOME/Quarvo/thumbnails (the organizer's cache location).
QString defaultThumbnailFolder();

// The name a file's thumbnail is cached under: a hash of its absolute path,
// size and modification time.
QString thumbnailKey(const QFileInfo& file);

class ThumbnailCache {
 public:
  explicit ThumbnailCache(QString folder = defaultThumbnailFolder()) : folder_(std::move(folder)) {}
  const QString& folder() const { return folder_; }
  // The cached thumbnail of the file as it is now; null when there is none.
  QImage find(const QFileInfo& file) const;
  // Keeps a thumbnail, written under a temporary name and renamed, so a
  // reader never sees half a picture. A cache that cannot be written only
  // means no cache: false, and nothing else happens.
  [[nodiscard]] bool store(const QFileInfo& file, const QImage& thumbnail) const;

 private:
  QString cachePath(const QFileInfo& file) const;
  QString folder_;
};

// A thumbnail within a square of the side, made from the file; null for a
// file that is neither a PDF nor an image, or that cannot be read.
QImage makeThumbnail(const QString& path, int side, const std::atomic<bool>* cancelled = nullptr);

}  // namespace qvo::preview
