// The archive scan: the folders, files and bytes under the archive base,
// counted to compare with the archive fingerprint stored in the catalogue.
// Run by the archive check window, by emptying the trash and by archiving;
// the last two wait for it from their own worker threads and store the
// fingerprint only after a complete scan.
#pragma once

#include "platform/worker.h"

#include <QString>
#include <QtGlobal>

namespace qvo {

struct ArchiveScanEnd {
  bool complete = false;  // every folder was read
  bool matches = false;   // complete, and equal to the stored fingerprint
  QString problem;        // why the scan is not complete
};

// The archive check window as the scan sees it; GUI thread.
class ArchiveInfosView {
 public:
  virtual ~ArchiveInfosView() = default;
  virtual void scanStarted() = 0;
  virtual void showCounts(qint64 folders, qint64 files, qint64 size) = 0;
  virtual void scanEnded(const ArchiveScanEnd& end) = 0;
};

ArchiveInfosView* archiveInfosView();
void setArchiveInfosView(ArchiveInfosView* view);

// False while a scan runs: the archive check window refuses to close. GUI thread.
extern bool ArchiveInfosMayClose;

}  // namespace qvo

class TArchiveInfos : public qvo::Worker {
  Q_OBJECT
 public:
  // Created suspended, with the archive base path (the caller's copy of the
  // configured one).
  explicit TArchiveInfos(QString archiveBasePath) : basePath_(std::move(archiveBasePath)) {}

  qint64 ScannedFolders = 0;
  qint64 ScannedFiles = 0;
  qint64 ScannedSize = 0;

  // 1 while the scan runs and after a scan that could not read every
  // folder; 0 once a complete scan has ended. Anything but 0 is a failed scan.
  int ReturnValue() const { return ReturnValue_; }

 protected:
  void Execute() override;

 private:
  QString basePath_;
  int ReturnValue_ = 1;
};
