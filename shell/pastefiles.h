// Files pasted or dropped into the files panel's listed folder: a worker that
// hands them to the copy engine and waits for it in its own thread, while
// the GUI thread serves the engine's window.
#pragma once

#include "platform/worker.h"

#include <QString>
#include <QStringList>
#include <functional>

class TPasteFiles : public qvo::Worker {
  Q_OBJECT
 public:
  // Created suspended: StartPaste starts it.
  TPasteFiles() = default;

  // The archive base: what lies in it is copied, never moved, for archived
  // subjects are read-only.
  QString ArchiveBase;
  // The subject folder: what is pasted lands in it, and no link below it is
  // followed when the targets are made.
  QString SubjectFolder;
  // Run on the GUI thread: the copy window closed after a run without error,
  // the list read again, the clipboard emptied.
  std::function<void()> CloseCopyWindow;
  std::function<void()> RereadList;
  std::function<void()> EmptyClipboard;

  // Takes the paths, the target folder and the move flag, then starts.
  void StartPaste(QStringList Paths, QString Target, bool Move);

  // Once the thread has ended: the engine's result code, or -1 when the
  // engine did not run (nothing to paste, the target missing).
  int Result() const { return Result_; }

 protected:
  void Execute() override;

 private:
  QStringList Paths;
  QString Target;
  bool Move = false;
  QString Message;
  int Result_ = -1;
};

namespace qvo {

// The titles of the copy window.
QString pasteTitle(bool move);

// Starts the paste as the program's one running process: false, the refusal
// shown and the worker freed, when another process runs. GUI thread.
bool StartPasteFiles(TPasteFiles* paste, QStringList paths, QString target, bool move);

}  // namespace qvo
