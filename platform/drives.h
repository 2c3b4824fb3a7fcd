// Drive parts of paths. The drive part of a path is the mount point of the file
// system that holds it. A path under /media/<user>/<name>, /run/media/<user>/<name>
// or /mnt/<name> has that folder as its drive part even while nothing is mounted
// there; such a drive is present only while it is a mount point.
#pragma once

#include <QString>

namespace qvo {

class MountTable;

QString drivePart(const QString& path, const MountTable& mounts);
bool drivePresent(const QString& path, const MountTable& mounts);
// True when the path names an existing directory.
bool directoryExists(const QString& path);

}  // namespace qvo
