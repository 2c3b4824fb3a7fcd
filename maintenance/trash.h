// The trash and base sizes: the size of the trashed subjects' folders, of the
// whole common base, and the emptying of the trashed subjects' folders. Each
// runs in a worker behind a small window that cannot be closed meanwhile.
//
// The scans add the sizes of files (links counted as entries of their own,
// never followed) and never enter a folder of another mounted file system.
// Emptying never deletes a folder that a subject still in use resolves to,
// counts a folder already gone as emptied, and renews the archive fingerprint
// only when the archive matched it before the run.
#pragma once

#include "platform/worker.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <vector>

class TDataModule1;

namespace qvo {

// While false the window of a size scan or of the emptying refuses to close.
// GUI thread.
extern bool SizeWindowMayClose;
// Set by the window's Cancel button, read by the worker between entries.
extern std::atomic<bool> SizeCancelRequested;

// Adds the sizes of the files below the folder to total. The folder itself is
// followed when it is a link; below it nothing is. A folder that does not
// exist adds nothing. False when the cancel flag stopped the scan.
bool AddFolderSize(const QByteArray& folder, quint64& total, const std::atomic<bool>& cancel);

// One trashed subject's folder.
struct TrashFolder {
  QString folder;    // base + VVVV/VVVV-NN
  QString keywords;  // the main keywords, for its content folder
  bool archived = false;
  // A subject that is not deleted has the same volume and order number, and
  // so the same folder: it must never be emptied.
  bool shared = false;
};

// The trashed subjects' folders (statement Trash), in volume and order, with
// the base of the current volume or the archive base. GUI thread.
std::vector<TrashFolder> CollectTrashFolders(TDataModule1& data);

// The message naming the folders kept because subjects in use share them.
QString keptFolderText(const QStringList& folders);

// What an emptying did: "The trash was emptied: 1 folder, 1,250 bytes freed."
// (the count and the size with the user's thousands separator).
QString emptiedTrashText(qint64 folders, qint64 bytes);
// Said when there was nothing in the trash to delete.
QString trashAlreadyEmptyText();
// The warning of a run whose archive did not match its fingerprint.
QString fingerprintMismatchText();
// The empty-trash window's line while the archive is counted before the run.
QString countingArchiveText(qint64 files);

}  // namespace qvo

// The sum of the sizes below a list of folders.
class TTrashSize : public qvo::Worker {
  Q_OBJECT
 public:
  TTrashSize() = default;
  QStringList TrashFolders;
  quint64 TotalSize = 0;
  // Once ended: the scan was stopped by Cancel.
  bool Cancelled() const { return cancelled_; }

 protected:
  void Execute() override;

 private:
  bool cancelled_ = false;
};

// The common base measured the same way, as one folder.
class TCommonBaseSize : public TTrashSize {
  Q_OBJECT
 public:
  explicit TCommonBaseSize(const QString& folder) { TrashFolders = QStringList{folder}; }
};

class TEmptyTrash : public qvo::Worker {
  Q_OBJECT
 public:
  TEmptyTrash() = default;

  std::vector<qvo::TrashFolder> TrashFolders;
  QString ArchiveBase;
  bool ArchiveAffected = false;
  // The fingerprint stored before the run: folders, files, size.
  qint64 FingerprintFolders = 0, FingerprintFiles = 0, FingerprintSize = 0;

  // Run on the GUI thread.
  std::function<void(const QString& folder, int done)> ShowFolder;
  std::function<void()> ShowFingerprintStep;
  // The archive counted before anything is deleted: the files counted so far.
  std::function<void(qint64 files)> ShowCounting;
  std::function<void(qint64 size, qint64 files, qint64 folders)> UpdateFingerprint;

  // What the run did, once ended.
  QStringList Emptied;
  qint64 FreedBytes = 0;  // the size of the files deleted
  QStringList Kept;
  QString Failed;  // the folder that could not be deleted
  bool FingerprintMatched = false;
  bool FingerprintRenewed = false;
  // Cancel came while the archive was counted: nothing was deleted.
  bool CountCancelled = false;

 protected:
  void Execute() override;

 private:
  QString Message;
  bool scanArchive(qint64& folders, qint64& files, qint64& size) const;
  // The count before the run, with progress and Cancel; false when cancelled.
  bool countArchive(qint64& folders, qint64& files, qint64& size, bool& whole);
};
