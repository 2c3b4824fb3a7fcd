#include "platform/instancelock.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace qvo {

InstanceLock::InstanceLock(const QString& name) {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) dir = QDir::tempPath();
  QDir().mkpath(dir);
  fileName_ = QDir(dir).filePath(name + QStringLiteral(".lock"));
}

InstanceLock::~InstanceLock() = default;

bool InstanceLock::acquire() {
  lock_ = std::make_unique<QLockFile>(fileName_);
  // A lock left by a copy that died is taken over; a live one is respected.
  lock_->setStaleLockTime(0);
  return lock_->tryLock(0);
}

}  // namespace qvo
