// The operating-system services the program uses, each behind a small interface
// so that tests can put their own in place.
#pragma once

#include "platform/mountwatch.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

namespace qvo {

class Dialogs;

// The shell's "open" verb: a file, a folder or a URL in the desktop's default program.
class Shell {
 public:
  virtual ~Shell() = default;
  virtual bool open(const QUrl& url) = 0;
  // Starts a program, without arguments, in the given folder and apart from
  // this one (the shell's "open" of a program file).
  virtual bool start(const QString& program, const QString& workingFolder);
};

// The table of drives: the mount points of the mounted file systems, as
// absolute paths, and the extra folders the user names as drives of their own.
class MountTable {
 public:
  virtual ~MountTable() = default;
  virtual QStringList mountPoints() const = 0;
  // Folders that count as drives although nothing is mounted there (a second
  // disk reached through a folder, a sample archive), as absolute paths.
  virtual QStringList extraDrives() const { return {}; }
  // The type of the file system mounted there ("ext4", "tmpfs", "nfs4",
  // "fuse.sshfs"); empty when not known.
  virtual QString fileSystemType(const QString& mountPoint) const {
    Q_UNUSED(mountPoint);
    return {};
  }
  // Emits changed() when the table may have changed. The system's table
  // watches the kernel's from the first call on (call it on the thread of
  // the windows); a test's table is told by the test.
  virtual MountWatch& watch() const { return watch_; }

 protected:
  mutable MountWatch watch_;
};

// The desktop the program runs on.
class Desktop {
 public:
  virtual ~Desktop() = default;
  // The user's desktop folder; empty when there is none.
  virtual QString desktopFolder() const = 0;
  // Whether the desktop shows tray icons.
  virtual bool trayAvailable() const = 0;
};

struct Services {
  std::unique_ptr<Dialogs> dialogs;
  std::unique_ptr<Shell> shell;
  std::unique_ptr<MountTable> mounts;
  std::unique_ptr<Desktop> desktop;
  // The folder of the program file; start-up makes it the current directory.
  QString programFolder;
};

// The services in force. Production installs the real ones at program entry.
Services& services();
Dialogs& dialogs();
Shell& shell();
const MountTable& mountTable();
Desktop& desktop();
QString programFolder();

// Opens a file, a folder or an address with the desktop's program for it.
// When the desktop has none (or refuses), says so in a warning box naming what
// could not be opened (what: "the folder", "the file", "the address", "the
// user manual") and its path or address, so that the user can open it by
// hand. The box's caption is the application title unless one is given.
// False when it could not be opened.
bool openOrTell(const QUrl& url, const QString& what, const QString& caption = QString());
// Starts a program as Shell::start does; when it cannot be started, says so
// in a warning box naming the program file. False when it was not started.
bool startOrTell(const QString& program, const QString& workingFolder, const QString& caption = QString());
// The text of the box above: "The desktop could not open <what>:\n<path or
// address>\nOpen it by hand."
QString cannotOpenText(const QUrl& url, const QString& what);

// Where a file the user exports is proposed: the user's documents folder when
// it exists, else the home folder; absolute, without a trailing "/".
QString documentsFolder();

// The file beside the program naming the extra drives.
inline constexpr char kExtraDrivesFileName[] = "Quarvo.drives";

// Real implementations that need no widgets. The system's table reads the
// kernel's mount table and the extra drives file in the program folder, afresh
// at each call.
std::unique_ptr<MountTable> makeSystemMountTable();
// The folders of an extra drives file (UTF-8): one absolute folder per line,
// blanks before it ignored, the rest kept as written (trailing blanks are part
// of the name) but for a CR LF line end; blank lines, comments ("#") and
// relative paths are skipped.
QStringList extraDrivesFromText(const QByteArray& text);
// The mount points of a /proc/<pid>/mountinfo text: field 5 of each line, with
// the octal escapes the kernel writes for blanks and the like undone.
QStringList mountPointsFromMountInfo(const QByteArray& text);
// The file system type mounted at the mount point in such a text (the field
// after the "-" separator), the last mount there winning; empty when none.
QString mountTypeFromMountInfo(const QByteArray& text, const QString& mountPoint);

}  // namespace qvo
