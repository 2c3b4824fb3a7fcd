/*
 * Finds the drive of a path from the path's canonical form. A removable-disk folder is recognised
 * by its name; otherwise the longest mount point holding the path is used. A deeper extra drive
 * then overrides either one. drivePresent checks presence according to the kind of drive found.
 * userDrives lists the mount points and extra drives a user may pick.
 */
#include "platform/drives.h"

#include "platform/pathsafety.h"
#include "platform/services.h"

#include <QDir>
#include <QFileInfo>

namespace qvo {

namespace {

// /media/<user>/<name>, /run/media/<user>/<name> and /mnt/<name>: the folder
// where a removable or extra disk is expected, mounted or not.
QString removableMountFolder(const QString& path) {
  // Skipping empty parts makes doubled slashes harmless: /media/u/stick/docs gives media, u,
  // stick, docs, hence /media/u/stick.
  const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
  // A bare /media/u has only two parts, so it falls through to the mount points.
  if (parts.size() >= 3 && parts[0] == u"media") return u'/' + parts.mid(0, 3).join(u'/');
  if (parts.size() >= 4 && parts[0] == u"run" && parts[1] == u"media") return u'/' + parts.mid(0, 4).join(u'/');
  if (parts.size() >= 2 && parts[0] == u"mnt") return u'/' + parts.mid(0, 2).join(u'/');
  return {};
}

bool isUnder(const QString& path, const QString& mountPoint) {
  // The root holds every path; appending '/' to it would give "//" and match nothing.
  if (mountPoint == u"/") return true;
  // The slash keeps /mnt/disk from claiming /mnt/disk2.
  return path == mountPoint || path.startsWith(mountPoint + u'/');
}

enum class Presence { Always, WhileMounted, WhileExists };

struct Drive {
  QString part;
  Presence presence = Presence::Always;
};

Drive driveOf(const QString& path, const MountTable& mounts) {
  // An empty part with presence Always makes drivePresent answer false.
  if (path.trimmed().isEmpty()) return {};
  const QString p = canonicalPath(path);
  if (p.isEmpty()) return {};  // links that loop lead nowhere
  Drive d;
  const QString removable = removableMountFolder(p);
  if (!removable.isEmpty()) {
    d = {removable, Presence::WhileMounted};
  } else {
    d.part = QStringLiteral("/");
    for (QString m : mounts.mountPoints()) {
      m = QDir::cleanPath(m);
      // The longest wins: with / and /home mounted, /home/u/f gets /home.
      if (isUnder(p, m) && m.size() > d.part.size()) d.part = m;
    }
  }
  // An extra drive deeper than the mount point or disk folder found is a drive
  // of its own.
  for (const QString& extra : mounts.extraDrives()) {
    const QString e = canonicalPath(extra);
    // The extra drive must be strictly longer, so one equal to the part already found leaves that
    // part and its presence rule in place.
    if (!e.isEmpty() && isUnder(p, e) && e.size() > d.part.size()) d = {e, Presence::WhileExists};
  }
  return d;
}

}  // namespace

QString drivePart(const QString& path, const MountTable& mounts) { return driveOf(path, mounts).part; }

bool drivePresent(const QString& path, const MountTable& mounts) {
  const Drive d = driveOf(path, mounts);
  switch (d.presence) {
    case Presence::Always:
      return !d.part.isEmpty();
    case Presence::WhileExists:
      return directoryExists(d.part);
    case Presence::WhileMounted:
      // Each entry is cleaned first, so an entry with a trailing slash still matches the cleaned
      // part.
      for (const QString& m : mounts.mountPoints())
        if (QDir::cleanPath(m) == d.part) return true;
      return false;
  }
  return false;
}

bool directoryExists(const QString& path) {
  return !path.isEmpty() && QFileInfo(path).isDir();
}

QStringList userDrives(const MountTable& mounts) {
  static const QStringList systemFolders{QStringLiteral("/proc"), QStringLiteral("/sys"), QStringLiteral("/dev"),
                                         QStringLiteral("/run"), QStringLiteral("/snap")};
  QStringList drives;
  for (const QString& point : mounts.mountPoints()) {
    const QString m = QDir::cleanPath(point);
    // Only absolute paths count as mount points.
    if (!m.startsWith(u'/')) continue;
    const bool removable = m.startsWith(QStringLiteral("/run/media/"));
    bool system = false;
    // /run/media/... lies under /run, hence the removable exception below.
    for (const QString& s : systemFolders) system = system || isUnder(m, s);
    if (system && !removable) continue;
    if (!directoryExists(m)) continue;
    drives << m;
  }
  for (const QString& extra : mounts.extraDrives()) {
    const QString e = QDir::cleanPath(extra);
    // Extra drives skip the system-folder filter; they need only be absolute and exist.
    if (e.startsWith(u'/') && directoryExists(e)) drives << e;
  }
  drives.sort();
  drives.removeDuplicates();
  return drives;
}

}  // namespace qvo
