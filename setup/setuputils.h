// The setup program's small shared operations: folder trees, the exit
// question, the catalogue's connection settings, versions and the file names
// they give, checking an existing installation, folder names, free space and
// the drives offered to the user.
#pragma once

#include "platform/dialogs.h"
#include "store/connection.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace qvo::setup {

// Deletes a folder with everything in it, for good and without a question; a
// trailing separator makes no difference. Links inside are removed, never
// followed. The root folder, a mount point, a drive and the home folder are
// never deleted (false). True when the folder is gone.
bool DeleteDirectoryTree(const QString& path);

// A message box of the setup: the text, the application title as caption,
// the icon, and OK.
void SetupMessage(const QString& text, MsgIcon icon = MsgIcon::Warning);

// "Exit Setup ?" (Yes/No, No the default). True when the user chose Yes and
// the program is to end.
[[nodiscard]] bool ConfirmExitSetup();

// The organizer's connection settings with the data source given as a full path.
ConnectionSettings BuildConnectionString(const QString& dbPath);

// "1.1.0.4" gives 1104: the four parts written one after the other; -1 when
// the text has not four parts of decimal digits or the number is too large.
qint64 VersionToNumber(const QString& version);
// "1.2.0.1" gives "Quarvo_DB12.quarvo"; empty for a text that is not a version
// of four parts of decimal digits.
QString DatabaseFileName(const QString& version);

// "OK" when the folder (ending with a separator) holds the program folder
// with its program file, else the message to show.
QString CheckInstallDirectory(const QString& dir);

// The user's desktop folder; empty when the desktop gives none.
QString GetDesktopFolder();

// True when the name can be given to a new folder inside another: none of
// \ / : * ? " < > |, not "." nor "..", no NUL, at most 255 bytes. The empty
// name passes: the pages test emptiness themselves.
[[nodiscard]] bool IsValidDirectoryName(const QString& name);

// The bytes the user may still write on the file system holding the path.
std::optional<quint64> FreeSpace(const QString& path);
// Tests stand in for the file system's answer; an empty function restores it.
void setFreeSpaceProbe(std::function<std::optional<quint64>(const QString&)> probe);

// Bytes as megabytes of 1048576 bytes with at most one decimal, as "#.#"
// writes them: 41943040 gives "40", 47710208 gives "45.5".
QString formatMegabytes(quint64 bytes);

// The drives the partitions page offers, as mount points without a trailing
// separator ("/" for the root): the mounted file systems that can hold
// folders (not the kernel's and the system's own, nor those in memory, tmpfs
// and ramfs) and the extra drives.
QStringList offeredDrives();
// A drive as the partitions page shows it: a network or FUSE file system
// with its type after it ("/mnt/nas (nfs4)"), any other as it is.
QString driveCaption(const QString& drive);

// Creates one new folder, failing when anything of that name exists: a
// folder made this way is the run's own, and only such folders are removed
// when the run is undone.
[[nodiscard]] bool createFolderExclusive(const QString& path);
// Moves a folder to a name that must not exist yet.
[[nodiscard]] bool moveFolder(const QString& from, const QString& to);
// The size of every file below the folder.
quint64 treeSize(const QString& folder);

// The local time in the setup's stamp formats.
QString stampForBackup();     // yyyy-mm-dd_hh-nn-ss
QString stampForMigration();  // yyyymmddhhnnss

// Ends the process at once with SIGKILL, as a power cut would, when the
// environment variable QVO_TEST_CRASH_AT names this point: the tests of an
// interrupted migration stop it there. Does nothing when the variable is unset.
void crashPointForTests(const QString& point);

// A path with exactly one trailing separator.
QString withSeparator(const QString& path);
// A path without its trailing separators ("/" stays "/").
QString withoutSeparator(const QString& path);

}  // namespace qvo::setup
