// A folder tree as a copy takes it, the way a careful copy tool does: a
// symbolic link that stays inside the tree is kept as a link; one that leaves
// it would be dangling or pointing elsewhere in the copy, so it is taken as
// the file or folder it points to, once, never looping. A link leaves when it
// is absolute, when its ".." climbs above the root, or above the folder a
// followed link points to (the copy holds that folder in the link's place, so
// a link is judged from where it really lies), and when the system, which
// follows the links among its names before a "..", reaches another entry than
// its text names. A dangling link stays a link; special files (FIFOs,
// sockets, devices) are reported and never copied. The copy engine lists what
// it copies with this walk, and the integrity check counts both trees with it,
// so that the two always agree on what a copy holds.
#pragma once

#include "platform/filetree.h"

#include <QByteArray>
#include <functional>
#include <vector>

namespace qvo {

enum class TreeItemKind { File, Link, Folder, Special };

enum class LinkTaken {
  None,      // not a link, or a link that stays inside the tree
  Followed,  // left the tree: taken as the file or folder it points to
  Dangling,  // points nowhere: kept as a link
  Loops,     // leads back to a folder it lies in: left out
};

struct TreeItem {
  // The root followed by the names below it, as listed (through a followed
  // link, the link's own path).
  QByteArray path;
  // What the copy makes of it: for a followed link, what it points to.
  TreeItemKind kind = TreeItemKind::File;
  LinkTaken link = LinkTaken::None;
  // Listed through a followed link (or a root that is a link): it belongs
  // to what the link points to, not to the tree.
  bool belowLink = false;
  // The entry itself (a link itself, not what it points to).
  EntryIdentity identity;
  // Files: their size; followed links: the size of the file they point to;
  // links kept as links: the length of their text.
  qint64 size = 0;
};

// Calls visit for every entry below root in the copy's order: a folder's
// files (links and special files among them) in the order the file system
// gives them, then each sub-folder, followed at once by what it holds. A
// root that is a link is followed (what is listed is then below the link).
// The folders that could not be listed go to unreadable; the walk goes on
// past them. False when visit asked to stop.
bool walkTree(const QByteArray& root, const std::function<bool(const TreeItem&)>& visit,
              std::vector<QByteArray>& unreadable);

// True when a link's text, read in a folder depth levels below the root of
// a tree, names something inside the tree (judged on the text alone).
[[nodiscard]] bool linkStaysInside(const QByteArray& text, int depth);

// Counts of a tree as a copy takes it: folders (the root not counted),
// files (links kept as links included), bytes, and what a copy leaves out.
struct CopyCount {
  qint64 folders = 0;
  qint64 files = 0;
  qint64 bytes = 0;
  std::vector<QByteArray> unreadable;
  std::vector<QByteArray> skipped;  // special files
  std::vector<QByteArray> loops;    // links that lead back to a folder they lie in
};
// A root that does not exist counts nothing and is no failure.
void countCopyTree(const QByteArray& root, CopyCount& count);

}  // namespace qvo
