/*
 * Wraps POSIX calls on encoded file names so that links are never followed, interrupted opens are
 * retried, and a taken name makes creation or renaming fail.
 */
#include "platform/fileops.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvo {

bool createNewFile(const QString& path) {
  if (path.isEmpty()) return false;
  const QByteArray name = QFile::encodeName(path);
  int fd;
  do {
    // O_EXCL makes the open fail with EEXIST on any existing entry, a link included.
    fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool removeEntry(const QString& path) {
  if (path.isEmpty()) return false;
  // ENOENT counts as success, since an entry that is already gone is the result wanted.
  return ::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT;
}

bool renameWithoutReplacing(const QString& from, const QString& to) {
  if (from.isEmpty() || to.isEmpty()) return false;
  const QByteArray source = QFile::encodeName(from);
  const QByteArray target = QFile::encodeName(to);
  if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) return true;
  // EINVAL or ENOSYS mean the flag or the call is unsupported; any other error, EEXIST included,
  // is a real refusal.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system that cannot refuse by itself: the new name is looked at
  // just before.
  struct stat st;
  // Any lstat error other than ENOENT also fails, because the name cannot be shown to be free.
  if (::lstat(target.constData(), &st) == 0 || errno != ENOENT) return false;
  return ::rename(source.constData(), target.constData()) == 0;
}

}  // namespace qvo
