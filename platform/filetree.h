// Folder trees as the copy engine, the integrity check and the scans see them.
// The listing rule: every file of a folder, hidden and read-only ones
// included, and every sub-folder, hidden ones included. Special files (FIFOs,
// sockets, devices) are never listed, copied or counted. A symbolic link is
// one entry, a file of its own: it is never followed and never entered (the
// copy's own walk, platform/treewalk.h, takes links that leave the tree as
// what they point to).
// Paths are the system's bytes, so a name that is not valid UTF-8 is still
// found, copied and deleted exactly.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <atomic>
#include <functional>
#include <vector>

struct stat;

namespace qvo {

// Which entry a path names, and as it was: a move deletes a source only
// while it is still the very file that was copied.
struct EntryIdentity {
  quint64 device = 0;
  quint64 inode = 0;
  qint64 size = 0;
  qint64 modifiedNs = 0;
  // Set by the system on every change of the file or its attributes, and by
  // nothing else: a rewrite that puts back the size and the modification
  // time still shows here.
  qint64 changedNs = 0;
  bool operator==(const EntryIdentity&) const = default;
};
EntryIdentity identityOf(const struct stat& st);
// The entry itself, a link not followed; false when it cannot be read.
[[nodiscard]] bool readIdentity(const QByteArray& path, EntryIdentity& identity);

// Where an entry lies: its file system and, where the system tells it, the
// mount it is reached through (a bind mount of the same file system is
// another mount).
struct MountPlace {
  quint64 device = 0;
  quint64 mount = 0;
  bool knownMount = false;
};
// The entry itself, a link not followed; false when it cannot be read.
[[nodiscard]] bool readMountPlace(const QByteArray& path, MountPlace& place);
// True when both lie on the same mount (judged by the device alone where a
// mount is not known).
[[nodiscard]] bool onSameMount(const MountPlace& a, const MountPlace& b);

enum class EntryKind { File, Link, Folder };

struct FolderEntry {
  QByteArray name;
  EntryKind kind;
  qint64 size = 0;  // files and links only, when asked for
};

enum class EntrySizes { Skip, Read };

// Lists a folder's entries in the order the file system returns them, ".",
// ".." and special files left out. The folder itself is followed when it is a
// link only if followRoot says so. False when it cannot be opened or read to
// its end (entries read so far stay in the list).
enum class FollowRoot { No, Yes };
[[nodiscard]] bool listFolder(const QByteArray& folder, std::vector<FolderEntry>& entries,
                              FollowRoot follow = FollowRoot::No, EntrySizes sizes = EntrySizes::Skip);

// True when the path is an existing folder, a link to one included.
[[nodiscard]] bool isFolder(const QByteArray& path);

// Counts of a tree: sub-folders (the root not counted), files (links
// included) and the sum of their sizes in bytes.
struct TreeCount {
  qint64 folders = 0;
  qint64 files = 0;
  qint64 bytes = 0;
  // The folders that could not be listed (the root included when it exists
  // but cannot be read); what they hold is not counted.
  std::vector<QByteArray> unreadable;
};
// Adds the tree below root to the counts. A root that does not exist adds
// nothing and is no failure; a link given as root is followed.
void countTree(const QByteArray& root, TreeCount& count);
// What a long count is given: a flag that stops it between folders, and a
// call after each folder listed with the counts so far (on the counting
// thread).
struct CountControl {
  const std::atomic<bool>* cancel = nullptr;
  std::function<void(const TreeCount&)> progress;
};
// As above; false when the flag stopped the count (the counts are partial).
[[nodiscard]] bool countTree(const QByteArray& root, TreeCount& count, const CountControl& control);

// Makes a folder with any missing parents; links among the existing parts
// are followed. True when the folder exists afterwards.
[[nodiscard]] bool makeFolderPath(const QByteArray& path);
// Makes a folder with any missing parents below an existing folder, the
// base, without following a link anywhere below the base: a link (or a file)
// among the parts fails, so nothing lands outside. The base itself may be
// reached through links. Paths with "." or ".." parts below the base and
// paths outside the base fail. True when the folder exists afterwards.
[[nodiscard]] bool makeFolderBelow(const QByteArray& base, const QByteArray& path);
// Makes one folder below an existing one. True when it was made or is a real
// folder already (a link of that name is refused, so nothing is written
// through it).
[[nodiscard]] bool makeFolder(const QByteArray& path);
// As makeFolder, the path relative to a folder held open (dir), so that the
// folder is made in that very folder whatever has taken its path since.
[[nodiscard]] bool makeFolderAt(int dir, const QByteArray& path);

// Copies one entry, failing when the target exists (nothing is ever
// overwritten, a link at the target included). A file's copy is made
// exclusively with owner read/write (mode 0644 under the umask) and keeps the
// source's modification time; exactly the size the source had when it was
// opened is copied, so a copy that comes up short fails; the holes of a
// sparse file stay holes. A link is copied as a link, or, when asked, as the
// file it points to. A copy that fails half way is removed, so no partial
// file stays. errorCode, when given, receives the system's error number;
// copied, the identity of the source entry as it was copied (a link itself
// when copied as a link or followed).
//
// A feed, when given, receives every byte of a regular file in order as it
// is copied (the holes of a sparse file as zeros), so that the file is read
// once for its copy and its checksum: begin() on the copying thread before
// the first byte (an empty file included), then bytes() possibly on another
// thread, all of them given before copyEntry returns. A link copied as a
// link gives nothing, not even begin(). With a feed, a small file passes
// through the program's own buffer; a large one is copied by the kernel and
// its bytes given from the page cache right behind the copy, so that the
// disk is read once either way.
class ByteFeed {
 public:
  virtual ~ByteFeed() = default;
  virtual void begin() = 0;
  virtual void bytes(const char* data, size_t size) = 0;
};
enum class FollowLink { No, Yes };
[[nodiscard]] bool copyEntry(const QByteArray& source, const QByteArray& target, int* errorCode = nullptr,
                             FollowLink follow = FollowLink::No, EntryIdentity* copied = nullptr,
                             ByteFeed* feed = nullptr);
// As copyEntry, the target relative to a folder held open (targetDir): the
// copy lands in that very folder, never in one that took its path since.
[[nodiscard]] bool copyEntryAt(const QByteArray& source, int targetDir, const QByteArray& target,
                               int* errorCode = nullptr, FollowLink follow = FollowLink::No,
                               EntryIdentity* copied = nullptr, ByteFeed* feed = nullptr);

// Deletes a folder with everything in it, permanently; a file or a link given
// as path is removed itself. Links are never followed and the delete never
// crosses into another mounted file system (such a folder stays, and so the
// delete fails). True when the path is gone.
[[nodiscard]] bool removeTree(const QByteArray& path);

}  // namespace qvo
