// The operating-system services the program uses, each behind a small interface
// so that tests can put their own in place.
#pragma once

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
};

// The table of mounted file systems: the mount points, as absolute paths.
class MountTable {
 public:
  virtual ~MountTable() = default;
  virtual QStringList mountPoints() const = 0;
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

// Real implementations that need no widgets.
std::unique_ptr<MountTable> makeSystemMountTable();
// The mount points of a /proc/<pid>/mountinfo text: field 5 of each line, with
// the octal escapes the kernel writes for blanks and the like undone.
QStringList mountPointsFromMountInfo(const QByteArray& text);

}  // namespace qvo
