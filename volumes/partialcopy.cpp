#include "volumes/partialcopy.h"

#include <QFile>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qvo {

namespace {

QString systemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

void note(int& firstError, int error) {
  if (firstError == 0) firstError = error;
}

bool isDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Removes what the open folder holds, keep (in this folder only) excepted,
// as far as it can: links are removed, never followed, and a folder of
// another file system is not entered. The first failure's error number is
// kept in firstError.
void emptyFolder(int folder, dev_t device, const char* keep, int& firstError) {
  const int listed = ::dup(folder);
  DIR* dir = listed >= 0 ? ::fdopendir(listed) : nullptr;
  if (dir == nullptr) {
    note(firstError, errno);
    if (listed >= 0) ::close(listed);
    return;
  }
  ::rewinddir(dir);
  std::vector<QByteArray> names;
  errno = 0;
  while (const dirent* e = ::readdir(dir)) {
    if (isDotOrDotDot(e->d_name) || (keep != nullptr && std::strcmp(e->d_name, keep) == 0)) continue;
    names.emplace_back(e->d_name);
    errno = 0;
  }
  if (errno != 0) note(firstError, errno);
  ::closedir(dir);

  for (const QByteArray& name : names) {
    struct stat st;
    if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) note(firstError, errno);
      continue;
    }
    if (!S_ISDIR(st.st_mode)) {
      if (::unlinkat(folder, name.constData(), 0) != 0 && errno != ENOENT) note(firstError, errno);
      continue;
    }
    if (st.st_dev != device) {
      note(firstError, EXDEV);
      continue;
    }
    const int sub = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0) {
      note(firstError, errno);
      continue;
    }
    emptyFolder(sub, device, nullptr, firstError);
    ::close(sub);
    if (::unlinkat(folder, name.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT) note(firstError, errno);
  }
}

}  // namespace

const char* PartialCopy::markerName() { return ".quarvo-archiving"; }

namespace {

// True when the folder holds the marker and nothing else.
bool onlyTheMarker(int folder) {
  // A reading of its own, so that the held folder's position is not moved.
  const int d = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (d < 0) return false;
  DIR* dir = ::fdopendir(d);
  if (dir == nullptr) {
    ::close(d);
    return false;
  }
  bool only = true;
  while (const dirent* e = ::readdir(dir)) {
    const QByteArray name(e->d_name);
    if (name != "." && name != ".." && name != PartialCopy::markerName()) only = false;
  }
  ::closedir(dir);
  return only;
}

}  // namespace

QByteArray PartialCopy::markerText(int volume) {
  return QByteArrayLiteral("Quarvo archiving of volume ") + QByteArray::number(volume) +
         QByteArrayLiteral(" in progress\n");
}

PartialCopy::~PartialCopy() { release(); }

void PartialCopy::release() {
  if (copyFd_ >= 0) ::close(copyFd_);
  if (baseFd_ >= 0) ::close(baseFd_);
  copyFd_ = -1;
  baseFd_ = -1;
  name_.clear();
  device_ = 0;
  inode_ = 0;
}

QString PartialCopy::create(const QString& base, const QString& name, int volume) {
  release();
  const int b = ::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (b < 0) return systemText(errno);
  const QByteArray n = QFile::encodeName(name);
  if (::mkdirat(b, n.constData(), 0777) != 0) {
    const int error = errno;
    ::close(b);
    return systemText(error);
  }
  const int c = ::openat(b, n.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st;
  if (c < 0 || ::fstat(c, &st) != 0) {
    const int error = errno;
    if (c >= 0) ::close(c);
    ::unlinkat(b, n.constData(), AT_REMOVEDIR);
    ::close(b);
    return systemText(error);
  }
  baseFd_ = b;
  copyFd_ = c;
  name_ = n;
  device_ = st.st_dev;
  inode_ = st.st_ino;

  const QByteArray text = markerText(volume);
  int error = 0;
  const int m = ::openat(copyFd_, markerName(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (m < 0) {
    error = errno;
  } else {
    const ssize_t written = ::write(m, text.constData(), size_t(text.size()));
    if (written != text.size()) error = written < 0 ? errno : ENOSPC;
    if (::close(m) != 0 && error == 0) error = errno;
  }
  if (error != 0) {
    (void)remove();
    release();
    return systemText(error);
  }
  return {};
}

PartialCopy::Found PartialCopy::adopt(const QString& base, const QString& name, int volume) {
  release();
  const QByteArray n = QFile::encodeName(name);
  const int b = ::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (b < 0) return Found::Unmarked;
  struct stat st;
  if (::fstatat(b, n.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    const bool none = errno == ENOENT;
    ::close(b);
    return none ? Found::Nothing : Found::Unmarked;
  }
  const int c = S_ISDIR(st.st_mode) ? ::openat(b, n.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1;
  struct stat held;
  if (c < 0 || ::fstat(c, &held) != 0 || held.st_dev != st.st_dev || held.st_ino != st.st_ino) {
    if (c >= 0) ::close(c);
    ::close(b);
    return Found::Unmarked;
  }
  // The marker must be a file of its own holding this volume's text.
  const QByteArray expected = markerText(volume);
  bool marked = false;
  const int m = ::openat(c, markerName(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  struct stat ms;
  if (m >= 0 && ::fstat(m, &ms) == 0 && S_ISREG(ms.st_mode) && ms.st_size <= expected.size()) {
    QByteArray text(qsizetype(ms.st_size), '\0');
    marked = ::read(m, text.data(), size_t(text.size())) == text.size() && expected.startsWith(text);
    // A marker cut short (the run ended while writing it, before anything
    // was copied) marks the copy only while the folder holds nothing else.
    if (marked && text.size() < expected.size()) marked = onlyTheMarker(c);
  }
  if (m >= 0) ::close(m);
  if (!marked) {
    ::close(c);
    ::close(b);
    return Found::Unmarked;
  }
  baseFd_ = b;
  copyFd_ = c;
  name_ = n;
  device_ = held.st_dev;
  inode_ = held.st_ino;
  return Found::Marked;
}

QString PartialCopy::currentPath() const {
  if (!held()) return {};
  const QByteArray link = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(copyFd_);
  QByteArray path(PATH_MAX, '\0');
  const ssize_t length = ::readlink(link.constData(), path.data(), size_t(path.size()));
  if (length <= 0 || length >= path.size()) return {};
  path.truncate(length);
  struct stat st;
  if (!path.startsWith('/') || ::lstat(path.constData(), &st) != 0 || st.st_dev != device_ || st.st_ino != inode_)
    return {};
  return QFile::decodeName(path);
}

bool PartialCopy::isAt(const QString& path) const {
  if (!held()) return false;
  struct stat st;
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == device_ &&
         st.st_ino == inode_;
}

QString PartialCopy::unmark() {
  if (!held()) return {};
  if (::unlinkat(copyFd_, markerName(), 0) != 0 && errno != ENOENT) return systemText(errno);
  return {};
}

QString PartialCopy::remove() {
  if (!held()) return {};
  // Only the folder that was made, where it was made: a folder that has
  // taken its name since, or the held one moved away, is left alone.
  struct stat st;
  if (::fstatat(baseFd_, name_.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_dev != device_ ||
      st.st_ino != inode_)
    return QStringLiteral("it was moved or replaced since it was made");
  int error = 0;
  emptyFolder(copyFd_, device_, markerName(), error);
  if (error != 0) return systemText(error);
  // The marker last: a copy that could not be emptied stays marked.
  if (::unlinkat(copyFd_, markerName(), 0) != 0 && errno != ENOENT) return systemText(errno);
  if (::unlinkat(baseFd_, name_.constData(), AT_REMOVEDIR) != 0) return systemText(errno);
  release();
  return {};
}

}  // namespace qvo
