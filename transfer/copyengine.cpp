#include "transfer/copyengine.h"

#include "platform/filetree.h"
#include "platform/localeformat.h"
#include "platform/pathsafety.h"
#include "platform/uncaught.h"
#include "transfer/copyprogress.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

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

// True when "." or ".." is one of the path's parts.
bool hasDotPart(const QString& path) {
  for (const QStringView part : QStringView(path).split(u'/'))
    if (part == u"." || part == u"..") return true;
  return false;
}

// Removes a file, a link or an empty folder. A write-protected folder of the
// user's own (copied from a read-only disk) is emptied all the same: the move
// took everything it holds.
bool removeEntryOrFolder(const QByteArray& path, bool folder) {
  auto remove = [&] { return folder ? ::rmdir(path.constData()) : ::unlink(path.constData()); };
  if (remove() == 0) return true;
  if (errno != EACCES && errno != EPERM) return false;
  const QByteArray parent = parentOf(path);
  struct stat st;
  if (::lstat(parent.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & S_IRWXU) == S_IRWXU) {
    errno = EACCES;
    return false;
  }
  if (::chmod(parent.constData(), (st.st_mode & 07777) | S_IRWXU) != 0) return false;
  return remove() == 0;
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
  Incomplete = false;
  CopiedEntries.clear();
  CopiedFolders.clear();
  ListedFolders.clear();
  NotedPaths.clear();
  Digests_.assign(size_t(SourceFolders.size()), {});
  Identities_.assign(size_t(SourceFolders.size()), {});
  InitWindow();
  for (qsizetype i = 0; i < SourceFolders.size(); ++i)
    if (!CopyFolderPair(i)) return Abort();
  if (!CopySingleFiles()) return Abort();
  if (ReturnValue_ == CopySucceeded && MoveSources && !DeleteSources()) return Abort();
  if (ReturnValue_ == CopySucceeded && Incomplete) ReturnValue_ = CopyIncomplete;
  Finish();
}

void TQVOCopy::Abort() {
  ReturnValue_ = CopyAborted;
  Finish();
}

bool TQVOCopy::RootRefused(const QString& sourceRoot, const QString& targetRoot) const {
  // Judged on the text, before any link is resolved: "docs/.." names
  // another folder than the one listed.
  for (const QString& root : {sourceRoot, targetRoot})
    if (hasDotPart(root)) return true;
  // A target inside its own source would be copied into itself; a source
  // inside its target would be copied over itself, and for a move deleted
  // with what it holds.
  return qvo::isInsideFolder(targetRoot, sourceRoot, qvo::SameFolder::IsInside) ||
         qvo::isInsideFolder(sourceRoot, targetRoot, qvo::SameFolder::IsInside);
}

bool TQVOCopy::MakeTargetRoot(const QByteArray& target) const {
  QByteArray bare = target;
  while (bare.size() > 1 && bare.endsWith('/')) bare.chop(1);
  if (!TargetBase.isEmpty()) {
    // The base is the caller's own folder, links and all (a user folder
    // still to be made, for an export).
    const QByteArray base = QFile::encodeName(TargetBase);
    return qvo::makeFolderPath(base) && qvo::makeFolderBelow(base, bare);
  }
  return qvo::makeFolderPath(parentOf(bare)) && qvo::makeFolder(bare);
}

bool TQVOCopy::MakeTargetParent(const QByteArray& target) const {
  if (!TargetBase.isEmpty()) {
    const QByteArray base = QFile::encodeName(TargetBase);
    return qvo::makeFolderPath(base) && qvo::makeFolderBelow(base, parentOf(target));
  }
  return qvo::makeFolderPath(parentOf(target));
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
  // A root that is not there would copy nothing and look like a success.
  if (sourceRoot.size() <= 1 || targetRoot.size() <= 1 || !qvo::isFolder(source)) return fail();
  if (RootRefused(sourceRoot, targetRoot)) return fail();
  // A root the caller holds is there already, and every target is made in it.
  const int rootFd = i == 0 ? TargetRootFd : -1;
  if (rootFd >= 0) {
    struct stat st;
    if (::fstat(rootFd, &st) != 0 || !S_ISDIR(st.st_mode)) return fail();
  } else if (!MakeTargetRoot(target)) {
    return fail();
  }

  std::vector<Copied> entries;
  std::vector<QByteArray> folders;
  const bool hashed = HashFiles && (HashedPairs.empty() || (size_t(i) < HashedPairs.size() && HashedPairs[size_t(i)]));
  if (!CopyTree(source, target, rootFd, hashed ? i : -1, fail, entries, folders)) return false;
  if (MoveSources && ReturnValue_ == CopySucceeded) {
    QByteArray bare = source;
    while (bare.size() > 1 && bare.endsWith('/')) bare.chop(1);
    struct stat st;
    if (::lstat(bare.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
      // A root that is a link: what was copied is what it points to, and
      // only the link goes.
      CopiedEntries.push_back({bare, qvo::identityOf(st)});
    } else {
      for (Copied& e : entries) CopiedEntries.push_back(std::move(e));
      // Pre-order, the root first: deleted in reverse, deepest first.
      ListedFolders.insert(bare);
      CopiedFolders.push_back(bare);
      for (QByteArray& f : folders) {
        ListedFolders.insert(f);
        CopiedFolders.push_back(std::move(f));
      }
    }
  }
  return true;
}

bool TQVOCopy::CopyTree(const QByteArray& source, const QByteArray& target, int rootFd, qsizetype hashedPair,
                        const std::function<void()>& fail, std::vector<Copied>& entries,
                        std::vector<QByteArray>& folders) {
  FolderFailed = false;
  PhaseText = QStringLiteral("Searching files...");
  StepMax = 1000;
  ShowPhase();
  FoundFolders.clear();
  FoundFiles.clear();
  listingFailed_ = false;
  if (!EnumerateFolder(source)) return false;
  // A folder that could not be listed would be missing from the copy and,
  // for a move, deleted unseen.
  if (listingFailed_) {
    fail();
    return true;
  }

  PhaseText = QStringLiteral("Copying files...");
  StepMax = int(FoundFolders.size() + FoundFiles.size());
  ShowPhase();
  for (const qvo::TreeItem& folder : FoundFolders) {
    CurrentSource = folder.path;
    CurrentTarget = target + folder.path.mid(source.size());
    ShowStep();
    if (Terminated()) return false;
    if (!(rootFd >= 0 ? qvo::makeFolderAt(rootFd, folder.path.mid(source.size())) : qvo::makeFolder(CurrentTarget))) {
      FolderFailed = true;
      fail();
      break;
    }
    if (folder.link == qvo::LinkTaken::Followed)
      ReportNote(QStringLiteral(" Link copied as what it points to -> "), folder.path);
    if (folder.belowLink) continue;
    // A followed link goes as a link: what it points to is not the tree's.
    if (folder.link == qvo::LinkTaken::Followed) entries.push_back({folder.path, folder.identity});
    else folders.push_back(folder.path);
  }
  const bool hashed = hashedPair >= 0;
  if (!FolderFailed) {
    for (const qvo::TreeItem& file : FoundFiles) {
      CurrentSource = file.path;
      CurrentTarget = target + file.path.mid(source.size());
      ShowStep();
      if (Terminated()) return false;
      if (file.kind == qvo::TreeItemKind::Special) {
        Incomplete = true;
        ReportNote(file.link == qvo::LinkTaken::Loops ? QStringLiteral(" Skipped, link that loops -> ")
                                                      : QStringLiteral(" Skipped, not a regular file -> "),
                   file.path);
        continue;
      }
      const bool follow = file.link == qvo::LinkTaken::Followed;
      qvo::EntryIdentity copied;
      const bool relative = rootFd >= 0;
      if (!qvo::copyEntryAt(CurrentSource, relative ? rootFd : AT_FDCWD,
                            relative ? file.path.mid(source.size()) : CurrentTarget, nullptr,
                            follow ? qvo::FollowLink::Yes : qvo::FollowLink::No, &copied, hashed ? &hasher_ : nullptr)) {
        if (hasher_.begun()) (void)hasher_.hexDigest();
        fail();
        break;
      }
      if (hasher_.begun()) {
        const QByteArray digest = hasher_.hexDigest();
        // A copy without its checksum is no copy of an archive.
        if (digest.isEmpty()) {
          fail();
          break;
        }
        Digests_[size_t(hashedPair)][file.path.mid(source.size())] = digest;
        Identities_[size_t(hashedPair)][file.path.mid(source.size())] = copied;
      }
      if (follow) ReportNote(QStringLiteral(" Link copied as what it points to -> "), file.path);
      else if (file.link == qvo::LinkTaken::Dangling)
        ReportNote(QStringLiteral(" Dangling link, copied as a link -> "), file.path);
      if (!file.belowLink) entries.push_back({file.path, copied});
    }
  }
  return true;
}

bool TQVOCopy::EnumerateFolder(const QByteArray& root) {
  CurrentTarget.clear();
  std::vector<QByteArray> unreadable;
  const bool done = qvo::walkTree(
      root,
      [this](const qvo::TreeItem& item) {
        if (item.kind == qvo::TreeItemKind::Folder) FoundFolders.push_back(item);
        else FoundFiles.push_back(item);
        CurrentSource = item.path;
        ShowStep();
        return !Terminated();
      },
      unreadable);
  listingFailed_ = !unreadable.empty();
  return done && !Terminated();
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
    struct stat st;
    const bool listed = !CurrentSource.isEmpty() && ::lstat(CurrentSource.constData(), &st) == 0;
    if (listed && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode) && !S_ISDIR(st.st_mode)) {
      Incomplete = true;
      ReportNote(QStringLiteral(" Skipped, not a regular file -> "), CurrentSource);
      continue;
    }
    // A link given alone is copied as what it points to, as a link that
    // leaves a tree is: the copy would otherwise point to what may not be
    // there where it lands.
    struct stat to;
    const bool isLink = listed && S_ISLNK(st.st_mode);
    const bool resolves = isLink && ::stat(CurrentSource.constData(), &to) == 0;
    if (resolves && S_ISDIR(to.st_mode)) {
      if (!CopyLinkedFolder(i, st)) return false;
      continue;
    }
    if (resolves && !S_ISREG(to.st_mode)) {
      Incomplete = true;
      ReportNote(QStringLiteral(" Skipped, not a regular file -> "), CurrentSource);
      continue;
    }
    const bool follow = resolves;
    qvo::EntryIdentity copied;
    if (!listed || CurrentTarget.isEmpty() || hasDotPart(TargetFiles[i]) || !MakeTargetParent(CurrentTarget) ||
        !qvo::copyEntry(CurrentSource, CurrentTarget, nullptr, follow ? qvo::FollowLink::Yes : qvo::FollowLink::No,
                        &copied)) {
      ErrorText = copyError(SourceFiles[i], TargetFiles[i]);
      ReportError();
      continue;
    }
    if (follow) ReportNote(QStringLiteral(" Link copied as what it points to -> "), CurrentSource);
    else if (isLink && !resolves) ReportNote(QStringLiteral(" Dangling link, copied as a link -> "), CurrentSource);
    if (MoveSources) CopiedEntries.push_back({CurrentSource, copied});
  }
  return true;
}

bool TQVOCopy::CopyLinkedFolder(qsizetype i, const struct stat& link) {
  const QByteArray source = CurrentSource;
  QByteArray target = CurrentTarget;
  while (target.size() > 1 && target.endsWith('/')) target.chop(1);
  const int errorsBefore = ErrorCount;
  auto fail = [&] {
    ErrorText = copyError(SourceFiles[i], TargetFiles[i]);
    ReportError();
  };
  // The target is a new folder, as a file's copy is a new file: nothing
  // already there receives anything. A folder that holds its own target
  // would be copied into itself.
  if (target.isEmpty() || RootRefused(SourceFiles[i], TargetFiles[i]) || !MakeTargetParent(target) ||
      ::mkdir(target.constData(), 0755) != 0) {
    fail();
    return true;
  }
  std::vector<Copied> entries;
  std::vector<QByteArray> folders;
  if (!CopyTree(source + '/', target + '/', -1, -1, fail, entries, folders)) return false;
  // Back to the single entries.
  PhaseText = QStringLiteral("Copying files...");
  StepMax = int(SourceFiles.size());
  ShowPhase();
  stepCount_ = int(i + 1);
  if (ErrorCount != errorsBefore) return true;
  ReportNote(QStringLiteral(" Link copied as what it points to -> "), source);
  // What a move deletes is the link alone, and only once what it points
  // to was all copied: never what it points to, which stays whole.
  if (MoveSources) CopiedEntries.push_back({source, qvo::identityOf(link)});
  return true;
}

bool TQVOCopy::DeleteSources() {
  PhaseText = QStringLiteral("Deleting source files...");
  StepMax = int(CopiedEntries.size() + CopiedFolders.size());
  ShowPhase();
  // Exactly what was copied, each still the very entry that was copied: a
  // file that came or changed since stays, and so does its folder.
  for (const Copied& entry : CopiedEntries) {
    CurrentSource = entry.path;
    CurrentTarget.clear();
    ShowStep();
    if (Terminated()) return false;
    DeleteEntry(entry.path, entry.identity);
  }
  for (auto it = CopiedFolders.rbegin(); it != CopiedFolders.rend(); ++it) {
    CurrentSource = *it;
    CurrentTarget.clear();
    ShowStep();
    if (Terminated()) return false;
    DeleteFolder(*it);
  }
  return true;
}

bool TQVOCopy::DeleteEntry(const QByteArray& path, const qvo::EntryIdentity& copied) {
  qvo::EntryIdentity now;
  if (!qvo::readIdentity(path, now)) {
    if (errno == ENOENT) return true;  // another program removed it meanwhile
    ErrorText = QStringLiteral("Error on deleting -> ") + shown(path);
    ReportError();
    return false;
  }
  if (now != copied) {
    Incomplete = true;
    ReportNote(QStringLiteral(" Kept, changed since it was copied -> "), path);
    return false;
  }
  if (!removeEntryOrFolder(path, false)) {
    ErrorText = QStringLiteral("Error on deleting -> ") + shown(path);
    ReportError();
    return false;
  }
  return true;
}

bool TQVOCopy::DeleteFolder(const QByteArray& path) {
  if (removeEntryOrFolder(path, true)) return true;
  if (errno == ENOENT) return true;
  if (errno != ENOTEMPTY && errno != EEXIST) {
    ErrorText = QStringLiteral("Error on deleting -> ") + shown(path);
    ReportError();
    return false;
  }
  // What the folder still holds was not copied: each entry is named once
  // (special files were named when skipped); the folders kept for them are
  // not named again.
  Incomplete = true;
  if (DIR* dir = ::opendir(path.constData())) {
    while (const dirent* d = ::readdir(dir)) {
      const QByteArray name(d->d_name);
      if (name == "." || name == "..") continue;
      const QByteArray entry = path + '/' + name;
      if (!ListedFolders.contains(entry) && !NotedPaths.contains(entry))
        ReportNote(QStringLiteral(" Kept, not copied -> "), entry);
    }
    ::closedir(dir);
  }
  return false;
}

void TQVOCopy::ReportNote(const QString& text, const QByteArray& path) {
  NotedPaths.insert(path);
  const QString line = text + shown(path);
  Worker::synchronize([&] {
    if (CopyProgressView* view = qvo::copyProgressView()) view->appendLine(line);
  });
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
    case CopyIncomplete: line = QStringLiteral("COPY RESULT >: Terminated, except for the entries listed above ! ---> At "); break;
    default: line = QStringLiteral("COPY RESULT >: Aborted by User ! ---> At "); break;
  }
  line += qvo::logTimeStamp();
  // The entries left out or kept are to be read at once.
  const bool aborted = ReturnValue_ == CopyAborted || ReturnValue_ == CopyIncomplete;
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
  CopiedEntries = {};
  CopiedFolders = {};
  ListedFolders = {};
  NotedPaths = {};
  SourceFiles.clear();
  TargetFiles.clear();
}

namespace qvo {

int RunCopyEngine(CopyJob job, std::vector<FileDigests>* digests, std::vector<FileIdentities>* identities) {
  if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
    throw std::logic_error("The copy engine is waited for from a process's worker thread, never from the GUI thread");
  TQVOCopy engine;
  engine.SetTargetBase(job.TargetBase);
  engine.SetHashFiles(job.HashFiles);
  engine.SetHashedPairs(std::move(job.HashedPairs));
  engine.SetTargetRootFolder(job.TargetRootFd);
  engine.StartCopy(std::move(job.SourceFolders), std::move(job.TargetFolders), std::move(job.SourceFiles),
                   std::move(job.TargetFiles), job.Title, job.MoveSources);
  engine.wait();
  if (digests) *digests = engine.Digests();
  if (identities) *identities = engine.Identities();
  return engine.failed() && CopyCompleted(engine.ReturnValue()) ? TQVOCopy::CopyFailed : engine.ReturnValue();
}

}  // namespace qvo
