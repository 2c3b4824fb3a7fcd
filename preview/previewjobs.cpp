#include "preview/previewjobs.h"

namespace qvo::preview {

void PreviewJob::run() { result_ = makePreview(request_, &cancelled_); }

PreviewRenderer::~PreviewRenderer() {
  // The worker must not outlive the request it reads; a cancelled render
  // stops at its next check.
  if (running_) {
    running_->cancel();
    running_->wait();
    delete running_;
  }
}

void PreviewRenderer::request(const PreviewRequest& request) {
  ++generation_;
  pending_ = request;
  if (running_)
    running_->cancel();
  else
    startPending();
}

void PreviewRenderer::clear() {
  ++generation_;
  pending_.reset();
  if (running_) running_->cancel();
}

void PreviewRenderer::startPending() {
  if (!pending_) return;
  running_ = new PreviewJob(std::move(*pending_), generation_);
  pending_.reset();
  PreviewJob* job = running_;
  connect(job, &QThread::finished, this, [this, job] { finished(job); });
  job->start();
}

void PreviewRenderer::finished(PreviewJob* job) {
  running_ = nullptr;
  const bool current = job->generation() == generation_;
  const Preview result = job->result();
  job->deleteLater();
  if (pending_)
    startPending();
  if (current) emit ready(result);
}

void ThumbnailJob::run() {
  for (int i = 0; i < paths_.size() && !cancelled_; ++i) {
    const QFileInfo file(paths_[i]);
    QImage image = cache_.find(file);
    if (!image.isNull()) {
      ++fromCache_;
    } else {
      image = makeThumbnail(paths_[i], side_, &cancelled_);
      if (image.isNull()) continue;
      ++made_;
      // A cache that cannot be written costs the next showing a new render.
      (void)cache_.store(file, image);
    }
    if (!cancelled_) emit thumbnail(i, paths_[i], image);
  }
}

}  // namespace qvo::preview
