#include "transfer/copyengine.h"

#include "platform/filetree.h"
#include "platform/localeformat.h"
#include "platform/pathsafety.h"
#include "platform/uncaught.h"
#include "transfer/copyprogress.h"

#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>
#include <algorithm>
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
  targetLost_ = false;
  CopiedEntries.clear();
  CopiedFolders.clear();
  ListedFolders.clear();
  NotedPaths.clear();
  OtherDisks.clear();
  OpenedFolders.clear();
  DeletedLinks.clear();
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
  // Stopped because the target went away: a failure, not the user's cancel.
  ReturnValue_ = targetLost_ ? CopyFailed : CopyAborted;
  Finish();
}

bool TQVOCopy::TargetLost() {
  if (!targetLost_ && TargetCheck && !TargetCheck()) targetLost_ = true;
  return targetLost_;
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
    if (Terminated() || TargetLost()) return false;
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
      if (Terminated() || TargetLost()) return false;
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
  // Whatever ends the deleting, a folder that stays keeps the mode it had.
  const auto restore = qScopeGuard([this] { RestoreOpenedFolders(); });
  FindOtherDisks();
  // Exactly what was copied, each still the very entry that was copied: a
  // file that came or changed since stays, and so does its folder.
  for (const Copied& entry : CopiedEntries) {
    CurrentSource = entry.path;
    CurrentTarget.clear();
    ShowStep();
    if (Terminated()) return false;
    if (OtherDisks.contains(parentOf(entry.path))) continue;  // named with its disk
    DeleteEntry(entry.path, entry.identity);
  }
  for (auto it = CopiedFolders.rbegin(); it != CopiedFolders.rend(); ++it) {
    CurrentSource = *it;
    CurrentTarget.clear();
    ShowStep();
    if (Terminated()) return false;
    if (OtherDisks.contains(*it)) continue;
    DeleteFolder(*it);
  }
  return true;
}

void TQVOCopy::FindOtherDisks() {
  // A disk mounted inside a moved tree was copied with it, but it is not the
  // tree's to empty: the move deletes only on its root's file system.
  QSet<QByteArray> roots;
  for (const QString& root : std::as_const(SourceFolders)) {
    QByteArray bare = QFile::encodeName(root);
    while (bare.size() > 1 && bare.endsWith('/')) bare.chop(1);
    roots.insert(bare);
  }
  qvo::MountPlace root;
  bool rootKnown = false;
  // Pre-order: each root before its folders, each folder before those below.
  for (const QByteArray& folder : CopiedFolders) {
    if (roots.contains(folder)) {
      rootKnown = qvo::readMountPlace(folder, root);
      continue;
    }
    if (OtherDisks.contains(parentOf(folder))) {
      OtherDisks.insert(folder);
      continue;
    }
    qvo::MountPlace here;
    // A folder gone or unreadable meanwhile is left to its delete, which
    // says what became of it.
    if (!rootKnown || !qvo::readMountPlace(folder, here) || qvo::onSameMount(here, root)) continue;
    OtherDisks.insert(folder);
    Incomplete = true;
    ReportNote(QStringLiteral(" Kept, on another disk -> "), folder);
  }
}

bool TQVOCopy::DeleteEntry(const QByteArray& path, const qvo::EntryIdentity& copied) {
  struct stat st;
  if (::lstat(path.constData(), &st) != 0) {
    if (errno == ENOENT) return true;  // another program removed it meanwhile
    ErrorText = QStringLiteral("Error on deleting -> ") + shown(path);
    ReportError();
    return false;
  }
  const qvo::EntryIdentity now = qvo::identityOf(st);
  // Another name of a file the move deleted a name of: that delete changed
  // its change time, and nothing else may have changed since.
  const qvo::EntryIdentity* expected = &copied;
  const auto earlier = DeletedLinks.find({now.device, now.inode});
  if (earlier != DeletedLinks.end() && earlier->second.copied == copied) expected = &earlier->second.left;
  if (now != *expected) {
    Incomplete = true;
    ReportNote(QStringLiteral(" Kept, changed since it was copied -> "), path);
    return false;
  }
  // A file with other names is held, so that what this delete leaves of it
  // can be read once the name is gone.
  int held = -1;
  if (st.st_nlink > 1) held = ::open(path.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  const auto release = qScopeGuard([held] {
    if (held >= 0) ::close(held);
  });
  if (!RemoveSource(path, false)) {
    if (errno == EBUSY) {
      // A file mounted over this name: it is another file system's.
      Incomplete = true;
      ReportNote(QStringLiteral(" Kept, on another disk -> "), path);
      return false;
    }
    ErrorText = QStringLiteral("Error on deleting -> ") + shown(path);
    ReportError();
    return false;
  }
  struct stat left;
  if (held >= 0 && ::fstat(held, &left) == 0 && left.st_dev == st.st_dev && left.st_ino == st.st_ino)
    DeletedLinks[{now.device, now.inode}] = {copied, qvo::identityOf(left)};
  return true;
}

bool TQVOCopy::DeleteFolder(const QByteArray& path) {
  if (RemoveSource(path, true)) return true;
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

bool TQVOCopy::RemoveSource(const QByteArray& path, bool folder) {
  auto remove = [&] { return folder ? ::rmdir(path.constData()) : ::unlink(path.constData()); };
  if (remove() == 0) return true;
  const int error = errno;
  if (error != EACCES && error != EPERM) return false;
  // A write-protected folder of the user's own (copied from a read-only
  // disk) that the move is emptying is opened for it: the move took
  // everything it holds. A folder outside what was moved (the one a moved
  // root or a moved single file lies in) keeps the mode the user gave it.
  const QByteArray parent = parentOf(path);
  struct stat st;
  if (!ListedFolders.contains(parent) || ::lstat(parent.constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
      st.st_uid != ::geteuid() || (st.st_mode & S_IRWXU) == S_IRWXU) {
    errno = error;
    return false;
  }
  const auto known = std::find_if(OpenedFolders.begin(), OpenedFolders.end(),
                                  [&](const OpenedFolder& f) { return f.path == parent; });
  if (known == OpenedFolders.end())
    OpenedFolders.push_back({parent, quint64(st.st_dev), quint64(st.st_ino), unsigned(st.st_mode & 07777)});
  if (::chmod(parent.constData(), (st.st_mode & 07777) | S_IRWXU) != 0) {
    errno = error;
    return false;
  }
  return remove() == 0;
}

void TQVOCopy::RestoreOpenedFolders() {
  for (const OpenedFolder& folder : OpenedFolders) {
    // Only the very folder that was opened: one that took its path since is
    // not ours to change.
    const int fd = ::open(folder.path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;  // deleted with the move
    struct stat st;
    if (::fstat(fd, &st) == 0 && quint64(st.st_dev) == folder.device && quint64(st.st_ino) == folder.inode)
      (void)::fchmod(fd, folder.mode);
    ::close(fd);
  }
  OpenedFolders.clear();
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
      // The steps are shown at most every few milliseconds: the bar is set
      // to where the run ended, full when every entry was gone through.
      view->setGlobalPosition(globalPosition_);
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
  OtherDisks = {};
  OpenedFolders = {};
  DeletedLinks = {};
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
  engine.SetTargetCheck(std::move(job.TargetCheck));
  engine.StartCopy(std::move(job.SourceFolders), std::move(job.TargetFolders), std::move(job.SourceFiles),
                   std::move(job.TargetFiles), job.Title, job.MoveSources);
  engine.wait();
  if (digests) *digests = engine.Digests();
  if (identities) *identities = engine.Identities();
  return engine.failed() && CopyCompleted(engine.ReturnValue()) ? TQVOCopy::CopyFailed : engine.ReturnValue();
}

}  // namespace qvo
