#include "platform/cataloguelock.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvo {
namespace {

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QByteArray roleWord(CatalogueLock::Role role) {
  switch (role) {
    case CatalogueLock::Role::Organizer:
      return "organizer";
    case CatalogueLock::Role::DocumentIndex:
      return "document-index";
    case CatalogueLock::Role::Migration:
      return "migration";
    case CatalogueLock::Role::Unknown:
      break;
  }
  return "unknown";
}

CatalogueLock::Role roleOf(const QByteArray& word) {
  for (CatalogueLock::Role role :
       {CatalogueLock::Role::Organizer, CatalogueLock::Role::DocumentIndex, CatalogueLock::Role::Migration})
    if (word == roleWord(role)) return role;
  return CatalogueLock::Role::Unknown;
}

// The file at the path is the one open on fd: not removed nor replaced since.
bool samePlace(int fd, const QByteArray& path) {
  struct stat opened {}, named {};
  if (::fstat(fd, &opened) != 0 || ::stat(path.constData(), &named) != 0) return false;
  return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

void writeHolder(int fd, CatalogueLock::Role role) {
  // Unwritten, the lock holds all the same: the others then read an unknown holder.
  if (::ftruncate(fd, 0) != 0) return;
  const QByteArray text = QByteArray::number(QCoreApplication::applicationPid()) + '\n' + roleWord(role) + '\n';
  [[maybe_unused]] const ssize_t written = ::pwrite(fd, text.constData(), size_t(text.size()), 0);
}

}  // namespace

CatalogueLock::CatalogueLock(const QString& catalogueFile, Role role)
    : fileName_(lockFilePath(catalogueFile)), role_(role) {}

CatalogueLock::~CatalogueLock() { release(); }

QString CatalogueLock::lockFilePath(const QString& catalogueFile) {
  return QFileInfo(catalogueFile).absoluteFilePath() + QStringLiteral(".lock");
}

LockAttempt CatalogueLock::acquire() {
  LockAttempt attempt;
  attempt.folder = QFileInfo(fileName_).absolutePath();
  if (isTaken()) {
    attempt.state = LockAttempt::Taken;
    return attempt;
  }
  const QByteArray path = QFile::encodeName(fileName_);
  // A holder removes the file before it lets go: a file locked just as it
  // was removed is no lock, so the lock is taken again on the file now there.
  for (int tries = 0; tries < 8; ++tries) {
    bool writable = true;
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
      // A lock file made by another user can still be locked when read.
      const int refusal = errno;
      fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
      writable = false;
      if (fd < 0) errno = refusal;
    }
    if (fd < 0) {
      attempt.reason = systemReason(errno);
      return attempt;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(fd);
      if (error == EWOULDBLOCK) {
        attempt.state = LockAttempt::Held;
      } else {
        attempt.reason = systemReason(error);
      }
      return attempt;
    }
    if (!samePlace(fd, path)) {
      ::close(fd);
      continue;
    }
    // Who holds it, for the message of whoever comes next.
    if (writable) writeHolder(fd, role_);
    fd_ = fd;
    attempt.state = LockAttempt::Taken;
    return attempt;
  }
  // Removed again each time it was locked: someone takes and lets go in a loop.
  attempt.state = LockAttempt::Held;
  return attempt;
}

void CatalogueLock::followMove(const QString& catalogueFileNow) { fileName_ = lockFilePath(catalogueFileNow); }

void CatalogueLock::release() {
  if (fd_ < 0) return;
  // Removed while still locked, so that no one locks the file on its way out.
  const QByteArray path = QFile::encodeName(fileName_);
  if (samePlace(fd_, path)) ::unlink(path.constData());
  ::close(fd_);
  fd_ = -1;
}

CatalogueLock::Holder CatalogueLock::holder(const QString& catalogueFile) {
  Holder h;
  QFile file(lockFilePath(catalogueFile));
  if (!file.open(QIODevice::ReadOnly)) return h;
  const QList<QByteArray> lines = file.read(256).split('\n');
  if (lines.size() < 2) return h;
  bool number = false;
  const qint64 pid = lines[0].toLongLong(&number);
  if (!number || pid <= 0) return h;
  h.pid = pid;
  h.role = roleOf(lines[1]);
  return h;
}

}  // namespace qvo
