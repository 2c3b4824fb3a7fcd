/*
 * Builds the surroundings the wiki library meets in a test: a fresh shipped catalogue beside the
 * test program, common and archive bases in a temporary folder written into the config row, and a
 * viewer script under Programs/WikidPad. The constructor creates the bases before it writes the
 * catalogue, then updates the config row, which needs both. The destructor removes what lies
 * outside the temporary folder. Viewer scripts write files in their own folder, which viewerStarts
 * reads back. Free helpers run code as an unprivileged user and turn files and trees into values
 * tests can compare.
 */
#include "wikihost.h"

#include "catalogue.h"
#include "store/connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <grp.h>
#include <pwd.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace qvo::test {

namespace {

// The uid of the nobody account, or a fixed fallback id when there is no such account;
// unprivilegedGid does the same with its group.
uid_t unprivilegedUid() {
  const passwd* nobody = getpwnam("nobody");
  return nobody ? nobody->pw_uid : 65534;
}

gid_t unprivilegedGid() {
  const passwd* nobody = getpwnam("nobody");
  return nobody ? nobody->pw_gid : 65534;
}

}  // namespace

WikiHost::WikiHost() {
  // Without a temporary folder there is nowhere to put the bases, so construction stops with an
  // exception.
  if (!bases_.isValid()) throw std::runtime_error("no temporary folder");
  // Reachable by the unprivileged user some tests run as.
  QFile::setPermissions(bases_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                           QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
  QDir(bases_.path()).mkpath(QStringLiteral("common"));
  QDir(bases_.path()).mkpath(QStringLiteral("archive"));
  commonBase_ = bases_.filePath(QStringLiteral("common")) + u'/';
  archiveBase_ = bases_.filePath(QStringLiteral("archive")) + u'/';
  // Removed first, so a catalogue left beside the program by an earlier host gives way to a fresh
  // copy.
  QFile::remove(catalogue());
  writeFile(catalogue(), shippedCatalogueBytes());
  QFile::setPermissions(catalogue(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
  // Single quotes in the paths are doubled so they stay inside the SQL literals: /tmp/it's/common/
  // becomes /tmp/it''s/common/.
  execute(QStringLiteral("update config set base_path='%1', archive_path='%2' where N=1")
              .arg(QString(commonBase_).replace(u'\'', QStringLiteral("''")), QString(archiveBase_).replace(u'\'', QStringLiteral("''"))));
  useRecordingViewer();
}

// The bases vanish with the temporary folder; the Programs folder and the catalogue sit beside the
// test program and must be removed here.
WikiHost::~WikiHost() {
  QDir(programFolder() + QStringLiteral("/Programs")).removeRecursively();
  QFile::remove(catalogue());
}

QString WikiHost::programFolder() const { return QCoreApplication::applicationDirPath(); }
QString WikiHost::catalogue() const { return programFolder() + QStringLiteral("/Quarvo_DB12.quarvo"); }
QString WikiHost::viewerPath() const { return programFolder() + QStringLiteral("/Programs/WikidPad/WikidPad"); }

void WikiHost::execute(const QString& sql) const {
  Connection c;
  c.open(ConnectionSettings{catalogue(), {}});
  c.execute(sql);
}

void WikiHost::setBasePath(const QString& path) const {
  execute(QStringLiteral("update config set base_path='%1' where N=1").arg(QString(path).replace(u'\'', QStringLiteral("''"))));
}

// Splits the log at each end mark into one argument list per start. An empty line is dropped only
// while the current start has no argument yet, which drops the empty piece after the final
// newline: a, empty, b, --end--, newline gives one start [a, "", b].
QList<QStringList> WikiHost::viewerStarts() const {
  QList<QStringList> starts;
  QStringList current;
  const QByteArray log = fileBytes(QFileInfo(viewerPath()).absolutePath() + QStringLiteral("/starts.log"));
  if (log == "<missing>") return starts;
  for (const QByteArray& line : log.split('\n')) {
    if (line == "--end--") {
      starts << current;
      current.clear();
    } else if (!line.isEmpty() || !current.isEmpty()) {
      current << QString::fromUtf8(line);
    }
  }
  return starts;
}

// Wiping the viewer folder first also clears starts.log and any started, release or ended file.
void WikiHost::writeViewer(const QByteArray& script) {
  removeViewer();
  QDir().mkpath(QFileInfo(viewerPath()).absolutePath());
  writeFile(viewerPath(), script);
  QFile::setPermissions(viewerPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

void WikiHost::useRecordingViewer() {
  // One argument per line, then an end mark, appended in one write.
  writeViewer(
      "#!/bin/sh\n"
      "dir=$(dirname \"$0\")\n"
      "out=''\n"
      "nl='\n'\n"
      "for a in \"$@\"; do out=\"$out$a$nl\"; done\n"
      "printf '%s--end--\\n' \"$out\" >> \"$dir/starts.log\"\n");
}

void WikiHost::useBlockingViewer() {
  writeViewer(
      "#!/bin/sh\n"
      "dir=$(dirname \"$0\")\n"
      ": > \"$dir/started\"\n"
      "while [ ! -e \"$dir/release\" ]; do sleep 0.05; done\n"
      ": > \"$dir/ended\"\n");
}

void WikiHost::useRealViewer(const QString& realViewer) {
  removeViewer();
  QDir().mkpath(QFileInfo(viewerPath()).absolutePath());
  QFile::link(realViewer, viewerPath());
}

void WikiHost::removeViewer() { QDir(QFileInfo(viewerPath()).absolutePath()).removeRecursively(); }

// The result travels back over a pipe, since the child's memory is its own. Groups and gid are set
// before the uid because after setuid they could no longer change; if a step fails, fn never runs
// and -1 is sent. _exit skips inherited exit handlers. A short read, as when the child dies before
// writing, yields -1.
int runUnprivileged(const std::function<int()>& fn) {
  int result[2];
  if (::pipe(result) != 0) return -1;
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    ::close(result[0]);
    int value = -1;
    if (::geteuid() != 0 || (::setgroups(0, nullptr) == 0 && ::setgid(unprivilegedGid()) == 0 && ::setuid(unprivilegedUid()) == 0))
      value = fn();
    [[maybe_unused]] const ssize_t n = ::write(result[1], &value, sizeof value);
    ::_exit(0);
  }
  ::close(result[1]);
  int value = -1;
  if (::read(result[0], &value, sizeof value) != sizeof value) value = -1;
  ::close(result[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return value;
}

// Only root can give files away, so others leave the tree as it is; lchown changes links
// themselves, not their targets.
void giveToUnprivileged(const QString& path) {
  if (::geteuid() != 0) return;
  [[maybe_unused]] int rc = ::lchown(QFile::encodeName(path).constData(), unprivilegedUid(), unprivilegedGid());
  QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) rc = ::lchown(QFile::encodeName(it.next()).constData(), unprivilegedUid(), unprivilegedGid());
}

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Links are tested before folders, so a link to a folder shows as a link with its target; sorting
// makes the picture independent of iteration order.
QStringList treePicture(const QString& folder) {
  QStringList picture;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QFileInfo info(path);
    const QString relative = QDir(folder).relativeFilePath(path);
    if (info.isSymLink())
      picture << relative + QStringLiteral(" -> ") + info.symLinkTarget();
    else if (info.isDir())
      picture << relative + u'/';
    else
      picture << relative + QStringLiteral(": ") + QString::fromLatin1(fileBytes(path).toHex());
  }
  picture.sort();
  return picture;
}

}  // namespace qvo::test
