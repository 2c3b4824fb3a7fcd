#include "setup/desktoplauncher.h"

#include "platform/pathsafety.h"
#include "setup/setuputils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvo::setup {

namespace {

// A value of type string: backslash, line breaks and tabs written as escapes,
// a leading blank as \s.
QString escapeString(const QString& value) {
  QString out;
  for (qsizetype i = 0; i < value.size(); ++i) {
    const QChar c = value[i];
    if (c == u'\\') out += QLatin1String("\\\\");
    else if (c == u'\n') out += QLatin1String("\\n");
    else if (c == u'\r') out += QLatin1String("\\r");
    else if (c == u'\t') out += QLatin1String("\\t");
    else if (c == u' ' && i == 0) out += QLatin1String("\\s");
    else out += c;
  }
  return out;
}

// One argument of Exec, quoted: inside the quotes ", `, $ and \ take a
// backslash, and % is doubled (it starts a field code). The string escapes
// apply on top, so a backslash of the path ends up as four.
QString quotedExecArgument(const QString& argument) {
  QString quoted = QStringLiteral("\"");
  for (QChar c : argument) {
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
    if (c == u'%') quoted += u'%';
    quoted += c;
  }
  quoted += u'"';
  return escapeString(quoted);
}

bool writeAll(int fd, const QByteArray& data) {
  qsizetype done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.constData() + done, std::size_t(data.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

// Writes the file under a temporary name beside it and renames it into
// place, so the desktop never shows half a launcher.
bool saveLauncher(const QString& path, const QByteArray& text) {
  QByteArray temp = QFile::encodeName(QFileInfo(path).absolutePath() + QStringLiteral("/.quarvo-launcher-XXXXXX"));
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, 0755) == 0 && writeAll(fd, text) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temp.constData(), QFile::encodeName(path).constData()) == 0;
  if (!ok) ::unlink(temp.constData());
  return ok;
}

}  // namespace

QByteArray desktopEntryText(const QString& target, const QString& name) {
  const QString folder = QFileInfo(target).absolutePath();
  QString text = QStringLiteral("[Desktop Entry]\n"
                                "Version=1.0\n"
                                "Type=Application\n");
  text += QStringLiteral("Name=") + escapeString(name) + u'\n';
  text += QStringLiteral("Comment=\n");
  text += QStringLiteral("Exec=") + quotedExecArgument(target) + u'\n';
  text += QStringLiteral("Path=") + escapeString(folder) + u'\n';
  text += QStringLiteral("Terminal=false\n");
  return text.toUtf8();
}

bool CreateDesktopShortcut(const QString& target, const QString& name, bool create) {
  const QString desktop = GetDesktopFolder();
  const QString fileName = name + QStringLiteral(".desktop");
  if (desktop.isEmpty() || !isValidEntryName(fileName)) return false;
  const QString linkPath = withSeparator(desktop) + fileName;
  struct stat st {};
  const bool exists = ::lstat(QFile::encodeName(linkPath).constData(), &st) == 0;
  if (!exists && !create) return false;
  return saveLauncher(linkPath, desktopEntryText(target, name));
}

QString applicationsFolder() { return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation); }

QStringList InstallLaunchers(const QString& target, const QString& name, bool onDesktop) {
  QStringList told;
  const QString fileName = name + QStringLiteral(".desktop");
  const QString applications = applicationsFolder();
  const bool inMenu = !applications.isEmpty() && isValidEntryName(fileName) && QDir().mkpath(applications) &&
                      saveLauncher(withSeparator(applications) + fileName, desktopEntryText(target, name));
  if (!inMenu) told << QStringLiteral("The Quarvo launcher could not be saved in %1 !").arg(applications);
  // Whoever learns that the launcher is not on the desktop also learns where
  // it is.
  const QString inMenuToo = inMenu ? QStringLiteral("\r\nThe Quarvo launcher is in your applications menu.") : QString();
  const QString desktop = GetDesktopFolder();
  if (onDesktop && (desktop.isEmpty() || !QFileInfo(desktop).isDir())) {
    told << (desktop.isEmpty()
                 ? QStringLiteral("Your desktop folder is not known : the Quarvo launcher is not on your desktop.")
                 : QStringLiteral("Your desktop folder %1 does not exist : the Quarvo launcher is not on your desktop.")
                       .arg(desktop)) +
                inMenuToo;
    return told;
  }
  const QString link = withSeparator(desktop) + fileName;
  const bool existed = QFileInfo(link).exists() || QFileInfo(link).isSymLink();
  if ((onDesktop || existed) && !CreateDesktopShortcut(target, name, onDesktop))
    told << QStringLiteral("The Quarvo launcher could not be saved in %1 !").arg(desktop) + inMenuToo;
  return told;
}

}  // namespace qvo::setup
