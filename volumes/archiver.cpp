#include "volumes/archiver.h"

#include "maintenance/archiveinfos.h"
#include "platform/dialogs.h"
#include "platform/drives.h"
#include "platform/filetree.h"
#include "platform/localeformat.h"
#include "platform/pathsafety.h"
#include "platform/services.h"
#include "platform/uncaught.h"
#include "store/config.h"
#include "store/datamodule.h"
#include "subjects/subjectfolders.h"
#include "transfer/copychecker.h"
#include "transfer/copyengine.h"
#include "transfer/copyprogress.h"
#include "verification/archivemanifest.h"
#include "volumes/volumelist.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <stdexcept>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using qvo::Worker;

namespace {

std::function<void(TArchiver::Stage)> stageObserver;

void observe(TArchiver::Stage stage) {
  if (stageObserver) stageObserver(stage);
}

QString withSlash(const QString& path) { return path.endsWith(u'/') ? path : path + u'/'; }

bool entryExists(const QString& path) {
  struct stat st;
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// A folder (not a link to one) that holds nothing.
bool isEmptyRealFolder(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat st;
  if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  DIR* dir = ::opendir(name.constData());
  if (dir == nullptr) return false;
  bool empty = true;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      empty = false;
      break;
    }
  }
  ::closedir(dir);
  return empty;
}

// The failure end line of the archiver: its arrow has two hyphens.
QString failedEndLine() { return QStringLiteral("END >: Unsuccessfully terminated --> At ") + qvo::logTimeStamp(); }

// A partial archive copy that stays: the user is told where, and why.
QString partialCopyLeft(const QString& copy, const QString& why) {
  return QStringLiteral(" The partial copy ") + copy + QStringLiteral(" could not be removed : ") + why +
         QStringLiteral(" ! Please, delete it manually.");
}

QString notDeleted(const QString& why) {
  return QStringLiteral(" Old current volume not deleted : ") + why +
         QStringLiteral(" ! Please, check it and delete it manually.");
}

}  // namespace

namespace qvo {

bool basesOverlap(const QString& commonBase, const QString& archiveBase) {
  const QString c = canonicalPath(commonBase);
  const QString a = canonicalPath(archiveBase);
  if (c.isEmpty() || a.isEmpty()) return true;
  return isInsideFolder(c, a, SameFolder::IsInside) || isInsideFolder(a, c, SameFolder::IsInside);
}

QString nextVolumeRefusal(const QString& text, int currentVolume, int* nextVolume) {
  bool ok = false;
  const int volume = text.trimmed().toInt(&ok);
  if (!ok) return QStringLiteral("Invalid volume. Volume must be a number !");
  if (volume < 1000 || volume > 9999) return QStringLiteral("Volume must be 04 digits !");
  if (volume <= currentVolume) return QStringLiteral("Volume must be greater than current volume !");
  *nextVolume = volume;
  return {};
}

}  // namespace qvo

void TArchiver::setStageObserver(std::function<void(Stage)> observer) { stageObserver = std::move(observer); }

TArchiver::Identity TArchiver::identityOf(const QString& folder, bool withDrive) {
  Identity id;
  if (withDrive) {
    id.drive = qvo::drivePart(folder, qvo::mountTable());
    id.present = qvo::drivePresent(folder, qvo::mountTable());
  }
  struct stat st;
  if (::stat(QFile::encodeName(folder).constData(), &st) == 0) {
    id.device = st.st_dev;
    id.inode = st.st_ino;
  }
  return id;
}

void TArchiver::Execute() {
  try {
    Run();
  } catch (const qvo::StepFailed& e) {
    // Already shown on the GUI thread when the step failed.
    if (!windowShown_) Result_ = Refused;
    else Failed(e.message());
  } catch (...) {
    Failed(qvo::exceptionText(std::current_exception()));
  }
}

void TArchiver::Failed(const QString& text) {
  // Whatever failed unforeseen ends the run as the step it happened in would:
  // before the new volume, the copy is removed and nothing has changed;
  // afterwards, the old folder stays and the task is left to the user.
  try {
    if (!windowShown_) {
      Result_ = Refused;
      ReportMessage(text + QStringLiteral(" !"));
      return;
    }
    ReportLine(QStringLiteral(" Error : ") + text);
    if (volumeCreated_) {
      Result_ = ArchivedWithErrors;
      // The volume is the archive's now: its copy is no longer partial.
      if (copy_.held()) (void)UnmarkArchivedCopy();
    } else {
      CancelCopy(Result_ == CheckFailed ? CheckFailed : CopyFailed);
    }
    Finish();
  } catch (...) {
    try {
      Worker::synchronize([] {
        qvo::CopyWindowHeld = false;
        qvo::CopyWindowMayClose = true;
        if (qvo::CopyProgressView* view = qvo::copyProgressView()) view->setBusy(false);
      });
    } catch (...) {
    }
  }
}

void TArchiver::Run() {
  Result_ = Archived;
  Worker::synchronize([this] {
    CurrentVolume_ = CurrentVolume();
    CommonBase = withSlash(QvoConfig->commonBasePath);
    ArchiveBase = withSlash(QvoConfig->archiveBasePath);
  });
  OldFolder = CommonBase + qvo::volumeText(CurrentVolume_);
  ArchiveCopy = ArchiveBase + qvo::volumeText(CurrentVolume_);
  NewFolder = CommonBase + qvo::volumeText(NextVolume);

  auto refuse = [this](const QString& text) {
    Result_ = Refused;
    ReportMessage(text);
  };
  if (qvo::basesOverlap(CommonBase, ArchiveBase))
    return refuse(QStringLiteral("The common base and the archive base must not lie inside one another !"));
  if (!qvo::isFolder(QFile::encodeName(OldFolder)))
    return refuse(QStringLiteral("Critical error : Current volume not found !"));
  // A copy left by a failed archiving of this volume carries its mark; any
  // other folder of that name is not the archiver's to remove.
  const QString volumeName = qvo::volumeText(CurrentVolume_);
  qvo::PartialCopy left;
  const qvo::PartialCopy::Found found =
      entryExists(ArchiveCopy) ? left.adopt(ArchiveBase, volumeName, CurrentVolume_) : qvo::PartialCopy::Found::Nothing;
  if (found == qvo::PartialCopy::Found::Unmarked)
    return refuse(QStringLiteral("Abnormal : The current volume already exists in archive base !"));
  // A run ended between making the new volume's folder and committing the
  // volume leaves that folder empty beside its marked copy: once the copy is
  // removed, the empty folder goes too. Anything else of that name stays.
  const bool newFolderLeft = entryExists(NewFolder);
  if (newFolderLeft && !(found == qvo::PartialCopy::Found::Marked && isEmptyRealFolder(NewFolder)))
    return refuse(QStringLiteral("Abnormal : The new volume to create already exists in the current base !"));
  if (found == qvo::PartialCopy::Found::Marked) {
    bool remove = false;
    Worker::synchronize([&] {
      remove = qvo::AskYesNo(QStringLiteral("A partial copy of volume ") + volumeName +
                                 QStringLiteral(" left by a failed archiving is in the archive base. Remove it and "
                                                "archive again ?"),
                             QStringLiteral("Quarvo - Archive current volume"));
    });
    if (!remove) {
      Result_ = Refused;
      return;
    }
    // The empty folder first: should the copy then stay, its mark stays
    // with it and the next run offers the same again, with nothing between.
    if (newFolderLeft) {
      if (::rmdir(QFile::encodeName(NewFolder).constData()) != 0)
        return refuse(QStringLiteral("Can not remove the empty folder ") + NewFolder + QStringLiteral(" : ") +
                      QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral(" !"));
      emptyNewFolderRemoved_ = true;
    }
    const QString why = left.remove();
    if (!why.isEmpty()) return refuse(partialCopyLeft(ArchiveCopy, why).trimmed());
    partialCopyRemoved_ = true;
  }

  baseAtStart_ = identityOf(ArchiveBase, true);
  // The archiver makes the copy's folder itself and holds it, so that a
  // failed run removes what it made and nothing that took its path since.
  const QString notMade = copy_.create(ArchiveBase, volumeName, CurrentVolume_);
  if (!notMade.isEmpty())
    return refuse(QStringLiteral("Can not create the folder ") + ArchiveCopy + QStringLiteral(" : ") + notMade +
                  QStringLiteral(" !"));
  copyAfterCopy_ = Identity{};
  copyAfterCopy_.device = copy_.device();
  copyAfterCopy_.inode = copy_.inode();
  // Held from the copy to the end of the run: the engine and the integrity
  // check each let the window go when they end, the archiver does not.
  Worker::synchronize([this] {
    qvo::CopyWindowHeld = true;
    windowShown_ = true;
  });
  // Each source file is read once: its checksum is taken as it is copied.
  qvo::CopyJob job({OldFolder}, {ArchiveCopy}, {}, {}, QStringLiteral("Quarvo Archiver"), false, ArchiveBase);
  job.HashFiles = true;
  // Into the very folder made and held above: an archive disk that went away
  // meanwhile is an error, never a new folder on whatever took its place.
  job.TargetRootFd = copy_.folderFd();
  // Between files: the copy stops as soon as the archive base no longer
  // holds that folder (the disk unmounted), rather than go on writing into a
  // disk that is gone from the machine.
  job.TargetCheck = [this] {
    observe(Stage::Copying);
    return copy_.isAt(ArchiveCopy);
  };
  std::vector<qvo::FileDigests> digests;
  std::vector<qvo::FileIdentities> identities;
  observe(Stage::Created);
  const int copied = qvo::RunCopyEngine(std::move(job), &digests, &identities);
  if (identities.size() == 1) copiedIdentities_ = std::move(identities.front());
  observe(Stage::Copied);
  // The copy's log begins when the copy does: what was done before it is
  // said first thing after it.
  if (partialCopyRemoved_)
    ReportLine(QStringLiteral("\nPARTIAL COPY REMOVED >: The partial copy ") + ArchiveCopy +
               QStringLiteral(" left by a failed archiving was removed before this copy."));
  if (emptyNewFolderRemoved_)
    ReportLine(QStringLiteral("PARTIAL COPY REMOVED >: The empty folder ") + NewFolder +
               QStringLiteral(" left by the same archiving was removed before this copy."));
  if (!ArchiveDiskPresent()) {
    CancelCopy(CopyFailed);
    return Finish();
  }
  // Special files are never copied (the log names them): the volume is
  // archived all the same.
  if (!qvo::CopyCompleted(copied)) {
    CancelCopy(CopyFailed);
    return Finish();
  }

  HoldWindow();
  TCopyChecker checker;
  checker.SourcePath = OldFolder;
  checker.TargetPath = ArchiveCopy;
  checker.TargetMarker = QString::fromLatin1(qvo::PartialCopy::markerName());
  checker.start();
  checker.wait();
  copiedFolders_ = checker.SourceFolderCount;
  copiedFiles_ = checker.SourceFileCount;
  copiedBytes_ = checker.SourceSize;
  observe(Stage::Checked);
  if (!ArchiveDiskPresent()) {
    CancelCopy(CopyFailed);
    return Finish();
  }
  if (checker.ReturnValue() != 0) {
    CancelCopy(CheckFailed);
    return Finish();
  }
  // Equal counts and sizes, then equal bytes, and the copy's manifest. The
  // copy keeps its mark meanwhile: a run that ends here in any way leaves a
  // copy the next one knows as partial.
  HoldWindow();
  const bool contentsChecked =
      digests.size() == 1 &&
      qvo::CheckContentsAndWriteManifest(digests.front(), ArchiveCopy, QByteArray(qvo::PartialCopy::markerName()));
  if (!ArchiveDiskPresent()) {
    CancelCopy(CopyFailed);
    return Finish();
  }
  if (!contentsChecked) {
    CancelCopy(CheckFailed);
    return Finish();
  }

  HoldWindow();
  ReportLine(QStringLiteral("\nCREATING THE NEW CURRENT VOLUME >: Please wait..."));
  if (!CreateNewVolume()) {
    CancelCopy(VolumeNotCreated);
    return Finish();
  }
  ReportLine(QStringLiteral(" New current volume successfully created."));
  // Archived: the copy is no longer partial. Its mark goes before the
  // fingerprint counts the archive.
  if (!UnmarkArchivedCopy()) return Finish();

  MakeFingerprint();
  DeleteOldVolume();
  Finish();
}

bool TArchiver::ArchiveDiskPresent() {
  if (copy_.isAt(ArchiveCopy)) return true;
  HoldWindow();
  ReportLine(QStringLiteral("ARCHIVE DRIVE REMOVED >: The archive base ") + ArchiveBase +
             QStringLiteral(" no longer holds the folder the copy is made in ! Archiving stopped."));
  return false;
}

bool TArchiver::UnmarkArchivedCopy() {
  const QString why = copy_.unmark();
  copy_.release();
  if (why.isEmpty()) return true;
  // Counted, the mark would be taken for a file of the volume, by the
  // fingerprint and by the check before the delete alike.
  Result_ = ArchivedWithErrors;
  ReportLine(QStringLiteral(" The mark of the copy in progress could not be removed : ") + why +
             QStringLiteral(" ! Please, delete ") + ArchiveCopy + u'/' +
             QString::fromLatin1(qvo::PartialCopy::markerName()) +
             QStringLiteral(" manually, then create the archive fingerprint."));
  ReportLine(notDeleted(QStringLiteral("the mark of the copy in progress is still in the archive copy")));
  return false;
}

void TArchiver::CancelCopy(int result) {
  Result_ = result;
  // Nothing of this run is left in the archive base to cancel.
  if (!copy_.held()) return;
  HoldWindow();
  ReportLine(QStringLiteral("CANCELING VOLUME COPY >: Please wait..."));
  // Whatever has taken the copy's path since it was made is not the copy.
  struct stat st;
  const bool pathTaken = ::lstat(QFile::encodeName(ArchiveCopy).constData(), &st) == 0 &&
                         (st.st_dev != copy_.device() || st.st_ino != copy_.inode());
  const QString now = copy_.currentPath();
  // Removed through the folders held since it was made: on the archive disk
  // itself even when its path has come to name something else meanwhile.
  const QString why = copy_.remove();
  ReportLine(why.isEmpty() ? QStringLiteral(" Copy successfully canceled.")
                           : partialCopyLeft(now.isEmpty() ? ArchiveCopy : now, why));
  if (pathTaken)
    ReportLine(QStringLiteral(" The folder ") + ArchiveCopy +
               QStringLiteral(" is not the one the copy was made in : it was left as it is ! Please, check it."));
}

bool TArchiver::CreateNewVolume() {
  // The row and the new folder come together: a catalogue that refuses the
  // row leaves no folder, a folder that cannot be made leaves no row.
  QString failure;
  Worker::synchronize([&] {
    qvo::Connection& db = DataModule1->ADOConnection1;
    const QByteArray folder = QFile::encodeName(NewFolder);
    bool made = false;
    try {
      db.execute(QStringLiteral("BEGIN IMMEDIATE;"));
      qvo::Statement& insert = *DataModule1->req_insert_volume;
      insert.ParamByName(QStringLiteral("vvolume")) = NextVolume;
      insert.ExecSQL();
      if (!qvo::makeFolderPath(QFile::encodeName(withSlash(CommonBase))) || ::mkdir(folder.constData(), 0777) != 0)
        throw std::runtime_error(
            (QStringLiteral("Can not create the folder ") + NewFolder + QStringLiteral(" : ") +
             QString::fromLocal8Bit(std::strerror(errno)))
                .toStdString());
      made = true;
      db.execute(QStringLiteral("COMMIT;"));
      volumeCreated_ = true;
    } catch (...) {
      failure = qvo::exceptionText(std::current_exception());
      try {
        db.rollbackOpenTransaction();
      } catch (...) {
      }
      if (made) ::rmdir(folder.constData());
      return;
    }
    // The lists that show volumes; a failure here is no failure of the run.
    try {
      qvo::VolumesChanged();
    } catch (...) {
    }
  });
  if (!failure.isEmpty()) ReportLine(QStringLiteral(" Failed on creating the new current volume : ") + failure);
  return failure.isEmpty();
}

void TArchiver::MakeFingerprint() {
  ReportLine(QStringLiteral("\nCREATING ARCHIVE FINGERPRINT >: Please wait..."));
  TArchiveInfos scan(ArchiveBase);
  scan.start();
  scan.wait();
  bool stored = false;
  if (scan.ReturnValue() == 0) {
    ReportLine(QStringLiteral("  Archive folders : ") + qvo::formatCount(scan.ScannedFolders) +
               QStringLiteral("\n  Archive files : ") + qvo::formatCount(scan.ScannedFiles) +
               QStringLiteral("\n  Archive size : ") + qvo::formatCount(scan.ScannedSize) + QStringLiteral(" bytes"));
    Worker::synchronize([&] {
      try {
        QvoConfig->UpdateFingerprint(scan.ScannedSize, scan.ScannedFiles, scan.ScannedFolders);
        stored = true;
      } catch (...) {
      }
    });
  }
  if (stored) {
    ReportLine(QStringLiteral(" Archive fingerprint successfully created."));
  } else {
    Result_ = ArchivedWithErrors;
    ReportLine(QStringLiteral(
        " Failed on gathering archive informations ! Unable to create fingerprint ! Please, try to create it manually."));
  }
}

QString TArchiver::DeleteRefusal() {
  bool current = false;
  Worker::synchronize([&] { current = CurrentVolume() == NextVolume; });
  if (!current) return QStringLiteral("the new volume is not the current volume");

  const Identity base = identityOf(ArchiveBase, true);
  if (!base.present || base != baseAtStart_ || identityOf(ArchiveCopy, false) != copyAfterCopy_)
    return QStringLiteral("the archive base is no longer the disk it was copied to");

  // The copy must be on the disk itself before its source goes.
  const int fd = ::open(QFile::encodeName(ArchiveCopy).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool flushed = fd >= 0 && ::syncfs(fd) == 0;
  if (fd >= 0) ::close(fd);
  if (!flushed) return QStringLiteral("the archive copy could not be flushed to disk");

  // Counted as the copy and its check took them.
  qvo::CopyCount source;
  qvo::CopyCount copy;
  qvo::countCopyTree(QFile::encodeName(OldFolder), source);
  qvo::countCopyTree(QFile::encodeName(ArchiveCopy), copy);
  qvo::discountManifest(QFile::encodeName(ArchiveCopy), copy);
  const bool same = source.unreadable.empty() && copy.unreadable.empty() && source.folders == copiedFolders_ &&
                    source.files == copiedFiles_ && source.bytes == copiedBytes_ && copy.folders == source.folders &&
                    copy.files == source.files && copy.bytes == source.bytes;
  if (!same) return QStringLiteral("it changed since it was copied");
  // The checksums of the copy were taken while copying: a file written again
  // since, even to the same size, was not archived as it is now.
  const QByteArray old = QFile::encodeName(OldFolder);
  for (const auto& [relative, copied] : copiedIdentities_) {
    qvo::EntryIdentity now;
    if (!qvo::readIdentity(old + '/' + relative, now) || !(now == copied))
      return QStringLiteral("it changed since it was copied");
  }
  return {};
}

void TArchiver::DeleteOldVolume() {
  ReportLine(QStringLiteral("\nDELETING THE OLD CURRENT VOLUME >: Please wait..."));
  observe(Stage::BeforeDelete);
  const QString refusal = DeleteRefusal();
  if (!refusal.isEmpty()) {
    Result_ = ArchivedWithErrors;
    ReportLine(notDeleted(refusal));
    return;
  }
  if (qvo::removeTree(QFile::encodeName(OldFolder))) {
    ReportLine(QStringLiteral(" Old current volume successfully deleted."));
  } else {
    Result_ = ArchivedWithErrors;
    ReportLine(QStringLiteral(" Failed on deleting old current volume ! Please, delete it manually."));
  }
}

// --- Synchronized steps -----------------------------------------------------

void TArchiver::HoldWindow() {
  Worker::synchronize([] {
    qvo::CopyWindowHeld = true;
    qvo::CopyWindowMayClose = false;
    if (qvo::CopyProgressView* view = qvo::copyProgressView()) {
      view->setBusy(true);
      view->expandWindow();
    }
  });
}

void TArchiver::ReportLine(const QString& line) { qvo::AppendLogLine(line); }

void TArchiver::ReportMessage(const QString& text) {
  Worker::synchronize([&] { qvo::ShowMessage(text); });
}

void TArchiver::Finish() {
  QStringList lines;
  switch (Result_) {
    case Archived:
      lines << QStringLiteral("\nARCHIVE PROCESS RESULT >: Current volume has been successfully archived.")
            << qvo::EndLine(true);
      break;
    case ArchivedWithErrors:
      lines << QStringLiteral(
                   "\nARCHIVE PROCESS RESULT >: Volume successfully archived but some minors errors were encountered !")
            << QStringLiteral("END >: Successfully terminated with some minors errors ---> At ") + qvo::logTimeStamp();
      break;
    case CopyFailed:
      lines << QStringLiteral("\nARCHIVE PROCESS RESULT >: Fail ! Unable to copy files !") << failedEndLine();
      break;
    case CheckFailed:
      lines << QStringLiteral("\nARCHIVE PROCESS RESULT >: Fail ! Bad copy integrity check result !") << failedEndLine();
      break;
    default:
      lines << QStringLiteral("\nARCHIVE PROCESS RESULT >: Fail ! Unable to create the new current volume !")
            << failedEndLine();
      break;
  }
  Worker::synchronize([&] {
    qvo::CopyWindowHeld = false;
    qvo::CopyWindowMayClose = true;
    if (qvo::CopyProgressView* view = qvo::copyProgressView()) {
      for (const QString& line : lines) view->appendLine(line);
      view->setBusy(false);
      view->expandWindow();
    }
  });
}
