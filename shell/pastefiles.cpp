#include "shell/pastefiles.h"

#include "platform/dialogs.h"
#include "platform/filetree.h"
#include "platform/pathsafety.h"
#include "platform/processguard.h"
#include "transfer/copyengine.h"
#include "transfer/copyprogress.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

using qvo::Worker;

namespace {

QString withSlash(const QString& path) { return path.endsWith(u'/') ? path : path + u'/'; }

// The last name of a path, a trailing separator left out.
QString lastName(QString path) {
  while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
  return path.mid(path.lastIndexOf(u'/') + 1);
}

// A folder itself, not a link to one: a link is one entry, copied as a link.
bool isRealFolder(const QString& path) {
  struct stat st;
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

namespace qvo {

QString pasteTitle(bool move) {
  return QStringLiteral("Quarvo ") +
         (move ? QStringLiteral("moving files to subject folder") : QStringLiteral("copying files to subject folder"));
}

bool StartPasteFiles(TPasteFiles* paste, QStringList paths, QString target, bool move) {
  if (!ProcessGuard::tryAcquire()) {
    delete paste;
    ShowMessage(processRunningText());
    return false;
  }
  QObject::connect(paste, &QThread::finished, QCoreApplication::instance(), [paste] {
    paste->deleteLater();
    ProcessGuard::release();
  });
  paste->StartPaste(std::move(paths), std::move(target), move);
  return true;
}

}  // namespace qvo

void TPasteFiles::StartPaste(QStringList Paths, QString Target, bool Move) {
  this->Paths = std::move(Paths);
  this->Target = std::move(Target);
  this->Move = Move;
  start();
}

void TPasteFiles::Execute() {
  Result_ = -1;
  if (Paths.isEmpty()) return;
  Target = withSlash(Target);
  if (!qvo::isFolder(QFile::encodeName(Target))) {
    Message = QStringLiteral("Target directory ") + Target + QStringLiteral(" not found !");
    Worker::synchronize([this] { qvo::ShowMessage(Message); });
    return;
  }
  qvo::CopyJob job;
  bool fromArchive = false;
  for (const QString& path : std::as_const(Paths)) {
    if (!ArchiveBase.isEmpty() && qvo::isInsideFolder(path, ArchiveBase, qvo::SameFolder::IsInside)) fromArchive = true;
    if (isRealFolder(path)) {
      job.SourceFolders << path;
      job.TargetFolders << Target + lastName(path);
    } else {
      job.SourceFiles << path;
      job.TargetFiles << Target + lastName(path);
    }
  }
  // Archived subjects are read-only: what comes from the archive base is
  // copied, and so the whole transfer is a copy.
  if (Move && fromArchive) {
    Move = false;
    Message = QStringLiteral("Files of the archive base are copied, never moved !");
    Worker::synchronize([this] { qvo::ShowMessage(Message); });
  }
  job.Title = qvo::pasteTitle(Move);
  job.MoveSources = Move;
  job.TargetBase = SubjectFolder;
  Result_ = qvo::RunCopyEngine(std::move(job));
  Worker::synchronize([this] {
    if (Result_ == TQVOCopy::CopySucceeded) {
      qvo::CopyWindowMayClose = true;
      if (CloseCopyWindow) CloseCopyWindow();
    } else if (Result_ == TQVOCopy::CopyIncomplete) {
      // Everything was copied but what the log names: the window stays, open
      // on its lines.
    } else {
      qvo::ShowMessage(QStringLiteral("Failed copy process !"));
    }
    if (RereadList) RereadList();
    if (EmptyClipboard) EmptyClipboard();
  });
}
