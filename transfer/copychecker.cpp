/*
 * Counts a source tree and its copy on the checker's thread, logs the findings, and decides
 * whether they match. Execute runs Run, then Done. Run locks the copy window open on the GUI
 * thread, counts and logs each tree, and sets ReturnValue_ and partial_. Done releases the window
 * and writes the verdict. An exception in Run is logged and treated as a mismatch, and if Done
 * throws, the window is still allowed to close.
 */
#include "transfer/copychecker.h"

#include "platform/treewalk.h"
#include "platform/localeformat.h"
#include "platform/uncaught.h"
#include "transfer/copyprogress.h"

#include <QFile>
#include <sys/stat.h>

using qvo::AppendLogLine;
using qvo::formatCount;
using qvo::Worker;

namespace {

// A folder that could not be read would hide what it holds from both counts
// alike; the archiving that follows a match deletes the source.
void reportUnreadable(const qvo::CopyCount& count) {
  for (const QByteArray& folder : count.unreadable)
    AppendLogLine(QStringLiteral(" Error on reading -> ") + QFile::decodeName(folder));
}

// What a copy never takes is named, so that equal counts are not read as a
// copy of everything.
void reportSkipped(const qvo::CopyCount& count) {
  for (const QByteArray& path : count.skipped)
    AppendLogLine(QStringLiteral(" Skipped, not a regular file -> ") + QFile::decodeName(path));
  for (const QByteArray& path : count.loops)
    AppendLogLine(QStringLiteral(" Skipped, link that loops -> ") + QFile::decodeName(path));
}

}  // namespace

void TCopyChecker::Execute() {
  try {
    Run();
  } catch (...) {
    // A throw counts as a mismatch, however far the counting got.
    ReturnValue_ = 1;
    // Logging the error may itself throw; that is swallowed so that Done still runs.
    try {
      AppendLogLine(QStringLiteral(" Error : ") + qvo::exceptionText(std::current_exception()));
    } catch (...) {
    }
  }
  try {
    Done();
  } catch (...) {
    try {
      // Done failed before or during its step, so the window is released here instead.
      Worker::synchronize([] { qvo::CopyWindowMayClose = true; });
    } catch (...) {
    }
  }
}

void TCopyChecker::Run() {
  ReturnValue_ = 0;
  Worker::synchronize([] {
    qvo::CopyWindowMayClose = false;
    if (qvo::CopyProgressView* view = qvo::copyProgressView()) {
      view->setBusy(true);
      view->appendLine(QStringLiteral("\nSTARTING COPY INTEGRITY CHECK >: Please wait...."));
    }
  });

  // Both trees are counted as the copy takes them: a link that leaves the
  // tree as what it points to, special files left out.
  qvo::CopyCount source;
  qvo::countCopyTree(QFile::encodeName(SourcePath), source);
  SourceFolderCount = source.folders;
  SourceFileCount = source.files;
  SourceSize = source.bytes;
  reportUnreadable(source);
  reportSkipped(source);
  AppendLogLine(QStringLiteral(" Source Folders : ") + formatCount(SourceFolderCount) + QStringLiteral(" folders"));
  AppendLogLine(QStringLiteral(" Source Files : ") + formatCount(SourceFileCount) + QStringLiteral(" files"));
  AppendLogLine(QStringLiteral(" Source Size : ") + formatCount(SourceSize) + QStringLiteral(" bytes"));

  qvo::CopyCount target;
  qvo::countCopyTree(QFile::encodeName(TargetPath), target);
  // Only a regular file found without following a link is subtracted; a marker that is absent or
  // of another kind stays in the counts.
  if (!TargetMarker.isEmpty()) {
    struct stat st;
    // The join avoids a doubled slash, so "/mnt/a/" and "/mnt/a" both give "/mnt/a/" followed by
    // the marker.
    const QByteArray marker = QFile::encodeName(TargetPath.endsWith(u'/') ? TargetPath + TargetMarker
                                                                        : TargetPath + u'/' + TargetMarker);
    if (::lstat(marker.constData(), &st) == 0 && S_ISREG(st.st_mode)) {
      target.files -= 1;
      target.bytes -= st.st_size;
    }
  }
  TargetFolderCount = target.folders;
  TargetFileCount = target.files;
  TargetSize = target.bytes;
  AppendLogLine(QString());
  reportUnreadable(target);
  reportSkipped(target);
  AppendLogLine(QStringLiteral(" Target Folders : ") + formatCount(TargetFolderCount) + QStringLiteral(" folders"));
  AppendLogLine(QStringLiteral(" Target Files : ") + formatCount(TargetFileCount) + QStringLiteral(" files"));
  AppendLogLine(QStringLiteral(" Target Size : ") + formatCount(TargetSize) + QStringLiteral(" bytes"));

  // Equal counts alone are not enough: for example, 3 folders, 10 files and 500 bytes on both
  // sides still fail if either tree had a folder it could not read.
  const bool match = SourceFolderCount == TargetFolderCount && SourceFileCount == TargetFileCount &&
                     SourceSize == TargetSize && source.unreadable.empty() && target.unreadable.empty();
  ReturnValue_ = match ? 0 : 1;
  // Only the source's skipped entries and looping links make a match partial.
  partial_ = match && (!source.skipped.empty() || !source.loops.empty());
}

void TCopyChecker::Done() {
  // These are copied out so that the GUI-thread step captures values rather than this object.
  const bool ok = ReturnValue_ == 0;
  const bool partial = partial_;
  Worker::synchronize([ok, partial] {
    qvo::CopyWindowMayClose = true;
    if (qvo::CopyProgressView* view = qvo::copyProgressView()) {
      view->setBusy(false);
      view->appendLine(!ok      ? QStringLiteral("COPY INTEGRITY CHECK RESULT >: Fail")
                       : partial ? QStringLiteral("COPY INTEGRITY CHECK RESULT >: Successful, except for the entries skipped above")
                                 : QStringLiteral("COPY INTEGRITY CHECK RESULT >: Successful"));
      // The window is expanded only on failure, so that the log lines are in view.
      if (!ok) view->expandWindow();
    }
  });
}
