#include "platform/treewalk.h"

#include <QList>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvo {

bool linkStaysInside(const QByteArray& text, int depth) {
  if (text.isEmpty() || text.startsWith('/')) return false;
  for (const QByteArray& part : text.split('/')) {
    if (part.isEmpty() || part == ".") continue;
    if (part == "..") {
      if (--depth < 0) return false;
    } else {
      ++depth;
    }
  }
  return true;
}

namespace {

struct FolderId {
  dev_t device;
  ino_t inode;
};

class Walk {
 public:
  Walk(const std::function<bool(const TreeItem&)>& visit, std::vector<QByteArray>& unreadable)
      : visit_(visit), unreadable_(unreadable) {}

  // Lists folder (ending in '/'), depth levels below the folder the copy
  // takes whole from where it really lies: the root, or the folder a
  // followed link points to (follow). False when asked to stop.
  bool folder(const QByteArray& folder, int depth, bool belowLink, bool follow) {
    const int fd = open(folder, follow);
    if (fd < 0) {
      unreadable_.push_back(folder);
      return true;
    }
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
      ::close(fd);
      unreadable_.push_back(folder);
      return true;
    }
    if (follow) takenWhole_.push_back(folder);
    struct stat own;
    if (::fstat(fd, &own) == 0) ancestors_.push_back({own.st_dev, own.st_ino});
    else ancestors_.push_back({0, 0});
    std::vector<TreeItem> files;
    std::vector<TreeItem> folders;
    bool readable = true;
    for (;;) {
      errno = 0;
      const dirent* e = ::readdir(dir);
      if (e == nullptr) {
        readable = errno == 0;
        break;
      }
      const char* name = e->d_name;
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
      struct stat st;
      if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) readable = false;  // gone since it was read: nothing to copy
        continue;
      }
      TreeItem item;
      item.path = folder + name;
      item.identity = identityOf(st);
      item.belowLink = belowLink;
      if (S_ISDIR(st.st_mode)) {
        item.kind = TreeItemKind::Folder;
        folders.push_back(std::move(item));
        continue;
      }
      if (S_ISREG(st.st_mode)) {
        item.kind = TreeItemKind::File;
        item.size = st.st_size;
      } else if (S_ISLNK(st.st_mode)) {
        takeLink(fd, folder, name, depth, st, item);
        if (item.kind == TreeItemKind::Folder) {
          folders.push_back(std::move(item));
          continue;
        }
      } else {
        item.kind = TreeItemKind::Special;
      }
      files.push_back(std::move(item));
    }
    ::closedir(dir);
    if (!readable) unreadable_.push_back(folder);
    bool go = true;
    for (const TreeItem& item : files)
      if (!(go = visit_(item))) break;
    for (qsizetype i = 0; go && i < qsizetype(folders.size()); ++i) {
      const TreeItem& item = folders[size_t(i)];
      if (!(go = visit_(item))) break;
      const bool followed = item.link == LinkTaken::Followed;
      // What a followed link points to is copied whole in its place: the
      // links below it are judged from there, not from the link's depth.
      go = this->folder(item.path + '/', followed ? 0 : depth + 1, item.belowLink || followed, followed);
    }
    ancestors_.pop_back();
    if (follow) takenWhole_.pop_back();
    return go;
  }

 private:
  // A folder listed as a folder is never entered through a link that took
  // its place since.
  static int open(const QByteArray& folder, bool follow) {
    QByteArray bare = folder;
    while (bare.size() > 1 && bare.endsWith('/')) bare.chop(1);
    int fd;
    do {
      fd = ::open(bare.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
    } while (fd < 0 && errno == EINTR);
    return fd;
  }

  // The path a link's text names, read from the folder holding it as the
  // copy reads it: each ".." takes off the name before it, links among the
  // names not followed. The text stays inside the folder taken whole.
  QByteArray copiedTarget(const QByteArray& folder, const QByteArray& text) const {
    const QByteArray& whole = takenWhole_.back();
    QList<QByteArray> parts;
    for (const QByteArray& part : folder.mid(whole.size()).split('/'))
      if (!part.isEmpty()) parts.push_back(part);
    for (const QByteArray& part : text.split('/')) {
      if (part.isEmpty() || part == ".") continue;
      if (part != "..") parts.push_back(part);
      else if (!parts.isEmpty()) parts.pop_back();
    }
    return whole + parts.join('/');
  }

  void takeLink(int dirFd, const QByteArray& folder, const char* name, int depth, const struct stat& st,
                TreeItem& item) {
    item.kind = TreeItemKind::Link;
    item.size = st.st_size;
    QByteArray text(PATH_MAX, Qt::Uninitialized);
    const ssize_t n = ::readlinkat(dirFd, name, text.data(), size_t(text.size()));
    text.truncate(n < 0 ? 0 : n);
    struct stat to;
    const bool resolves = ::fstatat(dirFd, name, &to, 0) == 0;
    if (!resolves) {
      item.link = LinkTaken::Dangling;
      return;
    }
    // Kept as a link only when its copy leads to the copy of what it leads
    // to: its text stays inside what is taken whole, and read that way it
    // reaches the very entry the system reaches (not so when a ".." follows
    // a link among its names).
    if (n > 0 && linkStaysInside(text, depth)) {
      struct stat named;
      const QByteArray path = copiedTarget(folder, text);
      if (::stat(path.constData(), &named) == 0 && named.st_dev == to.st_dev && named.st_ino == to.st_ino) return;
    }
    if (S_ISREG(to.st_mode)) {
      item.kind = TreeItemKind::File;
      item.link = LinkTaken::Followed;
      item.size = to.st_size;
    } else if (S_ISDIR(to.st_mode)) {
      for (const FolderId& a : ancestors_) {
        if (a.device == to.st_dev && a.inode == to.st_ino) {
          item.kind = TreeItemKind::Special;
          item.link = LinkTaken::Loops;
          return;
        }
      }
      item.kind = TreeItemKind::Folder;
      item.link = LinkTaken::Followed;
      item.size = 0;
    } else {
      item.kind = TreeItemKind::Special;
      item.link = LinkTaken::Followed;
    }
  }

  const std::function<bool(const TreeItem&)>& visit_;
  std::vector<QByteArray>& unreadable_;
  std::vector<FolderId> ancestors_;
  // The root, and the folders followed links point to, as listed, from the
  // nearest out: the copy holds each whole, and a link's ".." leaves it.
  std::vector<QByteArray> takenWhole_;
};

}  // namespace

bool walkTree(const QByteArray& root, const std::function<bool(const TreeItem&)>& visit,
              std::vector<QByteArray>& unreadable) {
  const QByteArray folder = root.endsWith('/') ? root : root + '/';
  QByteArray bare = folder;
  while (bare.size() > 1 && bare.endsWith('/')) bare.chop(1);
  struct stat st;
  const bool rootIsLink = ::lstat(bare.constData(), &st) == 0 && S_ISLNK(st.st_mode);
  Walk walk(visit, unreadable);
  return walk.folder(folder, 0, rootIsLink, true);
}

void countCopyTree(const QByteArray& root, CopyCount& count) {
  QByteArray bare = root;
  while (bare.size() > 1 && bare.endsWith('/')) bare.chop(1);
  struct stat st;
  if (::stat(bare.constData(), &st) != 0 && errno == ENOENT) return;
  (void)walkTree(
      root,
      [&count](const TreeItem& item) {
        switch (item.kind) {
          case TreeItemKind::Folder: ++count.folders; break;
          case TreeItemKind::File:
          case TreeItemKind::Link:
            ++count.files;
            count.bytes += item.size;
            break;
          case TreeItemKind::Special:
            (item.link == LinkTaken::Loops ? count.loops : count.skipped).push_back(item.path);
            break;
        }
        return true;
      },
      count.unreadable);
}

}  // namespace qvo
