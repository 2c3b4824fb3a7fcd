/*
 * Holds the flags shared with the windows, the recursive size scan, the list of trash folders read
 * from the database, the message texts and the two workers. AddFolderSize resolves the root once,
 * follows it if it is a link, and records its device. sizeFolder then walks below it, skipping
 * links and other file systems and checking the cancel flag between entries. CollectTrashFolders
 * marks as shared each trash row whose volume and order match a subject the query counts as in
 * use. TEmptyTrash compares an archive count with the stored fingerprint, deletes and recreates
 * unshared folders, and renews the fingerprint only when that comparison held.
 */
#include "maintenance/trash.h"

#include "platform/dialogs.h"
#include "platform/filetree.h"
#include "platform/localeformat.h"
#include "store/config.h"
#include "store/datamodule.h"
#include "store/statement.h"
#include "subjects/subjectfolders.h"
#include "verification/archivemanifest.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <cerrno>
#include <sys/stat.h>

using qvo::Worker;

namespace qvo {

bool SizeWindowMayClose = true;
// Atomic because the GUI thread sets it while a worker thread reads it.
std::atomic<bool> SizeCancelRequested{false};

namespace {

// Reads the whole listing first and frees it before descending. Each level of the recursion then
// keeps only its subfolder names, not its full listing.
bool sizeFolder(const QByteArray& folder, FollowRoot follow, dev_t device, quint64& total,
                const std::atomic<bool>& cancel) {
  std::vector<FolderEntry> entries;
  // What cannot be read adds nothing.
  (void)listFolder(folder, entries, follow, EntrySizes::Read);
  std::vector<QByteArray> subFolders;
  for (const FolderEntry& e : entries) {
    if (cancel.load()) return false;
    if (e.kind == EntryKind::Folder)
      subFolders.push_back(folder + e.name + '/');
    else
      total += quint64(e.size);
  }
  entries.clear();
  entries.shrink_to_fit();
  for (const QByteArray& sub : subFolders) {
    if (cancel.load()) return false;
    struct stat st;
    // Another mounted file system (a disk, a network share) is not part of
    // the folder measured.
    if (::lstat(sub.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_dev != device) continue;
    // A false from below means cancel, and it is passed up unchanged so the whole scan stops.
    if (!sizeFolder(sub, FollowRoot::No, device, total, cancel)) return false;
  }
  return true;
}

}  // namespace

bool AddFolderSize(const QByteArray& folder, quint64& total, const std::atomic<bool>& cancel) {
  if (cancel.load()) return false;
  struct stat st;
  // The folder itself may be reached through a link (a base on another
  // disk); nothing below it is followed.
  if (folder.isEmpty() || ::stat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return true;
  // sizeFolder appends names directly, so the trailing slash is ensured: "/a/b" becomes "/a/b/".
  return sizeFolder(folder.endsWith('/') ? folder : folder + '/', FollowRoot::Yes, st.st_dev, total, cancel);
}

std::vector<TrashFolder> CollectTrashFolders(TDataModule1& data) {
  std::vector<TrashFolder> out;
  const int current = CurrentVolume();
  // The places of the subjects still in use.
  QSet<QString> live;
  {
    // The subject codes of rows that pass this query's filter become the set that marks trash
    // folders as shared.
    Statement q(data.ADOConnection1,
                StatementDef{"live_folders",
                             "select distinct volume, num_ordre from qvo_data where supprime <> -1 and volume is not null "
                             "and num_ordre is not null;",
                             {},
                             CursorKind::Static});
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
      live.insert(subjectCode(q.FieldByName(QStringLiteral("volume")).asInt64(),
                              q.FieldByName(QStringLiteral("num_ordre")).asInt64()));
    q.Close();
  }
  Statement& t = *data.Trash;
  // Closed and opened again so the loop reads the rows as they are now, not a cursor left from
  // earlier.
  t.Close();
  t.Open();
  for (t.First(); !t.Eof(); t.Next()) {
    // A row without an order number names no folder and is skipped.
    if (t.FieldByName(QStringLiteral("num_ordre")).isNull()) continue;
    const qint64 volume = t.FieldByName(QStringLiteral("volume")).asInt64();
    const qint64 order = t.FieldByName(QStringLiteral("num_ordre")).asInt64();
    TrashFolder f;
    const QString base = subjectBase(volume, current, QvoConfig->commonBasePath, QvoConfig->archiveBasePath);
    f.folder = subjectFolder(base, volume, order);
    f.keywords = t.FieldByName(QStringLiteral("mots_cles")).asString();
    // Compared as volume text, so two volumes whose text matches the current one both count as
    // current.
    f.archived = volumeText(volume) != volumeText(current);
    f.shared = live.contains(subjectCode(volume, order));
    out.push_back(std::move(f));
  }
  t.Close();
  return out;
}

QString keptFolderText(const QStringList& folders) {
  return QStringLiteral("These folders are also the folders of subjects that are not deleted, they were kept !\n") +
         folders.join(u'\n');
}

QString emptiedTrashText(qint64 folders, qint64 bytes) {
  // For example, 1 gives "1 folder" and 3 gives "3 folders".
  const QString count = formatCount(folders) + (folders == 1 ? QStringLiteral(" folder") : QStringLiteral(" folders"));
  return QStringLiteral("The trash was emptied: %1, %2 bytes freed.").arg(count, formatCount(bytes));
}

QString trashAlreadyEmptyText() { return QStringLiteral("The trash is already empty: there is nothing to delete."); }

QString fingerprintMismatchText() {
  return QStringLiteral("The Archive Base does not match its fingerprint, the fingerprint is not renewed !");
}

QString countingArchiveText(qint64 files) {
  return QStringLiteral("Counting the Archive Base, please wait... ") + formatCount(files) +
         QStringLiteral(" files");
}

}  // namespace qvo

void TTrashSize::Execute() {
  // Reset so that a worker run again starts from zero.
  TotalSize = 0;
  cancelled_ = false;
  for (const QString& folder : std::as_const(TrashFolders)) {
    if (!qvo::AddFolderSize(QFile::encodeName(folder), TotalSize, qvo::SizeCancelRequested)) {
      cancelled_ = true;
      return;
    }
  }
  // A cancel that comes after the last folder was measured still marks the result as cancelled.
  cancelled_ = qvo::SizeCancelRequested.load();
}

// The recount after deleting has no progress and no cancel. It is false when the base is missing
// or any entry was unreadable.
bool TEmptyTrash::scanArchive(qint64& folders, qint64& files, qint64& size) const {
  qvo::TreeCount count;
  const QByteArray base = QFile::encodeName(ArchiveBase);
  if (ArchiveBase.isEmpty() || !qvo::isFolder(base)) return false;
  qvo::countTree(base, count);
  folders = count.folders;
  files = count.files;
  size = count.bytes;
  return count.unreadable.empty();
}

bool TEmptyTrash::countArchive(qint64& folders, qint64& files, qint64& size, bool& whole) {
  whole = false;
  const QByteArray base = QFile::encodeName(ArchiveBase);
  // A missing base is no cancel: true with whole left false, so the fingerprint cannot match.
  if (ArchiveBase.isEmpty() || !qvo::isFolder(base)) return !qvo::SizeCancelRequested.load();
  auto show = [this](qint64 counted) {
    Worker::synchronize([&] {
      if (ShowCounting) ShowCounting(counted);
    });
  };
  show(0);
  // A few lines a second, however large the archive.
  QElapsedTimer shown;
  shown.start();
  qvo::CountControl control;
  control.cancel = &qvo::SizeCancelRequested;
  control.progress = [&](const qvo::TreeCount& c) {
    // At most one update per 200 ms, about five a second.
    if (shown.elapsed() < 200) return;
    shown.restart();
    show(c.files);
  };
  qvo::TreeCount count;
  if (!qvo::countTree(base, count, control)) return false;
  show(count.files);
  folders = count.folders;
  files = count.files;
  size = count.bytes;
  whole = count.unreadable.empty();
  return true;
}

void TEmptyTrash::Execute() {
  // The archive as it was fingerprinted: a run over an archive that changed
  // since must not make that change look checked.
  if (ArchiveAffected) {
    qint64 folders = 0, files = 0, size = 0;
    bool whole = false;
    if (!countArchive(folders, files, size, whole)) {
      // Cancelled before anything was deleted: nothing more to do, the
      // fingerprint stays as it is.
      CountCancelled = true;
      return;
    }
    // For example, a stored 10 folders, 200 files and 5000 bytes match only a count of exactly
    // those numbers with nothing unreadable.
    FingerprintMatched =
        whole && folders == FingerprintFolders && files == FingerprintFiles && size == FingerprintSize;
    if (!FingerprintMatched) Worker::synchronize([] { qvo::ShowMessage(qvo::fingerprintMismatchText()); });
  }
  int done = 0;
  for (const qvo::TrashFolder& f : TrashFolders) {
    // Cancel stops before the next folder. Folders already emptied stay in Emptied and are
    // reported.
    if (qvo::SizeCancelRequested.load()) break;
    if (f.shared) {
      Kept << f.folder;
    } else {
      const QByteArray path = QFile::encodeName(f.folder);
      struct stat st;
      // A folder already gone is as good as deleted.
      const bool gone = ::lstat(path.constData(), &st) != 0 && errno == ENOENT;
      // Measured first: what the user is told was freed.
      qvo::TreeCount size;
      if (!gone) qvo::countTree(path, size);
      // One failed removal stops the whole run. Later folders are left untouched.
      if (!gone && !qvo::removeTree(path)) {
        Failed = f.folder;
        Message = QStringLiteral("Unable to delete ") + f.folder;
        Worker::synchronize([this] { qvo::ShowMessage(Message); });
        break;
      }
      // The archived volume's manifest forgets what the user deleted; a
      // manifest that cannot be rewritten reports it when verified.
      QString manifestProblem;
      if (f.archived) (void)qvo::forgetSubjectInManifest(f.folder, &manifestProblem);
      // Made again, empty, so that the subject can still be restored.
      if (qvo::makeFolderPath(path)) {
        const QString content = qvo::contentFolder(f.folder, f.keywords);
        if (!content.isEmpty()) (void)qvo::makeFolder(QFile::encodeName(content));
      }
      Emptied << f.folder;
      FreedBytes += size.bytes;
    }
    // Counts kept folders as well as emptied ones, so an uninterrupted run fills the bar to the
    // folder count.
    ++done;
    const QString shown = f.folder;
    Worker::synchronize([&] {
      if (ShowFolder) ShowFolder(shown, done);
    });
  }
  if (!Kept.isEmpty()) {
    Message = qvo::keptFolderText(Kept);
    Worker::synchronize([this] { qvo::ShowMessage(Message); });
  }
  // Runs after a cancel or a failure too. The fingerprint is renewed only if the count before the
  // run matched and the recount read every entry.
  if (ArchiveAffected) {
    Worker::synchronize([this] {
      if (ShowFingerprintStep) ShowFingerprintStep();
    });
    qint64 folders = 0, files = 0, size = 0;
    if (FingerprintMatched && scanArchive(folders, files, size)) {
      Worker::synchronize([&] {
        if (UpdateFingerprint) UpdateFingerprint(size, files, folders);
      });
      FingerprintRenewed = true;
    }
  }
}
