// The one engine every long file transfer goes through: whole folder trees
// and single files copied from sources to targets, the sources deleted
// afterwards for a move, progress in the copy window and a line per event in
// its result log. A process starts it from its own worker thread and waits for
// it there, never on the GUI thread, which serves the engine's synchronized
// steps meanwhile.
#pragma once

#include "platform/worker.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <vector>

class TQVOCopy : public qvo::Worker {
  Q_OBJECT
 public:
  // Result codes.
  enum : int { CopySucceeded = 0, CopyFailed = 1, CopyAborted = 2 };

  // Created suspended: StartCopy starts it.
  TQVOCopy() = default;

  // Takes the lists (folder roots and their targets, single files and their
  // targets, pairs of equal length, either pair may be empty), the title
  // shown in the window's header and whether the sources are deleted after a
  // run without error; then starts the thread.
  void StartCopy(QStringList SourceFolders, QStringList TargetFolders, QStringList SourceFiles,
                 QStringList TargetFiles, const QString& Title, bool MoveSources);

  // Once the thread has ended: 0 success, 1 failed (an error was reported),
  // 2 aborted by the user.
  int ReturnValue() const { return ReturnValue_; }

 protected:
  void Execute() override;

 private:
  void Run();
  // False when the run was aborted.
  bool CopyFolderPair(qsizetype i);
  bool CopySingleFiles();
  bool DeleteSources();
  // Lists a tree into FoundFiles and FoundFolders; false when asked to
  // terminate or when a folder could not be listed.
  bool EnumerateFolder(const QByteArray& root, bool isRoot);
  bool Terminated() const { return cancelRequested(); }
  void Abort();

  // Synchronized steps.
  void InitWindow();
  void ShowPhase();
  void ShowStep();
  void StepGlobal();
  void ReportError();
  void Finish();
  // The bars and labels on screen, at most every few hundredths of a second
  // unless forced: every step still tests for Cancel, only the repaint waits.
  void Display(bool force);

  QStringList SourceFolders;
  QStringList TargetFolders;
  std::vector<QByteArray> FoundFolders;
  std::vector<QByteArray> FoundFiles;
  QStringList SourceFiles;
  QStringList TargetFiles;
  QString Title;
  QString PhaseText;
  int StepMax = 0;
  QByteArray CurrentSource;
  QByteArray CurrentTarget;
  QString ErrorText;
  int ErrorCount = 0;
  bool FolderFailed = false;
  bool MoveSources = false;
  int ReturnValue_ = CopySucceeded;

  bool listingFailed_ = false;
  int stepCount_ = 0;
  int globalPosition_ = 0;
  QElapsedTimer lastDisplay_;
};

namespace qvo {

// What a process hands to the engine.
struct CopyJob {
  QStringList SourceFolders;
  QStringList TargetFolders;
  QStringList SourceFiles;
  QStringList TargetFiles;
  QString Title;
  bool MoveSources = false;
};

// Runs the engine on the job and waits for its end: its result code. Called
// from a process's worker thread (StartProcess), never from the GUI thread.
int RunCopyEngine(CopyJob job);

}  // namespace qvo
