#include "platform/instancelock.h"

#include <QDir>
#include <QLockFile>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace qvo {

InstanceLock::InstanceLock(const QString& name) : fileName_(lockFilePath(name)) {
  QDir().mkpath(QFileInfo(fileName_).absolutePath());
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

bool InstanceLock::acquire() {
  lock_ = std::make_unique<QLockFile>(fileName_);
  // A lock left by a copy that died is taken over; a live one is respected.
  lock_->setStaleLockTime(0);
  return lock_->tryLock(0);
}

}  // namespace qvo
