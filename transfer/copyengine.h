// The one engine every long file transfer goes through: whole folder trees
// and single files copied from sources to targets, the sources deleted
// afterwards for a move, progress in the copy window and a line per event in
// its result log. A process starts it from its own worker thread and waits for
// it there, never on the GUI thread, which serves the engine's synchronized
// steps meanwhile.
#pragma once

#include "platform/treewalk.h"
#include "platform/worker.h"
#include "verification/filehasher.h"

#include <QByteArray>
#include <QSet>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

struct stat;

namespace qvo {
// The SHA-256 of every regular file copied from one folder pair (links that
// leave the tree, copied as what they point to, included), as 64 lowercase
// hexadecimal digits, by its path relative to the pair's roots.
using FileDigests = std::map<QByteArray, QByteArray>;
// Each of those files as it was when it was copied, by the same paths.
using FileIdentities = std::map<QByteArray, EntryIdentity>;
}  // namespace qvo

class TQVOCopy : public qvo::Worker {
  Q_OBJECT
 public:
  // Result codes. CopyIncomplete: no error, but some entries were left out
  // (special files, links that loop) or, for a move, kept in the source
  // (they appeared or changed after they were listed, or lie on another
  // disk mounted inside the tree); the log names each.
  enum : int { CopySucceeded = 0, CopyFailed = 1, CopyAborted = 2, CopyIncomplete = 3 };

  // Created suspended: StartCopy starts it.
  TQVOCopy() = default;

  // Takes the lists (folder roots and their targets, single files and their
  // targets, pairs of equal length, either pair may be empty), the title
  // shown in the window's header and whether the sources are deleted after a
  // run without error; then starts the thread.
  void StartCopy(QStringList SourceFolders, QStringList TargetFolders, QStringList SourceFiles,
                 QStringList TargetFiles, const QString& Title, bool MoveSources);

  // The folder every target lies in: below it no link is followed when the
  // targets are made, so nothing lands outside it. Set before StartCopy;
  // without it, only a link at a target root itself is refused.
  void SetTargetBase(const QString& base) { TargetBase = base; }

  // The target root of the job's one folder pair as a folder the caller
  // holds open (the caller made it and keeps it open to the end of the run):
  // every target is made relative to it, never by its path, so that a folder
  // that has taken that path since (the disk unmounted and its mount point
  // left empty, the base replaced) receives nothing. Set before StartCopy.
  void SetTargetRootFolder(int fd) { TargetRootFd = fd; }

  // Asked before each entry of the folder pairs is copied, on the engine's
  // thread: false says the target is no longer where it must be (its disk
  // went away), and the run stops there as a failure; the caller's log says
  // why. Set before StartCopy; none by default.
  void SetTargetCheck(std::function<bool()> check) { TargetCheck = std::move(check); }

  // Takes the SHA-256 of every regular file of the folder pairs while it is
  // copied, from the very bytes written, so that a source is read once for
  // its copy and its checksum. Set before StartCopy; off by default.
  void SetHashFiles(bool hash) { HashFiles = hash; }
  // With hashing on, only the folder pairs marked true here are hashed
  // (empty: every pair). Set before StartCopy.
  void SetHashedPairs(std::vector<bool> pairs) { HashedPairs = std::move(pairs); }
  // Once the thread has ended, with hashing on: one map per folder pair, of
  // the files copied before the run ended.
  const std::vector<qvo::FileDigests>& Digests() const { return Digests_; }
  const std::vector<qvo::FileIdentities>& Identities() const { return Identities_; }

  // Once the thread has ended: 0 success, 1 failed (an error was reported),
  // 2 aborted by the user, 3 complete but for the entries the log names.
  int ReturnValue() const { return ReturnValue_; }

 protected:
  void Execute() override;

 private:
  void Run();
  // False when the run was aborted.
  bool CopyFolderPair(qsizetype i);
  bool CopySingleFiles();
  // Copies a link given as one entry that points to a folder as the folder
  // it points to, into a new folder at its target. False when the run was
  // aborted.
  bool CopyLinkedFolder(qsizetype i, const struct stat& link);
  bool DeleteSources();
  struct Copied;
  // Lists the tree below source and copies it into target, which exists
  // (made in rootFd when that is not -1): its folders, then its files, the
  // files hashed into the pair hashedPair unless it is -1. A copy that fails
  // calls fail and the rest of the tree is left. Hands what a move deletes
  // of it (entries that are not below a followed link, and folders in
  // pre-order, the root left out) to entries and folders. False when the
  // run was aborted.
  bool CopyTree(const QByteArray& source, const QByteArray& target, int rootFd, qsizetype hashedPair,
                const std::function<void()>& fail, std::vector<Copied>& entries, std::vector<QByteArray>& folders);
  // Lists a tree into FoundFiles and FoundFolders; false when asked to
  // terminate.
  bool EnumerateFolder(const QByteArray& root);
  // A root the engine refuses: "." or ".." among its parts, or a pair
  // where one root lies in the other.
  bool RootRefused(const QString& sourceRoot, const QString& targetRoot) const;
  bool MakeTargetRoot(const QByteArray& target) const;
  bool MakeTargetParent(const QByteArray& target) const;
  // A line of the log that is no error: what was skipped, kept or followed.
  void ReportNote(const QString& text, const QByteArray& path);
  // Deletes one entry of a move, a file or a link, if it is still the one
  // that was copied.
  bool DeleteEntry(const QByteArray& path, const qvo::EntryIdentity& copied);
  bool DeleteFolder(const QByteArray& path);
  // Removes a file, a link or an empty folder of a move; a write-protected
  // folder the move is emptying is opened for it (see OpenedFolders).
  bool RemoveSource(const QByteArray& path, bool folder);
  // Finds the moved folders that lie on another file system than their
  // root's (a disk mounted inside the tree): they and what they hold stay.
  void FindOtherDisks();
  // Gives each folder opened for deleting that is still there its own mode
  // back.
  void RestoreOpenedFolders();
  bool Terminated() const { return cancelRequested(); }
  // The target check said no, now or earlier in the run.
  bool TargetLost();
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
  std::vector<qvo::TreeItem> FoundFolders;
  std::vector<qvo::TreeItem> FoundFiles;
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
  QString TargetBase;
  bool HashFiles = false;
  std::vector<bool> HashedPairs;
  int TargetRootFd = -1;
  std::function<bool()> TargetCheck;
  bool targetLost_ = false;
  qvo::Sha256Feed hasher_;
  std::vector<qvo::FileDigests> Digests_;
  std::vector<qvo::FileIdentities> Identities_;
  int ReturnValue_ = CopySucceeded;

  // What a move deletes once everything is copied, as it was copied:
  // entries (files and links), then folders deepest first.
  struct Copied {
    QByteArray path;
    qvo::EntryIdentity identity;
  };
  std::vector<Copied> CopiedEntries;
  std::vector<QByteArray> CopiedFolders;  // pre-order
  QSet<QByteArray> ListedFolders;
  QSet<QByteArray> NotedPaths;  // already named in the log
  // Moved folders on another file system than their root's: never deleted
  // from, since what they hold is not the tree's own.
  QSet<QByteArray> OtherDisks;
  // The folders a move gave u+rwx to empty them, with the mode they had.
  struct OpenedFolder {
    QByteArray path;
    quint64 device;
    quint64 inode;
    unsigned mode;
  };
  std::vector<OpenedFolder> OpenedFolders;
  // Files with several names: deleting one name changes the change time of
  // the others. What the move's own delete left, by device and inode, with
  // the identity the file had when it was copied.
  struct LinkLeft {
    qvo::EntryIdentity copied;
    qvo::EntryIdentity left;
  };
  std::map<std::pair<quint64, quint64>, LinkLeft> DeletedLinks;
  bool Incomplete = false;

  bool listingFailed_ = false;
  int stepCount_ = 0;
  int globalPosition_ = 0;
  QElapsedTimer lastDisplay_;
};

namespace qvo {

// What a process hands to the engine.
struct CopyJob {
  CopyJob() = default;
  CopyJob(QStringList sourceFolders, QStringList targetFolders, QStringList sourceFiles, QStringList targetFiles,
          QString title, bool moveSources, QString targetBase = {})
      : SourceFolders(std::move(sourceFolders)),
        TargetFolders(std::move(targetFolders)),
        SourceFiles(std::move(sourceFiles)),
        TargetFiles(std::move(targetFiles)),
        Title(std::move(title)),
        MoveSources(moveSources),
        TargetBase(std::move(targetBase)) {}

  QStringList SourceFolders;
  QStringList TargetFolders;
  QStringList SourceFiles;
  QStringList TargetFiles;
  QString Title;
  bool MoveSources = false;
  // See TQVOCopy::SetTargetBase.
  QString TargetBase;
  // See TQVOCopy::SetHashFiles and SetHashedPairs.
  bool HashFiles = false;
  std::vector<bool> HashedPairs;
  // See TQVOCopy::SetTargetRootFolder; -1 for none.
  int TargetRootFd = -1;
  // See TQVOCopy::SetTargetCheck.
  std::function<bool()> TargetCheck;
};

// Runs the engine on the job and waits for its end: its result code. Called
// from a process's worker thread (StartProcess), never from the GUI thread.
// digests, when given and the job hashes its files, receives
// TQVOCopy::Digests(), and identities TQVOCopy::Identities().
int RunCopyEngine(CopyJob job, std::vector<FileDigests>* digests = nullptr,
                  std::vector<FileIdentities>* identities = nullptr);

// True when everything the job named was copied: success, or complete but
// for the special files and looping links the log names (which a copy never
// takes) and, for a move, the sources it kept.
inline bool CopyCompleted(int result) {
  return result == TQVOCopy::CopySucceeded || result == TQVOCopy::CopyIncomplete;
}

}  // namespace qvo
