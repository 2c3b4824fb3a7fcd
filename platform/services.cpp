/*
 * Keeps the process-wide set of services and its accessors, reads the kernel's mount table and the
 * extra drives file on Linux, and opens or starts things, warning in a box when that fails. The
 * accessors dereference the installed pointers unchecked, so the services must be installed before
 * dialogs(), shell(), mountTable() or desktop() is called. ProcMountTable opens its files afresh
 * at each call, so every answer reflects the table as it is then.
 */
#include "platform/services.h"

#include "platform/dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace qvo {

namespace {

// Mount points from the kernel's table for this process.
class ProcMountTable : public MountTable {
 public:
  QStringList mountPoints() const override {
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    // When the kernel's table cannot be read, the root alone is given, so callers still see one
    // drive.
    if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("/")};
    return mountPointsFromMountInfo(f.readAll());
  }
  QString fileSystemType(const QString& mountPoint) const override {
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return mountTypeFromMountInfo(f.readAll(), mountPoint);
  }
  QStringList extraDrives() const override {
    // The file is looked for in programFolder(), so an installed folder overrides the
    // application's own.
    QFile f(QDir(programFolder()).filePath(QLatin1String(kExtraDrivesFileName)));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return extraDrivesFromText(f.readAll());
  }
  MountWatch& watch() const override {
    // A table that cannot be watched still answers: the callers also look
    // at their folders from time to time.
    static_cast<void>(watch_.watchKernelTable());
    return watch_;
  }
};

// Undoes the octal escapes ("\040" for a blank) the kernel writes in mount points.
QString unescapeMountField(const QByteArray& raw) {
  QByteArray out;
  for (qsizetype i = 0; i < raw.size(); ++i) {
    // Only a backslash with three characters after it is an escape: "\040" reads as octal 40,
    // which is 32, a blank. Anything that does not read as octal is kept as written.
    if (raw[i] == '\\' && i + 3 < raw.size()) {
      bool ok = false;
      const int code = raw.mid(i + 1, 3).toInt(&ok, 8);
      if (ok) {
        out += char(code);
        i += 3;
        continue;
      }
    }
    out += raw[i];
  }
  // The bytes are the local 8-bit encoding, as file names are.
  return QFile::decodeName(out);
}

}  // namespace

bool Shell::start(const QString& program, const QString& workingFolder) {
  return QProcess::startDetached(program, {}, workingFolder);
}

QString cannotOpenText(const QUrl& url, const QString& what) {
  // A local file is shown with the platform's separators; any other URL as its text.
  const QString target = url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString();
  return QStringLiteral("The desktop could not open %1:\n%2\nOpen it by hand.").arg(what, target);
}

bool openOrTell(const QUrl& url, const QString& what, const QString& caption) {
  if (shell().open(url)) return true;
  ShowMessage(cannotOpenText(url, what), caption.isEmpty() ? applicationTitle() : caption, MsgIcon::Warning);
  return false;
}

bool startOrTell(const QString& program, const QString& workingFolder, const QString& caption) {
  if (shell().start(program, workingFolder)) return true;
  ShowMessage(QStringLiteral("%1 could not be started:\n%2\nStart it by hand.").arg(QFileInfo(program).fileName(), program),
              caption.isEmpty() ? applicationTitle() : caption, MsgIcon::Warning);
  return false;
}

QString documentsFolder() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // The home folder is used when the documents location is empty or is not a folder.
  if (!documents.isEmpty() && QFileInfo(documents).isDir()) return QDir(documents).absolutePath();
  return QDir::homePath();
}

Services& services() {
  // Built on first use, with every pointer empty until services are installed.
  static Services s;
  return s;
}

Dialogs& dialogs() { return *services().dialogs; }
Shell& shell() { return *services().shell; }
const MountTable& mountTable() { return *services().mounts; }
Desktop& desktop() { return *services().desktop; }

QString programFolder() {
  const QString& f = services().programFolder;
  // An empty folder falls back to the application's directory.
  return f.isEmpty() ? QCoreApplication::applicationDirPath() : f;
}

QStringList mountPointsFromMountInfo(const QByteArray& text) {
  QStringList points;
  for (const QByteArray& line : text.split('\n')) {
    const QList<QByteArray> fields = line.split(' ');
    // Index 4 is the fifth field, the mount point: in "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1
    // - ext3 /dev/root rw" it is "/mnt2". Short lines, such as the empty one after the last
    // newline, are skipped.
    if (fields.size() > 4) points << unescapeMountField(fields[4]);
  }
  return points;
}

QString mountTypeFromMountInfo(const QByteArray& text, const QString& mountPoint) {
  QString type;
  for (const QByteArray& line : text.split('\n')) {
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() <= 4 || unescapeMountField(fields[4]) != mountPoint) continue;
    // Optional fields come before the separator; the type follows it.
    const qsizetype separator = fields.indexOf(QByteArray("-"), 6);
    // A later matching line overwrites the type, so the last mount wins.
    if (separator > 0 && separator + 1 < fields.size()) type = QString::fromUtf8(fields[separator + 1]);
  }
  return type;
}

QStringList extraDrivesFromText(const QByteArray& text) {
  QStringList folders;
  for (QByteArray line : text.split('\n')) {
    if (line.endsWith('\r')) line.chop(1);
    while (line.startsWith(' ') || line.startsWith('\t')) line.remove(0, 1);
    // After the leading blanks are stripped, a "#" comment line fails this test just as a relative
    // path does.
    if (!line.startsWith('/')) continue;  // blank, comment or relative
    folders << QString::fromUtf8(line);
  }
  return folders;
}

std::unique_ptr<MountTable> makeSystemMountTable() { return std::make_unique<ProcMountTable>(); }

}  // namespace qvo
