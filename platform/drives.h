// Drive parts of paths. Paths are first made canonical (links followed; for a
// path that does not exist yet, its deepest existing folder), then:
// - the drive part is the mount point of the file system that holds the path,
//   the longest mount point that prefixes it;
// - a path under /media/<user>/<name>, /run/media/<user>/<name> or /mnt/<name>
//   has that folder as its drive part even while nothing is mounted there; such
//   a drive is present only while it is a mount point;
// - a path inside an extra drive folder of the mount table (the Quarvo.drives
//   file beside the program) has that folder as its drive part, unless a mount
//   point or removable-disk folder deeper than it holds the path; such a drive
//   is present while the folder exists.
// Every other drive is present.
#pragma once

#include <QString>
#include <QStringList>

namespace qvo {

class MountTable;

QString drivePart(const QString& path, const MountTable& mounts);
bool drivePresent(const QString& path, const MountTable& mounts);
// True when the path names an existing directory.
bool directoryExists(const QString& path);

// The drives a user picks a folder from: the mount points that are folders
// and hold the user's files, and the extra drives that exist, each once, in
// name order. The kernel's own file systems (/proc, /sys, /dev, /run but for
// the removable disks under /run/media) and read-only package images (/snap)
// are left out; so are files mounted over files.
QStringList userDrives(const MountTable& mounts);

}  // namespace qvo
