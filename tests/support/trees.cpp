/*
 * Builds test trees of files, folders, links, fifos and sockets, and uses QtTest checks that fail
 * the current test. snapshot captures a tree as a map keyed by relative path. Each value encodes
 * the kind: "D" for a folder, "L" plus the link target, "F" plus the content, "F?" plus the size
 * for a file that cannot be opened, and "S" for anything else. restoreRights gives folders their
 * rights back so that a test's tree can be removed after its permissions were taken away.
 */
#include "trees.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace qvo::test {

namespace {

QByteArray bytes(const QString& path) { return QFile::encodeName(path); }

void makeParent(const QString& path) {
  const QString parent = QFileInfo(path).path();
  if (!QDir().mkpath(parent)) QFAIL(qPrintable(QStringLiteral("cannot make ") + parent));
}

void walk(const QByteArray& root, const QByteArray& relative, Snapshot& out) {
  const QByteArray folder = relative.isEmpty() ? root : root + '/' + relative;
  DIR* dir = ::opendir(folder.constData());
  if (dir == nullptr) {
    // A missing folder adds nothing, so the snapshot of a nonexistent root is empty. Any other
    // error adds a marker key, e.g. "sub/?", or "/?" for the root itself.
    if (errno != ENOENT) out[relative + "/?"] = "unreadable";
    return;
  }
  while (const dirent* e = ::readdir(dir)) {
    const QByteArray name(e->d_name);
    if (name == "." || name == "..") continue;
    const QByteArray rel = relative.isEmpty() ? name : relative + '/' + name;
    const QByteArray path = root + '/' + rel;
    struct stat st;
    // Entries that vanish between readdir and lstat are skipped.
    if (::lstat(path.constData(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      out[rel] = "D";
      walk(root, rel, out);
    } else if (S_ISLNK(st.st_mode)) {
      char to[4096];
      // readlink does not add a terminating zero, so only n bytes are used; a failure gives an
      // empty target.
      const ssize_t n = ::readlink(path.constData(), to, sizeof to);
      out[rel] = "L" + QByteArray(to, n < 0 ? 0 : int(n));
    } else if (S_ISREG(st.st_mode)) {
      QFile f(QFile::decodeName(path));
      // O_NOFOLLOW keeps a file that was replaced by a link after lstat from being followed. The
      // descriptor is handed to QFile, which closes it.
      const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW);
      if (fd < 0) {
        out[rel] = "F?" + QByteArray::number(qint64(st.st_size));
        continue;
      }
      f.open(fd, QIODevice::ReadOnly, QFile::AutoCloseHandle);
      out[rel] = "F" + f.readAll();
    } else {
      out[rel] = "S";
    }
  }
  ::closedir(dir);
}

}  // namespace

void writeFile(const QString& path, const QByteArray& content) {
  makeParent(path);
  QFile f(path);
  QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
  QCOMPARE(f.write(content), qint64(content.size()));
}

void makeFolder(const QString& path) { QVERIFY2(QDir().mkpath(path), qPrintable(path)); }

void makeLink(const QString& linkTarget, const QString& path) {
  makeParent(path);
  QVERIFY2(::symlink(bytes(linkTarget).constData(), bytes(path).constData()) == 0, qPrintable(path));
}

void makeFifo(const QString& path) {
  makeParent(path);
  QVERIFY2(::mkfifo(bytes(path).constData(), 0644) == 0, qPrintable(path));
}

void makeSocket(const QString& path) {
  makeParent(path);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  QVERIFY(fd >= 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray name = bytes(path);
  // sun_path needs room for the terminating zero that address{} supplies, so the name must be
  // strictly shorter than the field.
  QVERIFY2(size_t(name.size()) < sizeof address.sun_path, "socket path too long");
  memcpy(address.sun_path, name.constData(), size_t(name.size()));
  // The descriptor is closed right after bind, and the socket file stays on disk as the tree
  // entry.
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  QVERIFY2(bound, qPrintable(path));
}

void makeSparseFile(const QString& path, qint64 size) {
  makeParent(path);
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // resize extends the file without writing data, which leaves a hole of the given size.
  QVERIFY(f.resize(size));
}

void setMode(const QString& path, unsigned mode) {
  QVERIFY2(::chmod(bytes(path).constData(), mode) == 0, qPrintable(path));
}

Snapshot snapshot(const QString& root) {
  Snapshot out;
  walk(bytes(root), {}, out);
  return out;
}

namespace {

void restoreFolderRights(const QByteArray& path) {
  struct stat st;
  // lstat is used so that links to folders are not followed.
  if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  ::chmod(path.constData(), 0755);
  DIR* dir = ::opendir(path.constData());
  if (dir == nullptr) return;
  // The names are collected and the directory is closed before recursing, so only one directory is
  // open at a time.
  QList<QByteArray> names;
  while (const dirent* e = ::readdir(dir))
    if (QByteArray(e->d_name) != "." && QByteArray(e->d_name) != "..") names << QByteArray(e->d_name);
  ::closedir(dir);
  for (const QByteArray& name : names) restoreFolderRights(path + '/' + name);
}

}  // namespace

void restoreRights(const QString& root) { restoreFolderRights(bytes(root)); }

}  // namespace qvo::test
