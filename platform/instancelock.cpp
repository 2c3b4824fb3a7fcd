#include "platform/instancelock.h"

#include <QDir>
#include <QLockFile>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvo {

namespace {

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Why no new file can be made in the folder; empty when nothing stands in the way.
QString folderRefusal(const QString& folder) {
  const QByteArray path = QFile::encodeName(folder);
  struct stat st {};
  if (::stat(path.constData(), &st) != 0) return systemReason(errno);
  if (!S_ISDIR(st.st_mode)) return systemReason(ENOTDIR);
  if (::faccessat(AT_FDCWD, path.constData(), W_OK | X_OK, AT_EACCESS) != 0) return systemReason(errno);
  return {};
}

}  // namespace

InstanceLock::InstanceLock(const QString& name) : fileName_(lockFilePath(name)) {
  const QString folder = QFileInfo(fileName_).absolutePath();
  if (!QDir().mkpath(folder)) folderError_ = folderRefusal(folder);
}

QString InstanceLock::lockFilePath(const QString& name) {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) dir = QDir::tempPath();
  return QDir(dir).filePath(name + QStringLiteral(".lock"));
}

QString InstanceLock::holderProgram(const QString& name) {
  QLockFile probe(lockFilePath(name));
  qint64 pid = 0;
  QString host, app;
  if (!probe.getLockInfo(&pid, &host, &app) || pid <= 0) return {};
  // A lock written on another machine sharing this folder names a process
  // that is not ours to look at.
  if (!host.isEmpty() && host != QSysInfo::machineHostName()) return {};
  if (::kill(pid_t(pid), 0) != 0 && errno != EPERM) return {};
  char target[4096];
  const QByteArray link = QFile::encodeName(QStringLiteral("/proc/%1/exe").arg(pid));
  const ssize_t n = ::readlink(link.constData(), target, sizeof target);
  if (n <= 0 || std::size_t(n) >= sizeof target) return {};
  return QFile::decodeName(QByteArray(target, qsizetype(n)));
}

InstanceLock::~InstanceLock() = default;

LockAttempt InstanceLock::acquire() {
  LockAttempt attempt;
  attempt.folder = QFileInfo(fileName_).absolutePath();
  if (!folderError_.isEmpty()) {
    attempt.reason = folderError_;
    return attempt;
  }
  lock_ = std::make_unique<QLockFile>(fileName_);
  // A lock left by a copy that died is taken over; a live one is respected.
  lock_->setStaleLockTime(0);
  if (lock_->tryLock(0)) {
    attempt.state = LockAttempt::Taken;
    return attempt;
  }
  if (lock_->error() == QLockFile::LockFailedError) {
    attempt.state = LockAttempt::Held;
    return attempt;
  }
  // The file could not be made or written: a copy that runs is not the cause.
  attempt.reason = folderRefusal(attempt.folder);
  if (attempt.reason.isEmpty())
    attempt.reason = lock_->error() == QLockFile::PermissionError ? systemReason(EACCES)
                                                                   : QStringLiteral("the lock file cannot be written");
  return attempt;
}

}  // namespace qvo
