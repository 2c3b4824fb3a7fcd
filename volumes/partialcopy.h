// The archive copy of a volume while the archiver makes it. The folder is
// made by the archiver itself and held open from that moment, together with
// the archive base it was made in, so that a failed run removes what it made
// there and nothing else: not a folder that took its path since (the archive
// disk unmounted and its mount point left empty, the base replaced), and
// never through a link.
//
// Until the copy is checked and its volume is in the catalogue, a marker file
// lies in it. A later run that finds a marked copy of the same volume knows
// it was left by a failed archiving and may remove it on the user's word; a
// folder without the marker is not the archiver's to remove.
#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>

namespace qvo {

class PartialCopy {
 public:
  // The marker's name in the copied volume folder; neither the integrity
  // check nor the manifest counts it, and it stays until the new volume is in
  // the catalogue, gone before the archive is fingerprinted.
  static const char* markerName();
  // What the marker holds: it names the volume being archived.
  static QByteArray markerText(int volume);

  PartialCopy() = default;
  ~PartialCopy();
  PartialCopy(const PartialCopy&) = delete;
  PartialCopy& operator=(const PartialCopy&) = delete;

  // Makes the folder name in base (which must exist; no link followed for the
  // folder itself), holds both open and writes the marker for the volume into
  // it. Empty when done, otherwise the reason (the system's text), and
  // nothing made stays.
  [[nodiscard]] QString create(const QString& base, const QString& name, int volume);

  enum class Found { Nothing, Unmarked, Marked };
  // Looks at the folder name in base: nothing there, something that is not a
  // copy marked for this volume (a link, a file, a folder without the marker
  // or with another volume's), or a marked copy, which is then held as if
  // this run had made it. A marker cut short (a run ended while writing it)
  // marks the copy only while the folder holds nothing else.
  [[nodiscard]] Found adopt(const QString& base, const QString& name, int volume);

  // The copy is archived: the marker goes. Empty when done, else the reason.
  [[nodiscard]] QString unmark();

  // Removes the held copy, everything in it, then the marker, then the folder
  // itself, through the held folders: only while the base still holds it
  // under its name; never following a link nor entering another mounted file
  // system. Empty when the copy is gone, else the reason; what could not be
  // removed stays, the marker with it, so that a later run finds it marked.
  [[nodiscard]] QString remove();

  // Lets the copy go (it is the archive's now): the folders are closed, so
  // that nothing keeps the archive disk busy.
  void release();

  // Where the held copy is now, when the system can tell and the path leads
  // to it; empty otherwise (its disk unmounted, for one).
  QString currentPath() const;

  // The held copy is what path names now (the same folder, its last part no
  // link): false once its disk was unmounted, or its base replaced or moved.
  [[nodiscard]] bool isAt(const QString& path) const;

  bool held() const { return copyFd_ >= 0; }
  // The held copy's folder, open while held (-1 otherwise): what is copied
  // into it is made relative to it.
  int folderFd() const { return copyFd_; }
  dev_t device() const { return device_; }
  ino_t inode() const { return inode_; }

 private:
  int baseFd_ = -1;
  int copyFd_ = -1;
  QByteArray name_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

}  // namespace qvo
