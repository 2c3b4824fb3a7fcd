#include "platform/drives.h"

#include "platform/services.h"

#include <QDir>
#include <QFileInfo>

namespace qvo {

namespace {

// /media/<user>/<name>, /run/media/<user>/<name> and /mnt/<name>: the folder
// where a removable or extra disk is expected, mounted or not.
QString removableMountFolder(const QString& path) {
  const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
  if (parts.size() >= 3 && parts[0] == u"media") return u'/' + parts.mid(0, 3).join(u'/');
  if (parts.size() >= 4 && parts[0] == u"run" && parts[1] == u"media") return u'/' + parts.mid(0, 4).join(u'/');
  if (parts.size() >= 2 && parts[0] == u"mnt") return u'/' + parts.mid(0, 2).join(u'/');
  return {};
}

bool isUnder(const QString& path, const QString& mountPoint) {
  if (mountPoint == u"/") return true;
  return path == mountPoint || path.startsWith(mountPoint + u'/');
}

QString normalised(const QString& path) {
  return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

}  // namespace

QString drivePart(const QString& path, const MountTable& mounts) {
  if (path.trimmed().isEmpty()) return {};
  const QString p = normalised(path);
  const QString removable = removableMountFolder(p);
  if (!removable.isEmpty()) return removable;
  QString best = QStringLiteral("/");
  for (QString m : mounts.mountPoints()) {
    m = QDir::cleanPath(m);
    if (isUnder(p, m) && m.size() > best.size()) best = m;
  }
  return best;
}

bool drivePresent(const QString& path, const MountTable& mounts) {
  if (path.trimmed().isEmpty()) return false;
  const QString p = normalised(path);
  const QString removable = removableMountFolder(p);
  if (removable.isEmpty()) return true;
  for (const QString& m : mounts.mountPoints())
    if (QDir::cleanPath(m) == removable) return true;
  return false;
}

bool directoryExists(const QString& path) {
  return !path.isEmpty() && QFileInfo(path).isDir();
}

}  // namespace qvo
