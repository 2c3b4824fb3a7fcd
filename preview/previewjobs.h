// The workers of the preview: one rendering the file selected, one making the
// thumbnails of a folder. Both run off the GUI thread; the GUI thread only
// starts them, asks them to stop and takes what they made.
#pragma once

#include "preview/previewrender.h"
#include "preview/thumbnails.h"

#include <QObject>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <optional>

namespace qvo::preview {

// Renders one preview; the result is read once the thread has finished.
class PreviewJob : public QThread {
  Q_OBJECT
 public:
  PreviewJob(PreviewRequest request, quint64 generation, QObject* parent = nullptr)
      : QThread(parent), request_(std::move(request)), generation_(generation) {}
  void cancel() { cancelled_ = true; }
  quint64 generation() const { return generation_; }
  const Preview& result() const { return result_; }

 protected:
  void run() override;

 private:
  PreviewRequest request_;
  quint64 generation_;
  std::atomic<bool> cancelled_{false};
  Preview result_;
};

// Renders the previews asked for, one at a time. Each request makes a new
// generation: the render under way is told to stop, requests asked for in the
// meantime give way to the newest, and only a render of the newest generation
// is ever handed over, so an older, slower file never replaces a newer one.
class PreviewRenderer : public QObject {
  Q_OBJECT
 public:
  explicit PreviewRenderer(QObject* parent = nullptr) : QObject(parent) {}
  ~PreviewRenderer() override;
  void request(const PreviewRequest& request);
  // Nothing to show: the render under way is dropped.
  void clear();
  quint64 generation() const { return generation_; }
  bool busy() const { return running_ != nullptr; }

 signals:
  void ready(const qvo::preview::Preview& preview);

 private:
  void startPending();
  void finished(PreviewJob* job);

  quint64 generation_ = 0;
  PreviewJob* running_ = nullptr;
  std::optional<PreviewRequest> pending_;
};

// Makes the thumbnails of files, taking them from the cache where it has
// them and keeping the new ones there; each is handed over as it is made.
class ThumbnailJob : public QThread {
  Q_OBJECT
 public:
  ThumbnailJob(QStringList paths, int side, ThumbnailCache cache, QObject* parent = nullptr)
      : QThread(parent), paths_(std::move(paths)), side_(side), cache_(std::move(cache)) {}
  void cancel() { cancelled_ = true; }
  // How many thumbnails were taken from the cache and how many were made.
  int fromCache() const { return fromCache_; }
  int made() const { return made_; }

 signals:
  // Sent from the worker: the thumbnail of paths[index].
  void thumbnail(int index, const QString& path, const QImage& image);

 protected:
  void run() override;

 private:
  QStringList paths_;
  int side_;
  ThumbnailCache cache_;
  std::atomic<bool> cancelled_{false};
  int fromCache_ = 0;
  int made_ = 0;
};

}  // namespace qvo::preview
