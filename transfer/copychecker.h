// The copy integrity check: the folders, files and bytes of a source tree and
// of its copy are counted and compared, and the findings written into the
// copy window's log after the engine's lines. Counts and sizes only, not
// contents. Both trees are counted as a copy takes them (platform/treewalk.h). Created suspended by its process, given its two roots, started,
// waited for from the process's worker thread and released.
#pragma once

#include "platform/worker.h"

#include <QString>
#include <QtGlobal>

class TCopyChecker : public qvo::Worker {
  Q_OBJECT
 public:
  TCopyChecker() = default;

  qint64 SourceFolderCount = 0;
  qint64 TargetFolderCount = 0;
  qint64 SourceFileCount = 0;
  qint64 TargetFileCount = 0;
  qint64 SourceSize = 0;
  qint64 TargetSize = 0;
  QString SourcePath;
  QString TargetPath;
  // A file directly in the target root that belongs to the process, not to
  // the copy (the archiver's mark of a copy in progress): not counted.
  QString TargetMarker;

  // Once the thread has ended: 0 when the trees match, 1 otherwise.
  int ReturnValue() const { return ReturnValue_; }

 protected:
  void Execute() override;

 private:
  void Run();
  void Done();
  int ReturnValue_ = 1;
  bool partial_ = false;  // matched, but the source holds what a copy never takes
};
