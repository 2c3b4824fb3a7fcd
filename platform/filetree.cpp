#include "platform/filetree.h"

#include <algorithm>
#include <QList>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <memory>
#include <mutex>
#include <thread>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace qvo {

namespace {

int openRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool isDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// The kind of an entry from its mode; false for special files.
bool kindOfMode(mode_t mode, EntryKind& kind) {
  if (S_ISREG(mode)) kind = EntryKind::File;
  else if (S_ISLNK(mode)) kind = EntryKind::Link;
  else if (S_ISDIR(mode)) kind = EntryKind::Folder;
  else return false;
  return true;
}

QByteArray withSlash(const QByteArray& folder) {
  return folder.endsWith('/') ? folder : folder + '/';
}

}  // namespace

bool listFolder(const QByteArray& folder, std::vector<FolderEntry>& entries, FollowRoot follow, EntrySizes sizes) {
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow == FollowRoot::No ? O_NOFOLLOW : 0);
  const int fd = openRetrying(folder.constData(), flags);
  if (fd < 0) return false;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return false;
  }
  bool ok = true;
  for (;;) {
    errno = 0;
    const dirent* e = ::readdir(dir);
    if (e == nullptr) {
      ok = errno == 0;
      break;
    }
    if (isDotOrDotDot(e->d_name)) continue;
    FolderEntry entry{QByteArray(e->d_name), EntryKind::File, 0};
    bool known = true;
    switch (e->d_type) {
      case DT_REG: entry.kind = EntryKind::File; break;
      case DT_LNK: entry.kind = EntryKind::Link; break;
      case DT_DIR: entry.kind = EntryKind::Folder; break;
      case DT_UNKNOWN: known = false; break;
      default: continue;  // FIFOs, sockets, devices
    }
    if (!known || (sizes == EntrySizes::Read && entry.kind != EntryKind::Folder)) {
      struct stat st;
      if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) continue;  // gone since it was read
        ok = false;
        continue;
      }
      if (!kindOfMode(st.st_mode, entry.kind)) continue;
      if (entry.kind != EntryKind::Folder) entry.size = st.st_size;
    }
    entries.push_back(std::move(entry));
  }
  ::closedir(dir);
  return ok;
}

bool isFolder(const QByteArray& path) {
  struct stat st;
  return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

bool countFolder(const QByteArray& folder, FollowRoot follow, TreeCount& count, const CountControl* control) {
  if (control != nullptr && control->cancel != nullptr && control->cancel->load()) return false;
  std::vector<FolderEntry> entries;
  if (!listFolder(folder, entries, follow, EntrySizes::Read)) count.unreadable.push_back(folder);
  std::vector<QByteArray> subFolders;
  for (const FolderEntry& e : entries) {
    if (e.kind == EntryKind::Folder) {
      subFolders.push_back(folder + e.name + '/');
    } else {
      ++count.files;
      count.bytes += e.size;
    }
  }
  entries.clear();
  entries.shrink_to_fit();
  if (control != nullptr && control->progress) control->progress(count);
  for (const QByteArray& sub : subFolders) {
    ++count.folders;
    if (!countFolder(sub, FollowRoot::No, count, control)) return false;
  }
  return true;
}

}  // namespace

void countTree(const QByteArray& root, TreeCount& count) {
  struct stat st;
  if (::stat(root.constData(), &st) != 0 && errno == ENOENT) return;
  (void)countFolder(withSlash(root), FollowRoot::Yes, count, nullptr);
}

bool countTree(const QByteArray& root, TreeCount& count, const CountControl& control) {
  struct stat st;
  if (::stat(root.constData(), &st) != 0 && errno == ENOENT) return true;
  return countFolder(withSlash(root), FollowRoot::Yes, count, &control);
}

bool makeFolderPath(const QByteArray& path) {
  if (path.isEmpty()) return false;
  if (isFolder(path)) return true;
  for (qsizetype at = 1; at <= path.size(); ++at) {
    if (at < path.size() && path.at(at) != '/') continue;
    if (path.at(at - 1) == '/') continue;  // doubled separators
    const QByteArray part = path.left(at);
    if (::mkdir(part.constData(), 0755) != 0 && !isFolder(part)) return false;
  }
  return isFolder(path);
}

bool makeFolderBelow(const QByteArray& base, const QByteArray& path) {
  QByteArray root = base;
  while (root.size() > 1 && root.endsWith('/')) root.chop(1);
  if (root.isEmpty()) return false;
  QByteArray rest;
  if (path == root || path == root + '/') {
    rest.clear();
  } else if (path.startsWith(root == "/" ? root : root + '/')) {
    rest = path.mid(root == "/" ? 1 : root.size() + 1);
  } else {
    return false;
  }
  int fd = openRetrying(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  for (const QByteArray& part : rest.split('/')) {
    if (part.isEmpty()) continue;
    if (part == "." || part == "..") {
      ::close(fd);
      return false;
    }
    if (::mkdirat(fd, part.constData(), 0755) != 0 && errno != EEXIST) {
      ::close(fd);
      return false;
    }
    int next;
    do {
      next = ::openat(fd, part.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (next < 0 && errno == EINTR);
    ::close(fd);
    if (next < 0) return false;  // a link or a file of that name
    fd = next;
  }
  ::close(fd);
  return true;
}

bool makeFolder(const QByteArray& path) { return makeFolderAt(AT_FDCWD, path); }

bool makeFolderAt(int dir, const QByteArray& path) {
  if (::mkdirat(dir, path.constData(), 0755) == 0) return true;
  if (errno != EEXIST) return false;
  struct stat st;
  return ::fstatat(dir, path.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

namespace {

constexpr size_t kChunk = size_t(1) << 30;

// Plain reads and writes, for what the kernel cannot copy itself: exactly
// length bytes from offset to the same offset of out.
bool copyBuffered(int in, int out, qint64 offset, qint64 length, int& error) {
  char buffer[128 * 1024];
  while (length > 0) {
    const ssize_t n = ::pread(in, buffer, size_t(std::min<qint64>(length, qint64(sizeof buffer))), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    if (n == 0) {
      error = EIO;  // the file is shorter than it was when opened
      return false;
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::pwrite(out, buffer + done, size_t(n - done), offset + done);
      if (w < 0) {
        if (errno == EINTR) continue;
        error = errno;
        return false;
      }
      done += w;
    }
    offset += n;
    length -= n;
  }
  return true;
}

// Copies exactly length bytes at offset from in to the same offset of out:
// in the kernel where it can, through a buffer where it cannot. A source
// that ends before (a short copy, or a file cut while it is copied) fails.
bool copyRange(int in, int out, qint64 offset, qint64 length, int& error) {
  bool range = true;
  while (length > 0) {
    if (!range) return copyBuffered(in, out, offset, length, error);
    loff_t inOffset = offset;
    loff_t outOffset = offset;
    const ssize_t n = ::copy_file_range(in, &inOffset, out, &outOffset, size_t(std::min<qint64>(length, qint64(kChunk))), 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF) {
        range = false;
        continue;
      }
      error = errno;
      return false;
    }
    if (n == 0) {
      // Some file systems (FUSE ones, those of the kernel's own files) say
      // nothing is there where a file of that size has bytes, as cp knows:
      // plain reads take it from here, and they do tell a file that really
      // ended before its size.
      range = false;
      continue;
    }
    offset += n;
    length -= n;
  }
  return true;
}

// A file's bytes copied and given to a feed. A small file is read into a
// buffer, given to the feed and written from it: read once. A large file is
// copied by the kernel a part at a time while a thread of its own gives the
// feed each part copied, read again from the page cache where the copy has
// just put it (a few parts behind, so that it is still there): the disk is
// read once, and the checksum of one part is taken while the next is copied,
// which costs far less time than passing every byte through the program's
// own buffers. A file cut or changed while it is copied shows in the copy's
// own read-back as a copy that differs from its checksum.
class FeedingCopy {
 public:
  FeedingCopy(ByteFeed& feed, int in, qint64 size) : feed_(feed), in_(in), threaded_(size >= kThreadedFrom) {
    if (threaded_) helper_ = std::thread([this] { Feed(); });
  }
  ~FeedingCopy() { (void)finish(); }

  // Copies exactly length bytes at offset to the same offset of out; a
  // source that ends before fails.
  bool copy(int out, qint64 offset, qint64 length, int& error) {
    return threaded_ ? copyThreaded(out, offset, length, error) : copyInline(out, offset, length, error);
  }

  // A hole: length zero bytes for the feed, nothing read or written.
  void zeros(qint64 length) {
    if (length <= 0) return;
    if (threaded_) return push({-1, length});
    feedZeros(length);
  }

  // Returns once the feed has had every byte: false when the feed could not
  // be given them (the source ended before).
  [[nodiscard]] bool finish() {
    if (helper_.joinable()) {
      {
        std::lock_guard lock(mutex_);
        ended_ = true;
      }
      changed_.notify_all();
      helper_.join();
    }
    return !helperFailed_;
  }

 private:
  static constexpr qint64 kThreadedFrom = qint64(8) << 20;
  static constexpr qint64 kPart = qint64(4) << 20;
  // How far the copy may run ahead of the feed.
  static constexpr qint64 kAhead = 4 * kPart;
  static constexpr size_t kInlineSize = size_t(1) << 20;

  struct Item {
    qint64 offset;  // -1: zeros
    qint64 length;
  };

  static char* inlineBuffer() {
    thread_local std::unique_ptr<char[]> buffer(new char[kInlineSize]);
    return buffer.get();
  }

  // Exactly length bytes from offset into buffer; false when the file ends before.
  bool readFully(char* buffer, qint64 offset, size_t length, int& error) const {
    size_t got = 0;
    while (got < length) {
      const ssize_t n = ::pread(in_, buffer + got, length - got, offset + qint64(got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error = n < 0 ? errno : EIO;  // n == 0: shorter than when opened
        return false;
      }
      got += size_t(n);
    }
    return true;
  }

  bool copyInline(int out, qint64 offset, qint64 length, int& error) {
    char* buffer = inlineBuffer();
    while (length > 0) {
      const size_t want = size_t(std::min<qint64>(length, qint64(kInlineSize)));
      if (!readFully(buffer, offset, want, error)) return false;
      feed_.bytes(buffer, want);
      for (size_t done = 0; done < want;) {
        const ssize_t w = ::pwrite(out, buffer + done, want - done, offset + qint64(done));
        if (w < 0) {
          if (errno == EINTR) continue;
          error = errno;
          return false;
        }
        done += size_t(w);
      }
      offset += qint64(want);
      length -= qint64(want);
    }
    return true;
  }

  bool copyThreaded(int out, qint64 offset, qint64 length, int& error) {
    while (length > 0) {
      const qint64 part = std::min(length, kPart);
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return pending_ <= kAhead || helperFailed_; });
        if (helperFailed_) {
          error = EIO;
          return false;
        }
      }
      if (!copyRange(in_, out, offset, part, error)) return false;
      push({offset, part});
      offset += part;
      length -= part;
    }
    return true;
  }

  void feedZeros(qint64 length) {
    static const std::vector<char> zeroes(kInlineSize, '\0');
    while (length > 0) {
      const size_t n = size_t(std::min<qint64>(length, qint64(zeroes.size())));
      feed_.bytes(zeroes.data(), n);
      length -= qint64(n);
    }
  }

  void push(Item item) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(item);
      if (item.offset >= 0) pending_ += item.length;
    }
    changed_.notify_all();
  }

  void Feed() {
    std::unique_ptr<char[]> buffer(new char[size_t(kPart)]);
    for (;;) {
      Item item;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !queue_.empty() || ended_; });
        if (queue_.empty()) return;
        item = queue_.front();
        queue_.pop_front();
      }
      if (item.offset < 0) {
        feedZeros(item.length);
        continue;
      }
      int error = 0;
      const bool read = !helperFailed_ && readFully(buffer.get(), item.offset, size_t(item.length), error);
      if (read) feed_.bytes(buffer.get(), size_t(item.length));
      {
        std::lock_guard lock(mutex_);
        if (!read) helperFailed_ = true;
        pending_ -= item.length;
      }
      changed_.notify_all();
    }
  }

  ByteFeed& feed_;
  const int in_;
  const bool threaded_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Item> queue_;
  qint64 pending_ = 0;  // bytes copied and not yet fed
  bool ended_ = false;
  bool helperFailed_ = false;
  std::thread helper_;
};

// The data of a file of size bytes; the holes of a sparse file are skipped,
// as `cp` does, and stay holes in the copy. With a feeding copy, every byte
// goes through it, holes as zeros.
bool copyData(int in, int out, const struct stat& st, int& error, FeedingCopy* feeding = nullptr) {
  auto copyPart = [&](qint64 offset, qint64 length) {
    return feeding ? feeding->copy(out, offset, length, error) : copyRange(in, out, offset, length, error);
  };
  const qint64 size = st.st_size;
  const bool sparse = qint64(st.st_blocks) * 512 < size;
  if (sparse) {
    qint64 offset = 0;
    bool seekable = true;
    while (offset < size) {
      const off_t data = ::lseek(in, offset, SEEK_DATA);
      if (data < 0) {
        if (errno == ENXIO) break;  // holes up to the end
        if (offset == 0 && (errno == EINVAL || errno == EOPNOTSUPP)) {
          seekable = false;
          break;
        }
        error = errno;
        return false;
      }
      if (data >= size) break;
      off_t hole = ::lseek(in, data, SEEK_HOLE);
      if (hole < 0) {
        error = errno;
        return false;
      }
      if (hole > size) hole = off_t(size);
      if (feeding) feeding->zeros(data - offset);
      if (!copyPart(data, hole - data)) return false;
      offset = hole;
    }
    if (seekable) {
      if (feeding) feeding->zeros(size - offset);
      // Holes at the end: the copy gets the source's length.
      if (::ftruncate(out, off_t(size)) != 0) {
        error = errno;
        return false;
      }
      return true;
    }
  }
  return copyPart(0, size);
}

bool copyLink(const QByteArray& source, int targetDir, const QByteArray& target, int& error, EntryIdentity* copied) {
  struct stat st;
  if (::lstat(source.constData(), &st) != 0) {
    error = errno;
    return false;
  }
  if (!S_ISLNK(st.st_mode)) {
    error = ELOOP;
    return false;
  }
  QByteArray to(PATH_MAX, Qt::Uninitialized);
  const ssize_t n = ::readlink(source.constData(), to.data(), size_t(to.size()));
  if (n < 0 || n >= to.size()) {
    error = n < 0 ? errno : ENAMETOOLONG;
    return false;
  }
  to.truncate(n);
  if (::symlinkat(to.constData(), targetDir, target.constData()) != 0) {
    error = errno;
    return false;
  }
  const timespec times[2] = {st.st_atim, st.st_mtim};
  ::utimensat(targetDir, target.constData(), times, AT_SYMLINK_NOFOLLOW);
  if (copied) *copied = identityOf(st);
  return true;
}

}  // namespace

EntryIdentity identityOf(const struct stat& st) {
  return {quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
          qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
          qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

bool readIdentity(const QByteArray& path, EntryIdentity& identity) {
  struct stat st;
  if (::lstat(path.constData(), &st) != 0) return false;
  identity = identityOf(st);
  return true;
}

bool readMountPlace(const QByteArray& path, MountPlace& place) {
#ifdef STATX_MNT_ID
  struct statx sx;
  if (::statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &sx) != 0) return false;
  place.device = quint64(makedev(sx.stx_dev_major, sx.stx_dev_minor));
  place.knownMount = (sx.stx_mask & STATX_MNT_ID) != 0;
  place.mount = place.knownMount ? quint64(sx.stx_mnt_id) : 0;
  return true;
#else
  struct stat st;
  if (::lstat(path.constData(), &st) != 0) return false;
  place = {quint64(st.st_dev), 0, false};
  return true;
#endif
}

bool onSameMount(const MountPlace& a, const MountPlace& b) {
  return a.device == b.device && (!a.knownMount || !b.knownMount || a.mount == b.mount);
}

bool copyEntry(const QByteArray& source, const QByteArray& target, int* errorCode, FollowLink follow,
               EntryIdentity* copied, ByteFeed* feed) {
  return copyEntryAt(source, AT_FDCWD, target, errorCode, follow, copied, feed);
}

bool copyEntryAt(const QByteArray& source, int targetDir, const QByteArray& target, int* errorCode, FollowLink follow,
                 EntryIdentity* copied, ByteFeed* feed) {
  int error = 0;
  auto failed = [&](int e) {
    if (errorCode) *errorCode = e;
    return false;
  };
  // A link followed is still the link to a move: it is the link that goes.
  EntryIdentity link;
  if (follow == FollowLink::Yes) {
    struct stat ls;
    if (::lstat(source.constData(), &ls) != 0) return failed(errno);
    link = identityOf(ls);
  }
  // Never blocks on a FIFO that took the place of a file, never follows a
  // link unless asked.
  const int in = openRetrying(source.constData(),
                              O_RDONLY | O_NONBLOCK | O_CLOEXEC | (follow == FollowLink::No ? O_NOFOLLOW : 0));
  if (in < 0) {
    if (errno == ELOOP && follow == FollowLink::No) return copyLink(source, targetDir, target, error, copied) || failed(error);
    return failed(errno);
  }
  struct stat st;
  if (::fstat(in, &st) != 0) {
    error = errno;
    ::close(in);
    return failed(error);
  }
  if (!S_ISREG(st.st_mode)) {
    // A folder or a special file took the name since it was listed.
    ::close(in);
    return failed(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  }
  int out;
  do {
    out = ::openat(targetDir, target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  } while (out < 0 && errno == EINTR);
  if (out < 0) {
    error = errno;
    ::close(in);
    return failed(error);
  }
  bool ok;
  if (feed != nullptr) {
    feed->begin();
    ::posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
    FeedingCopy feeding(*feed, in, st.st_size);
    ok = copyData(in, out, st, error, &feeding);
    if (!feeding.finish() && ok) {
      ok = false;
      error = EIO;
    }
  } else {
    ok = copyData(in, out, st, error);
  }
  if (ok) {
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out, times);
  }
  // Some file systems report a full disk only when the file is closed.
  if (::close(out) != 0 && ok && errno != EINTR) {
    ok = false;
    error = errno;
  }
  ::close(in);
  if (!ok) {
    // The partial copy was made by us a moment ago: it goes, so that no
    // half file is ever taken for the copy.
    ::unlinkat(targetDir, target.constData(), 0);
    return failed(error);
  }
  if (copied) *copied = follow == FollowLink::Yes ? link : identityOf(st);
  return true;
}

namespace {

// The mount a folder belongs to: a folder of another mount is never entered,
// even one of the same device (a bind mount).
bool sameMount(int dirFd, const char* name, const struct stat& st, dev_t device, quint64 mountId, bool haveMountId) {
  if (st.st_dev != device) return false;
#ifdef STATX_MNT_ID
  if (haveMountId) {
    struct statx sx;
    if (::statx(dirFd, name, AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &sx) != 0) return false;
    if ((sx.stx_mask & STATX_MNT_ID) && sx.stx_mnt_id != mountId) return false;
  }
#endif
  return true;
}

// Empties the folder open on fd and closes fd. False when anything stays.
bool removeContents(int fd, dev_t device, quint64 mountId, bool haveMountId) {
  // A write-protected folder of the user's own (copied from a read-only
  // disk) is going with everything in it: its entries may be removed.
  struct stat own;
  if (::fstat(fd, &own) == 0 && own.st_uid == ::geteuid() && (own.st_mode & S_IRWXU) != S_IRWXU)
    ::fchmod(fd, (own.st_mode & 07777) | S_IRWXU);
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return false;
  }
  // All names first: a folder changed while it is read may skip entries.
  std::vector<QByteArray> names;
  bool ok = true;
  for (;;) {
    errno = 0;
    const dirent* e = ::readdir(dir);
    if (e == nullptr) {
      ok = errno == 0;
      break;
    }
    if (!isDotOrDotDot(e->d_name)) names.emplace_back(e->d_name);
  }
  const int at = ::dirfd(dir);
  for (const QByteArray& name : names) {
    struct stat st;
    if (::fstatat(at, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) ok = false;
      continue;
    }
    if (!S_ISDIR(st.st_mode)) {
      if (::unlinkat(at, name.constData(), 0) != 0 && errno != ENOENT) ok = false;
      continue;
    }
    if (!sameMount(at, name.constData(), st, device, mountId, haveMountId)) {
      ok = false;  // another file system: left whole
      continue;
    }
    int sub;
    do {
      sub = ::openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (sub < 0 && errno == EINTR);
    if (sub < 0 || !removeContents(sub, device, mountId, haveMountId) ||
        ::unlinkat(at, name.constData(), AT_REMOVEDIR) != 0)
      ok = false;
  }
  ::closedir(dir);
  return ok;
}

}  // namespace

bool removeTree(const QByteArray& path) {
  if (path.isEmpty()) return false;
  QByteArray p = path;
  while (p.size() > 1 && p.endsWith('/')) p.chop(1);
  struct stat st;
  if (::lstat(p.constData(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) return ::unlink(p.constData()) == 0;
  quint64 mountId = 0;
  bool haveMountId = false;
#ifdef STATX_MNT_ID
  struct statx sx;
  if (::statx(AT_FDCWD, p.constData(), AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &sx) == 0 && (sx.stx_mask & STATX_MNT_ID)) {
    mountId = sx.stx_mnt_id;
    haveMountId = true;
  }
#endif
  const int fd = openRetrying(p.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  if (!removeContents(fd, st.st_dev, mountId, haveMountId)) return false;
  return ::rmdir(p.constData()) == 0;
}

}  // namespace qvo
