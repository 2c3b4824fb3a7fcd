// The archiver: the current volume's folder copied from the common base to
// the archive base, the copy verified, the next volume opened, the archive
// fingerprint renewed and only then the old folder removed from the common
// base. It reports into the copy window and its result log, which it keeps
// held (no closing, "Close" and "Save..." disabled) from the copy to its end.
//
// Nothing is deleted from the common base unless, at that moment, the new
// volume is the current one, the copy has been flushed to disk, the archive
// base is still the file system it was copied to, and the old folder still
// counts what was copied; otherwise the old folder stays and the log says why.
//
// The archive copy's folder is made and held by the archiver itself, marked
// as a copy in progress until it is checked and its volume is in the
// catalogue: a failed run removes it where it was made, or says it could not;
// a later run that finds a marked copy of the same volume offers to remove
// it. Between files and before each check, the archive base must still hold
// that folder under its name; otherwise the run stops, saying the archive
// disk was removed.
#pragma once

#include "platform/worker.h"
#include "transfer/copyengine.h"
#include "volumes/partialcopy.h"

#include <QString>
#include <functional>
#include <sys/types.h>

namespace qvo {

// The common and archive bases lie one inside the other (or are one folder),
// their links followed: archiving would copy a tree into itself or delete
// what it archived.
[[nodiscard]] bool basesOverlap(const QString& commonBase, const QString& archiveBase);

// The checks of the next volume typed: the refusal, empty when accepted.
QString nextVolumeRefusal(const QString& text, int currentVolume, int* nextVolume);

}  // namespace qvo

class TArchiver : public qvo::Worker {
  Q_OBJECT
 public:
  enum : int {
    Archived = 0,
    ArchivedWithErrors = 1,  // the new volume exists; a manual task is left
    CopyFailed = 2,          // copy errors or cancel: nothing changed
    CheckFailed = 3,         // the copy differs from its source: nothing changed
    VolumeNotCreated = 4,    // the catalogue refused the new volume: nothing changed
    Refused = 10,            // refused before copying
  };

  // Created suspended with the next volume, then started as the program's
  // one process (StartWorkerProcess).
  explicit TArchiver(int nextVolume) : NextVolume(nextVolume) {}

  // Points of the run where a test may change the world, called on the
  // archiver's thread.
  // Created: the copy's folder made and held, nothing copied yet. Copying:
  // before each entry of the copy, on the copy engine's thread.
  enum class Stage { Created, Copied, Checked, BeforeDelete, Copying };
  static void setStageObserver(std::function<void(Stage)> observer);

  // Once the thread has ended.
  int Result() const { return Result_; }

 protected:
  void Execute() override;

 private:
  struct Identity {
    QString drive;
    bool present = false;
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Identity&) const = default;
  };
  static Identity identityOf(const QString& folder, bool withDrive);

  void Run();
  void CancelCopy(int result);
  // True while the archive base holds the copy's folder under its name;
  // otherwise the log says the archive disk was removed.
  bool ArchiveDiskPresent();
  // The mark of a copy in progress leaves the copy once its volume is in the
  // catalogue, and the copy is let go; false, the log saying what is left to
  // do, when the mark stays.
  bool UnmarkArchivedCopy();
  bool CreateNewVolume();
  void MakeFingerprint();
  void DeleteOldVolume();
  QString DeleteRefusal();
  void Failed(const QString& text);

  // Synchronized steps.
  void HoldWindow();
  void ReportLine(const QString& line);
  void ReportMessage(const QString& text);
  void Finish();

  int NextVolume;
  int CurrentVolume_ = 0;
  QString CommonBase;
  QString ArchiveBase;
  QString OldFolder;
  QString ArchiveCopy;
  QString NewFolder;
  Identity baseAtStart_;
  Identity copyAfterCopy_;
  // The archive copy, held from its creation to the end of the run.
  qvo::PartialCopy copy_;
  qint64 copiedFolders_ = 0;
  qint64 copiedFiles_ = 0;
  qint64 copiedBytes_ = 0;
  // Every file copied, as it was when copied.
  qvo::FileIdentities copiedIdentities_;
  bool windowShown_ = false;
  bool volumeCreated_ = false;
  // A partial copy left by a failed archiving was removed before the copy.
  bool partialCopyRemoved_ = false;
  bool emptyNewFolderRemoved_ = false;
  int Result_ = Archived;
};
