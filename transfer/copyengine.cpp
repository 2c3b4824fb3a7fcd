#include "transfer/copyengine.h"

#include "platform/filetree.h"
#include "platform/localeformat.h"
#include "platform/pathsafety.h"
#include "platform/uncaught.h"
#include "transfer/copyprogress.h"

#include <QCoreApplication>
#include <QFile>
#include <stdexcept>

using qvo::CopyProgressView;
using qvo::Worker;

namespace {

// How often the bars and labels are repainted during a phase.
constexpr qint64 kRepaintMs = 40;

QString withSlash(const QString& path) { return path.endsWith(u'/') ? path : path + u'/'; }

QString shown(const QByteArray& path) { return QFile::decodeName(path); }

QByteArray parentOf(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QString copyError(const QString& source, const QString& target) {
  return QStringLiteral("Error on copying -> ") + source + QStringLiteral(" TO -> ") + target;
}

}  // namespace

void TQVOCopy::StartCopy(QStringList SourceFolders, QStringList TargetFolders, QStringList SourceFiles,
                         QStringList TargetFiles, const QString& Title, bool MoveSources) {
  this->SourceFolders = std::move(SourceFolders);
  this->TargetFolders = std::move(TargetFolders);
  this->SourceFiles = std::move(SourceFiles);
  this->TargetFiles = std::move(TargetFiles);
  this->Title = Title;
  this->MoveSources = MoveSources;
  // An entry without its partner is copied from or to nowhere, which fails
  // and is reported like any other failure.
  while (this->TargetFolders.size() < this->SourceFolders.size()) this->TargetFolders << QString();
  while (this->SourceFolders.size() < this->TargetFolders.size()) this->SourceFolders << QString();
  while (this->TargetFiles.size() < this->SourceFiles.size()) this->TargetFiles << QString();
  while (this->SourceFiles.size() < this->TargetFiles.size()) this->SourceFiles << QString();
  start();
}

void TQVOCopy::Execute() {
  try {
    Run();
  } catch (...) {
    // Whatever failed (a step on the GUI thread, memory) is one more error
    // line; the run ends as a failure and nothing is deleted.
    ErrorText = qvo::exceptionText(std::current_exception());
    try {
      ReportError();
    } catch (...) {
    }
    ReturnValue_ = CopyFailed;
    try {
      Finish();
    } catch (...) {
      // The window must never stay closed to the user.
      try {
        Worker::synchronize([] { qvo::CopyWindowMayClose = true; });
      } catch (...) {
      }
    }
  }
}

void TQVOCopy::Run() {
  ReturnValue_ = CopySucceeded;
  ErrorCount = 0;
  InitWindow();
  for (qsizetype i = 0; i < SourceFolders.size(); ++i)
    if (!CopyFolderPair(i)) return Abort();
  if (!CopySingleFiles()) return Abort();
  if (ReturnValue_ == CopySucceeded && MoveSources && !DeleteSources()) return Abort();
  Finish();
}

void TQVOCopy::Abort() {
  ReturnValue_ = CopyAborted;
  Finish();
}

bool TQVOCopy::CopyFolderPair(qsizetype i) {
  FolderFailed = false;
  SourceFolders[i] = withSlash(SourceFolders[i]);
  TargetFolders[i] = withSlash(TargetFolders[i]);
  const QString& sourceRoot = SourceFolders[i];
  const QString& targetRoot = TargetFolders[i];
  StepGlobal();
  const QByteArray source = QFile::encodeName(sourceRoot);
  const QByteArray target = QFile::encodeName(targetRoot);
  auto fail = [&] {
    ErrorText = copyError(sourceRoot, targetRoot);
    ReportError();
    return true;  // the next pair
  };
  // A root that is not there would copy nothing and look like a success; a
  // target inside its own source would be copied into itself and, for a
  // move, deleted with it.
  if (!qvo::isFolder(source)) return fail();
  if (qvo::isInsideFolder(targetRoot, sourceRoot, qvo::SameFolder::IsInside)) return fail();
  if (!qvo::makeFolderPath(target)) return fail();

  PhaseText = QStringLiteral("Searching files...");
  StepMax = 1000;
  ShowPhase();
  FoundFolders.clear();
  FoundFiles.clear();
  listingFailed_ = false;
  EnumerateFolder(source, true);
  if (Terminated()) return false;
  // A folder that could not be listed would be missing from the copy and,
  // for a move, deleted unseen.
  if (listingFailed_) return fail();

  PhaseText = QStringLiteral("Copying files...");
  StepMax = int(FoundFolders.size() + FoundFiles.size());
  ShowPhase();
  for (const QByteArray& folder : FoundFolders) {
    CurrentSource = folder;
    CurrentTarget = target + folder.mid(source.size());
    ShowStep();
    if (Terminated()) return false;
    if (!qvo::makeFolder(CurrentTarget)) {
      FolderFailed = true;
      fail();
      break;
    }
  }
  if (!FolderFailed) {
    for (const QByteArray& file : FoundFiles) {
      CurrentSource = file;
      CurrentTarget = target + file.mid(source.size());
      ShowStep();
      if (Terminated()) return false;
      if (!qvo::copyEntry(CurrentSource, CurrentTarget)) {
        fail();
        break;
      }
    }
  }
  return true;
}

bool TQVOCopy::EnumerateFolder(const QByteArray& root, bool isRoot) {
  std::vector<qvo::FolderEntry> entries;
  if (!qvo::listFolder(root, entries, isRoot ? qvo::FollowRoot::Yes : qvo::FollowRoot::No)) {
    listingFailed_ = true;
    return false;
  }
  CurrentTarget.clear();
  for (const qvo::FolderEntry& e : entries) {
    if (e.kind == qvo::EntryKind::Folder) continue;
    FoundFiles.push_back(root + e.name);
    CurrentSource = FoundFiles.back();
    ShowStep();
    if (Terminated()) return false;
  }
  for (const qvo::FolderEntry& e : entries) {
    if (e.kind != qvo::EntryKind::Folder) continue;
    FoundFolders.push_back(root + e.name);
    CurrentSource = FoundFolders.back();
    CurrentTarget.clear();
    ShowStep();
    if (Terminated()) return false;
    if (!EnumerateFolder(FoundFolders.back() + '/', false)) return false;
  }
  return true;
}

bool TQVOCopy::CopySingleFiles() {
  PhaseText = QStringLiteral("Copying files...");
  StepMax = int(SourceFiles.size());
  ShowPhase();
  for (qsizetype i = 0; i < SourceFiles.size(); ++i) {
    CurrentSource = QFile::encodeName(SourceFiles[i]);
    CurrentTarget = QFile::encodeName(TargetFiles[i]);
    StepGlobal();
    ShowStep();
    if (Terminated()) return false;
    if (CurrentSource.isEmpty() || CurrentTarget.isEmpty() || !qvo::makeFolderPath(parentOf(CurrentTarget)) ||
        !qvo::copyEntry(CurrentSource, CurrentTarget)) {
      ErrorText = copyError(SourceFiles[i], TargetFiles[i]);
      ReportError();
    }
  }
  return true;
}

bool TQVOCopy::DeleteSources() {
  PhaseText = QStringLiteral("Deleting source files...");
  StepMax = int(SourceFolders.size() + SourceFiles.size());
  ShowPhase();
  auto remove = [&](const QString& path) {
    CurrentSource = QFile::encodeName(path);
    CurrentTarget.clear();
    ShowStep();
    if (Terminated()) return false;
    if (!qvo::removeTree(CurrentSource)) {
      ErrorText = QStringLiteral("Error on deleting -> ") + path;
      ReportError();
    }
    return true;
  };
  for (const QString& root : SourceFolders)
    if (!remove(root)) return false;
  for (const QString& file : SourceFiles)
    if (!remove(file)) return false;
  return true;
}

// --- Synchronized steps -----------------------------------------------------

void TQVOCopy::InitWindow() {
  stepCount_ = 0;
  globalPosition_ = 0;
  const int globalMax = int(SourceFolders.size() + SourceFiles.size());
  Worker::synchronize([&] {
    qvo::CopyWindowMayClose = false;
    qvo::CopyCancelRequested = false;
    if (CopyProgressView* view = qvo::copyProgressView()) {
      view->initWindow(Title, globalMax);
      view->appendLine(qvo::CopyStartLine());
    }
  });
  lastDisplay_.start();
}

void TQVOCopy::ShowPhase() {
  stepCount_ = 0;
  Worker::synchronize([&] {
    if (CopyProgressView* view = qvo::copyProgressView()) {
      view->setGlobalPosition(globalPosition_);
      view->showPhase(PhaseText, StepMax);
    }
  });
  lastDisplay_.start();
}

void TQVOCopy::ShowStep() {
  ++stepCount_;
  // The Cancel button: the engine stops right after this step.
  if (qvo::CopyCancelRequested.load(std::memory_order_relaxed)) requestCancel();
  Display(false);
}

void TQVOCopy::StepGlobal() {
  ++globalPosition_;
  Display(false);
}

void TQVOCopy::Display(bool force) {
  if (!force && lastDisplay_.isValid() && lastDisplay_.elapsed() < kRepaintMs) return;
  lastDisplay_.start();
  // The phase bar wraps when the entries outnumber its range, as while
  // searching.
  const int position = StepMax > 0 && stepCount_ > StepMax ? (stepCount_ - 1) % StepMax + 1 : stepCount_;
  const QString source = shown(CurrentSource);
  const QString target = shown(CurrentTarget);
  Worker::synchronize([&] {
    if (CopyProgressView* view = qvo::copyProgressView()) {
      view->setGlobalPosition(globalPosition_);
      view->showStep(position, source, target);
    }
  });
}

void TQVOCopy::ReportError() {
  Display(true);
  Worker::synchronize([&] {
    ++ErrorCount;
    ReturnValue_ = CopyFailed;
    if (CopyProgressView* view = qvo::copyProgressView()) {
      view->appendLine(QStringLiteral(" Error ") + QString::number(ErrorCount) + QStringLiteral(" : ") + ErrorText);
      view->expandWindow();
    }
  });
}

void TQVOCopy::Finish() {
  QString line;
  switch (ReturnValue_) {
    case CopySucceeded: line = QStringLiteral("COPY RESULT >: Successfully terminated ---> At "); break;
    case CopyFailed: line = QStringLiteral("COPY RESULT >: Fail ! ---> At "); break;
    default: line = QStringLiteral("COPY RESULT >: Aborted by User ! ---> At "); break;
  }
  line += qvo::logTimeStamp();
  const bool aborted = ReturnValue_ == CopyAborted;
  Worker::synchronize([&] {
    qvo::CopyWindowMayClose = true;
    if (CopyProgressView* view = qvo::copyProgressView()) {
      view->appendLine(line);
      if (aborted) view->expandWindow();
      view->finishWindow();
    }
  });
  SourceFolders.clear();
  TargetFolders.clear();
  FoundFolders = {};
  FoundFiles = {};
  SourceFiles.clear();
  TargetFiles.clear();
}

namespace qvo {

int RunCopyEngine(CopyJob job) {
  if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
    throw std::logic_error("The copy engine is waited for from a process's worker thread, never from the GUI thread");
  TQVOCopy engine;
  engine.StartCopy(std::move(job.SourceFolders), std::move(job.TargetFolders), std::move(job.SourceFiles),
                   std::move(job.TargetFiles), job.Title, job.MoveSources);
  engine.wait();
  return engine.failed() && engine.ReturnValue() == TQVOCopy::CopySucceeded ? TQVOCopy::CopyFailed
                                                                             : engine.ReturnValue();
}

}  // namespace qvo
