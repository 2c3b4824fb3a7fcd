#include "wikibind/wikilock.h"

#include <QByteArrayList>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <cerrno>
#include <csignal>
#include <limits>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace qvo::wiki {

namespace {

// Whether a process of this number runs. A process that ended but was not yet
// collected by its parent (a zombie) no longer holds anything.
bool processRuns(qint64 pid) {
  if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return false;
  if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) return false;
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return true;  // cannot tell: it may run
  const QByteArray line = stat.readAll();
  // The state follows the program name, which is in parentheses and may hold
  // blanks and parentheses itself.
  const qsizetype close = line.lastIndexOf(')');
  if (close < 0 || close + 2 >= line.size()) return true;
  const char state = line[close + 2];
  return state != 'Z' && state != 'X';
}

// The program file name of a running process; empty when it cannot be read.
QString programNameOf(qint64 pid) {
  QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
  // A program file replaced while it runs is shown with this mark.
  if (exe.endsWith(QLatin1String(" (deleted)"))) exe.chop(10);
  return exe.isEmpty() ? QString() : QFileInfo(exe).fileName();
}

}  // namespace

bool lockIsHeld(const QString& lockFile) {
  struct stat st {};
  if (::lstat(QFile::encodeName(lockFile).constData(), &st) != 0) return errno != ENOENT;
  QFile f(lockFile);
  if (!f.open(QIODevice::ReadOnly)) return true;
  const QByteArrayList lines = f.read(4096).split('\n');
  if (lines.size() < 3) return true;
  bool ok = false;
  const qint64 pid = lines[0].trimmed().toLongLong(&ok);
  if (!ok || pid <= 0) return true;
  const QString program = QString::fromUtf8(lines[1]);
  const QString host = QString::fromUtf8(lines[2]);
  if (host != QSysInfo::machineHostName()) return true;
  if (lines.size() > 3 && !lines[3].isEmpty() && lines[3] != QSysInfo::machineUniqueId()) return true;
  if (lines.size() > 4 && !lines[4].isEmpty() && lines[4] != QSysInfo::bootUniqueId()) return false;
  if (!processRuns(pid)) return false;
  // The number was given again to another program after the holder ended.
  const QString running = programNameOf(pid);
  if (!running.isEmpty() && !program.isEmpty() && running != program) return false;
  return true;
}

}  // namespace qvo::wiki
