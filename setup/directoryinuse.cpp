#include "setup/directoryinuse.h"

#include "platform/instancelock.h"
#include "platform/pathsafety.h"
#include "setup/setupstate.h"
#include "setup/setuputils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <dirent.h>
#include <unistd.h>

namespace qvo::setup {

namespace {

bool isUnderOrAt(const QString& path, const QString& folder) {
  if (folder == u"/") return path.startsWith(u'/');
  return path == folder || path.startsWith(folder + u'/');
}

// Where a /proc link leads; empty when it cannot be read (a process of
// another user, or one that just ended).
QString linkTarget(const QByteArray& link) {
  char target[4096];
  const ssize_t n = ::readlink(link.constData(), target, sizeof target);
  if (n <= 0 || std::size_t(n) >= sizeof target) return {};
  QString path = QFile::decodeName(QByteArray(target, qsizetype(n)));
  // A file deleted while open is still named, with this mark after it.
  if (path.endsWith(QLatin1String(" (deleted)"))) path.chop(10);
  return path;
}

QStringList entriesOf(const QByteArray& folder) {
  QStringList names;
  DIR* dir = ::opendir(folder.constData());
  if (dir == nullptr) return names;
  while (dirent* e = ::readdir(dir)) {
    const QByteArray n(e->d_name);
    if (n != "." && n != "..") names << QString::fromLatin1(n);
  }
  ::closedir(dir);
  return names;
}

bool mapsFileUnder(const QByteArray& maps, const QString& folder) {
  QFile f(QFile::decodeName(maps));
  if (!f.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : f.readAll().split('\n')) {
    // address perms offset dev inode path: the path starts at the first "/"
    // after the inode.
    const qsizetype slash = line.indexOf('/');
    if (slash < 0) continue;
    QString path = QFile::decodeName(line.mid(slash));
    if (path.endsWith(QLatin1String(" (deleted)"))) path.chop(10);
    if (isUnderOrAt(path, folder)) return true;
  }
  return false;
}

bool processUses(const QString& pid, const QString& folder) {
  const QString base = QStringLiteral("/proc/") + pid;
  for (const char* link : {"/cwd", "/root", "/exe"}) {
    const QString target = linkTarget(QFile::encodeName(base) + link);
    // Every process has "/" as its root: only a root inside the folder counts.
    if (!target.isEmpty() && !(QLatin1String(link) == QLatin1String("/root") && target == u"/") &&
        isUnderOrAt(target, folder))
      return true;
  }
  const QByteArray fds = QFile::encodeName(base + QStringLiteral("/fd"));
  for (const QString& fd : entriesOf(fds)) {
    const QString target = linkTarget(fds + '/' + fd.toLatin1());
    if (target.startsWith(u'/') && isUnderOrAt(target, folder)) return true;
  }
  return mapsFileUnder(QFile::encodeName(base + QStringLiteral("/maps")), folder);
}

}  // namespace

QList<qint64> processesUsing(const QString& folder) {
  QList<qint64> users;
  const QString canonical = canonicalPath(folder);
  if (canonical.isEmpty()) return users;
  const qint64 self = ::getpid();
  for (const QString& name : entriesOf("/proc")) {
    bool numeric = false;
    const qint64 pid = name.toLongLong(&numeric);
    if (!numeric || pid == self) continue;
    if (processUses(name, canonical)) users << pid;
  }
  return users;
}

bool isDirectoryUsed(const QString& dir) {
  const QString folder = withoutSeparator(dir);
  const QString canonical = canonicalPath(folder);
  const QString organizer = InstanceLock::holderProgram(QString::fromUtf16(kProgramName));
  // Setup itself holds the lock while it migrates: that is no organizer.
  const bool ours = QCoreApplication::instance() != nullptr &&
                    canonicalPath(organizer) == canonicalPath(QCoreApplication::applicationFilePath());
  if (!canonical.isEmpty() && !organizer.isEmpty() && !ours && isUnderOrAt(canonicalPath(organizer), canonical)) return true;
  return !processesUsing(folder).isEmpty();
}

DirectoryUseResult IsDirectoryInUse(const QString& dir) {
  const QString folder = withoutSeparator(dir);
  if (isDirectoryUsed(folder)) return {DirectoryUse::InUse, {}};
  // Whatever else stops a move (a folder that is a mount point, a parent
  // that cannot be written) shows when the folder is moved and put back.
  return trialMove(folder, moveFolder);
}

DirectoryUseResult trialMove(const QString& dir, const std::function<bool(const QString&, const QString&)>& move) {
  const QString folder = withoutSeparator(dir);
  const QString trial = withSeparator(QFileInfo(folder).absolutePath()) + stampForBackup();
  errno = 0;
  if (!move(folder, trial)) {
    const int error = errno;
    const bool readOnly = error == EACCES || error == EPERM || error == EROFS;
    return {readOnly ? DirectoryUse::ReadOnly : DirectoryUse::InUse, {}};
  }
  if (!move(trial, folder)) return {DirectoryUse::NotRestored, trial};
  return {DirectoryUse::Free, {}};
}

}  // namespace qvo::setup
