// Deleting a folder tree for good. Everything is reached through handles of
// the folders themselves (openat, unlinkat), so a folder replaced by a link
// half-way never leads the deletion elsewhere; links are removed as entries;
// a folder of another mounted file system inside the tree is left alone.
#include "fsaux/fsaux.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace {

// Which mounted file system a folder belongs to: the mount's own number when
// the system gives it (bind mounts of one file system differ there), else the
// device.
struct MountKey {
  unsigned long long mount = 0;
  dev_t device = 0;
  bool hasMount = false;
  bool operator==(const MountKey& o) const {
    if (hasMount && o.hasMount) return mount == o.mount && device == o.device;
    return device == o.device;
  }
};

bool mountKeyOf(int fd, MountKey* key) {
  struct statx sx {};
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_MNT_ID, &sx) == 0) {
    key->device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    key->hasMount = (sx.stx_mask & STATX_MNT_ID) != 0;
    key->mount = sx.stx_mnt_id;
    return true;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  key->device = st.st_dev;
  key->hasMount = false;
  return true;
}

int openFolder(int parent, const char* name) {
  int fd;
  do {
    fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Folders deeper than this are not followed (each level holds a handle).
constexpr int kMaxDepth = 512;

// Empties the folder `name` of `parent`; true when it is empty afterwards.
bool emptyFolder(int parent, const char* name, const MountKey& root, int depth) {
  if (depth > kMaxDepth) return false;
  const int fd = openFolder(parent, name);
  if (fd < 0) return false;
  MountKey key;
  if (!mountKeyOf(fd, &key) || !(key == root)) {
    // Another file system is mounted here: its content is not ours to delete.
    ::close(fd);
    return false;
  }
  const int listFd = ::dup(fd);
  DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
  if (dir == nullptr) {
    if (listFd >= 0) ::close(listFd);
    ::close(fd);
    return false;
  }
  // The names first, then the deletions: removing entries while the folder is
  // being read may make the reading skip some.
  std::vector<std::string> names;
  while (dirent* e = ::readdir(dir)) {
    const std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  ::closedir(dir);
  bool ok = true;
  for (const std::string& n : names) {
    struct stat st {};
    if (::fstatat(fd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) ok = false;
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      // Whatever can go, goes; a folder that keeps something stays.
      if (!emptyFolder(fd, n.c_str(), root, depth + 1) || ::unlinkat(fd, n.c_str(), AT_REMOVEDIR) != 0) ok = false;
    } else if (::unlinkat(fd, n.c_str(), 0) != 0 && errno != ENOENT) {
      ok = false;
    }
  }
  ::close(fd);
  return ok;
}

bool gone(int parent, const char* name) {
  struct stat st {};
  return ::fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
}

}  // namespace

extern "C" bool DelDir(const char16_t* pathText) {
  if (pathText == nullptr) return false;
  QString path = QString::fromUtf16(pathText);
  while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
  // The root of the file system, or no path at all, is never a tree to delete.
  if (path.isEmpty() || path == u"/") return false;
  const qsizetype slash = path.lastIndexOf(u'/');
  const QString parentPath = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
  const QByteArray name = QFile::encodeName(path.mid(slash + 1));
  if (name == "." || name == "..") return false;

  int parent;
  do {
    parent = ::open(QFile::encodeName(parentPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (parent < 0 && errno == EINTR);
  if (parent < 0) return errno == ENOENT;  // no parent folder: nothing is there

  bool result;
  struct stat st {};
  if (::fstatat(parent, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    result = errno == ENOENT;
  } else if (!S_ISDIR(st.st_mode)) {
    // A link (even one to a folder) or a file: the entry itself goes.
    ::unlinkat(parent, name.constData(), 0);
    result = gone(parent, name.constData());
  } else {
    MountKey root;
    const int fd = openFolder(parent, name.constData());
    const bool keyed = fd >= 0 && mountKeyOf(fd, &root);
    if (fd >= 0) ::close(fd);
    if (keyed) {
      emptyFolder(parent, name.constData(), root, 0);
      ::unlinkat(parent, name.constData(), AT_REMOVEDIR);
    }
    result = gone(parent, name.constData());
  }
  ::close(parent);
  return result;
}
