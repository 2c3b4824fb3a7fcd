/*
 * Implements the setup's shared helpers with Qt and POSIX/Linux calls. Tree deletion refuses
 * protected folders before it hands the path on: links are exempt, then the root, home, any known
 * drive and any mount point are refused. Free space asks a test probe, when one is set, before
 * statvfs. The drive list filters the mount table and then adds the extra drives. Both the version
 * number and the database name go through one parser that demands four decimal parts, so they
 * reject the same texts.
 */
#include "setup/setuputils.h"

#include "buildsettings.h"
#include "fsaux/fsaux.h"
#include "platform/dialogs.h"
#include "platform/pathsafety.h"
#include "platform/services.h"
#include "setup/setupstate.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace qvo::setup {

namespace {

// One probe for the process: empty until setFreeSpaceProbe gives one, and emptied again by an
// empty function.
std::function<std::optional<quint64>(const QString&)>& freeSpaceProbe() {
  static std::function<std::optional<quint64>(const QString&)> probe;
  return probe;
}

bool isUnderOrAt(const QString& path, const QString& folder) {
  // The added separator keeps siblings apart: "/runner" is not under "/run", "/run/user" is.
  return path == folder || path.startsWith(folder + u'/');
}

// True when the folder is where a file system is mounted: its own mount
// root, or a folder whose device differs from its parent's.
bool isRealMountPoint(const QString& path) {
  const QByteArray p = QFile::encodeName(path);
  struct statx sx {};
  // The mount-root attribute counts only when the mask says the kernel reports it; otherwise the
  // device comparison below decides.
  if (::statx(AT_FDCWD, p.constData(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &sx) == 0 &&
      (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT))
    return true;
  struct stat self {}, parent {};
  const QByteArray up = QFile::encodeName(QFileInfo(path).absolutePath());
  // The folder is examined with lstat so a link is not followed, its parent with stat; different
  // devices mean a file system starts here.
  return ::lstat(p.constData(), &self) == 0 && ::stat(up.constData(), &parent) == 0 && self.st_dev != parent.st_dev;
}

// Folders a tree deletion must never take, whatever path leads there.
bool isProtectedFolder(const QString& path) {
  // A link is removed as an entry; what it points to stays.
  if (QFileInfo(path).isSymLink()) return false;
  const QString canonical = canonicalPath(path);
  // A path with no canonical form is treated as protected, as is the root.
  if (canonical.isEmpty() || canonical == u"/") return true;
  if (canonical == canonicalPath(QDir::homePath())) return true;
  // Both the organizer's mount table and the system's are consulted, so a drive known to either is
  // kept.
  QStringList drives = mountTable().mountPoints() + mountTable().extraDrives();
  drives += makeSystemMountTable()->mountPoints();
  for (const QString& d : drives)
    if (canonicalPath(d) == canonical) return true;
  // Last, any other folder where a file system is mounted.
  return isRealMountPoint(canonical);
}

bool isDecimal(const QString& s) {
  // Empty parts fail, so "1..0.4" is not a version.
  if (s.isEmpty()) return false;
  for (QChar c : s)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// The four parts of a version, each of decimal digits; empty otherwise.
QStringList versionParts(const QString& version) {
  const QStringList parts = version.split(u'.');
  // "1.2.0" or "1.2.0.1.5" give the empty list.
  if (parts.size() != 4) return {};
  for (const QString& p : parts)
    if (!isDecimal(p)) return {};
  return parts;
}

// Trees of the kernel and of the system itself: no place for a user's bases.
bool isSystemTree(const QString& mountPoint) {
  // Through isUnderOrAt, each entry covers itself and everything below it.
  static const char16_t* const kSystem[] = {u"/proc", u"/sys", u"/dev", u"/boot", u"/efi", u"/snap"};
  for (const char16_t* s : kSystem)
    if (isUnderOrAt(mountPoint, QString::fromUtf16(s))) return true;
  // /run holds the system's runtime files, and removable disks under /run/media.
  return isUnderOrAt(mountPoint, QStringLiteral("/run")) && !mountPoint.startsWith(QStringLiteral("/run/media/"));
}

}  // namespace

QString withSeparator(const QString& path) {
  QString p = withoutSeparator(path);
  // The root keeps its single separator: "/" stays "/", and "/a//" gives "/a/".
  return p == u"/" ? p : p + u'/';
}

QString withoutSeparator(const QString& path) {
  // Chopping stops at one character, so "///" becomes "/" rather than empty.
  QString p = path;
  while (p.size() > 1 && p.endsWith(u'/')) p.chop(1);
  return p;
}

bool DeleteDirectoryTree(const QString& path) {
  const QString p = withoutSeparator(path);
  // An empty path or a protected folder gives false before anything is removed.
  if (p.isEmpty() || isProtectedFolder(p)) return false;
  return DelDir(reinterpret_cast<const char16_t*>(p.utf16()));
}

void SetupMessage(const QString& text, MsgIcon icon) {
  // OK is the only button and the default.
  dialogs().message(MessageRequest{text, applicationTitle(), icon, Ok, Ok, false});
}

bool ConfirmExitSetup() {
  // No is the default button, so Enter answers No.
  return dialogs().message(MessageRequest{QStringLiteral("Exit Setup ?"), applicationTitle(), MsgIcon::Question,
                                          Yes | No, No, false}) == Yes;
}

ConnectionSettings BuildConnectionString(const QString& dbPath) {
  ConnectionSettings s = catalogueSettings(dbPath);
  // Setup writes into the catalogue, so the connection must be writable.
  s.requireWritable = true;
  return s;
}

qint64 VersionToNumber(const QString& version) {
  const QStringList parts = versionParts(version);
  if (parts.isEmpty()) return -1;
  bool ok = false;
  const qint64 n = parts.join(QString()).toLongLong(&ok);
  return ok ? n : -1;
}

QString DatabaseFileName(const QString& version) {
  const QStringList parts = versionParts(version);
  if (parts.isEmpty()) return {};
  return QStringLiteral("Quarvo_DB") + parts[0] + parts[1] + QStringLiteral(".quarvo");
}

QString CheckInstallDirectory(const QString& dir) {
  const QString program = QString::fromUtf16(kProgramName);
  // dir is joined without a separator, so it must end with one: "/opt/" checks "/opt/Quarvo".
  if (!QFileInfo(dir + program).isDir())
    return QStringLiteral("Directory <%1> not found inside %2 !").arg(program, dir);
  // The program file sits inside the program folder of the same name.
  if (!QFileInfo(dir + program + u'/' + program).isFile())
    return QStringLiteral("%1 not found inside directory %2%1 !").arg(program, dir);
  return QStringLiteral("OK");
}

// Empty when the services report no desktop.
QString GetDesktopFolder() { return services().desktop ? desktop().desktopFolder() : QString(); }

bool IsValidDirectoryName(const QString& name) {
  // Any of the listed characters rejects the name at once.
  for (QChar c : name)
    if (c.unicode() < 256 && QStringView(u"\\/:*?\"<>|").contains(c)) return false;
  // The empty name passes without reaching isValidEntryName.
  if (name.isEmpty()) return true;
  return isValidEntryName(name);
}

std::optional<quint64> FreeSpace(const QString& path) {
  // A test probe, when set, answers instead of the file system.
  if (freeSpaceProbe()) return freeSpaceProbe()(path);
  struct statvfs fs {};
  if (::statvfs(QFile::encodeName(path).constData(), &fs) != 0) return std::nullopt;
  // The blocks free to unprivileged users times the fragment size; a failing statvfs gives
  // nullopt, not zero.
  return quint64(fs.f_bavail) * quint64(fs.f_frsize);
}

void setFreeSpaceProbe(std::function<std::optional<quint64>(const QString&)> probe) {
  freeSpaceProbe() = std::move(probe);
}

QString formatMegabytes(quint64 bytes) {
  // Rounded to the nearest tenth: 1572864 bytes gives (15728640 + 524288) / 1048576 = 15 tenths,
  // written "1.5".
  const qint64 tenths = qint64((bytes * 10 + 1048576 / 2) / 1048576);
  // A whole part of zero is left out: 100000 bytes gives 1 tenth, written as the decimal point
  // followed by "1".
  QString text = tenths / 10 == 0 ? QString() : QString::number(tenths / 10);
  if (tenths % 10 != 0) text += QLocale::system().decimalPoint() + QString::number(tenths % 10);
  // Fewer than 52429 bytes give 0 tenths and nothing written, so "0" is returned.
  return text.isEmpty() ? QStringLiteral("0") : text;
}

QStringList offeredDrives() {
  QStringList drives;
  for (const QString& m : mountTable().mountPoints()) {
    // cleanPath drops trailing and doubled separators, so "/mnt/x/" and "/mnt/x" are listed once.
    const QString p = QDir::cleanPath(m);
    if (!p.startsWith(u'/') || isSystemTree(p) || !QFileInfo(p).isDir() || drives.contains(p)) continue;
    // Memory, not a disk: what it holds is gone at the next start.
    const QString type = mountTable().fileSystemType(p);
    // The type is looked up by the cleaned path.
    if (type == u"tmpfs" || type == u"ramfs") continue;
    drives << p;
  }
  for (const QString& e : mountTable().extraDrives()) {
    const QString p = QDir::cleanPath(e);
    // Extra drives skip the system-tree and memory tests: any absolute, existing folder not yet
    // listed is added.
    if (p.startsWith(u'/') && QFileInfo(p).isDir() && !drives.contains(p)) drives << p;
  }
  // Sorted, so the order does not follow the mount table's.
  drives.sort();
  return drives;
}

QString driveCaption(const QString& drive) {
  static const char16_t* const kNetwork[] = {u"nfs", u"nfs4", u"cifs", u"smb3", u"smbfs", u"9p", u"afs",
                                             u"ceph", u"glusterfs", u"ncpfs", u"davfs"};
  const QString type = mountTable().fileSystemType(drive);
  // Every FUSE type counts, such as "fuse.sshfs".
  bool shown = type.startsWith(QStringLiteral("fuse"));
  for (const char16_t* n : kNetwork) shown = shown || type == QStringView(n);
  return shown ? QStringLiteral("%1 (%2)").arg(drive, type) : drive;
}

bool createFolderExclusive(const QString& path) {
  const QString p = withoutSeparator(path);
  // mkdir fails on any existing entry, including a link, so true means this call made the folder.
  return !p.isEmpty() && ::mkdir(QFile::encodeName(p).constData(), 0755) == 0;
}

bool moveFolder(const QString& from, const QString& to) {
  const QByteArray a = QFile::encodeName(withoutSeparator(from));
  const QByteArray b = QFile::encodeName(withoutSeparator(to));
  // RENAME_NOREPLACE fails when the target exists instead of replacing it; like rename, it also
  // fails across file systems.
  return ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0;
}

quint64 treeSize(const QString& folder) {
  quint64 total = 0;
  // Only files count, hidden ones included. Links are skipped, and without FollowSymlinks linked
  // folders are not entered.
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    total += quint64(it.fileInfo().size());
  }
  return total;
}

void crashPointForTests(const QString& point) {
  // The variable is read once per process; a value set later is not seen.
  static const QByteArray wanted = qgetenv("QVO_TEST_CRASH_AT");
  if (!wanted.isEmpty() && wanted == point.toUtf8()) ::raise(SIGKILL);
}

// Hyphens and an underscore keep the stamp readable inside a folder name.
QString stampForBackup() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss")); }

// Fourteen digits of fixed width, so the stamps sort in time order.
QString stampForMigration() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")); }

}  // namespace qvo::setup
