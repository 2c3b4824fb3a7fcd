/*
 * Runs the archive scan on a worker thread and reports to the registered check window. It touches
 * that window, the close flag and the configuration only inside Worker::synchronize. The counts
 * become the config's scanned counts only when every folder was read, and are then compared with
 * the stored fingerprint.
 */
#include "maintenance/archiveinfos.h"

#include "platform/filetree.h"
#include "platform/uncaught.h"
#include "store/config.h"

#include <QFile>

namespace qvo {

bool ArchiveInfosMayClose = true;

namespace {
ArchiveInfosView* currentView = nullptr;
}

ArchiveInfosView* archiveInfosView() { return currentView; }
void setArchiveInfosView(ArchiveInfosView* view) { currentView = view; }

}  // namespace qvo

using qvo::Worker;

void TArchiveInfos::Execute() {
  // Counts as failed until the last line, after a complete scan, sets it to 0.
  ReturnValue_ = 1;
  qvo::ArchiveScanEnd end;
  try {
    Worker::synchronize([] {
      qvo::ArchiveInfosMayClose = false;
      if (qvo::ArchiveInfosView* view = qvo::archiveInfosView()) view->scanStarted();
    });
    qvo::TreeCount count;
    const QByteArray base = QFile::encodeName(basePath_);
    // A base that is not there has no fingerprint to give.
    if (basePath_.isEmpty() || !qvo::isFolder(base)) count.unreadable.push_back(base);
    else qvo::countTree(base, count);
    ScannedFolders = count.folders;
    ScannedFiles = count.files;
    ScannedSize = count.bytes;
    // A folder that cannot be read would leave its content out of the
    // fingerprint, and a later check would take it for a change.
    end.complete = count.unreadable.empty();
    if (!end.complete)
      end.problem = QStringLiteral("Some folders of the Archive Base can not be read : ") +
                    QFile::decodeName(count.unreadable.front()) + QStringLiteral(" !");
    Worker::synchronize([&] {
      if (end.complete && QvoConfig) {
        QvoConfig->ScannedFolders = ScannedFolders;
        QvoConfig->ScannedFiles = ScannedFiles;
        QvoConfig->ScannedSize = ScannedSize;
      }
      if (qvo::ArchiveInfosView* view = qvo::archiveInfosView()) view->showCounts(ScannedFolders, ScannedFiles, ScannedSize);
    });
  } catch (...) {
    // An exception while counting or in the GUI calls makes the scan incomplete, and its text
    // becomes the problem shown.
    end.complete = false;
    end.problem = qvo::exceptionText(std::current_exception());
  }
  try {
    // Runs whether or not the scan failed, so the window may close again. Matches needs a complete
    // scan and all three counts equal to the fingerprint.
    Worker::synchronize([&] {
      qvo::ArchiveInfosMayClose = true;
      end.matches = end.complete && QvoConfig && QvoConfig->archiveFoldersCount == ScannedFolders &&
                    QvoConfig->archiveFilesCount == ScannedFiles && QvoConfig->archiveSize == ScannedSize;
      if (qvo::ArchiveInfosView* view = qvo::archiveInfosView()) view->scanEnded(end);
    });
  } catch (...) {
    end.complete = false;
    // If reporting the end threw, the close flag is still reset on its own, and a further error is
    // swallowed so Execute returns.
    try {
      Worker::synchronize([] { qvo::ArchiveInfosMayClose = true; });
    } catch (...) {
    }
  }
  if (end.complete) ReturnValue_ = 0;
}
