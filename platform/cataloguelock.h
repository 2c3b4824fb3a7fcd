// The lock that keeps an installation's catalogue to one organizer and keeps
// the organizer out while the setup program migrates the installation.
//
// It is a file beside the catalogue, "<catalogue>.lock", locked with flock():
// every program that uses the installation finds it there, whatever its
// session's environment, and the system lets it go when its holder ends,
// however it ends. A lock file rather than a lock on the catalogue itself,
// because a migration replaces the catalogue file (a lock on the replaced
// file would guard nothing) and SQLite's own record locks live on it; the
// lock file follows its folder when the folder is renamed. Where the folder
// cannot be written the lock cannot be made, and neither could the organizer
// write its catalogue there.
#pragma once

#include "platform/instancelock.h"

#include <QString>

namespace qvo {

class CatalogueLock {
 public:
  // Who holds the lock, as its holder wrote in the file.
  enum class Role { Unknown, Organizer, DocumentIndex, Migration };

  CatalogueLock(const QString& catalogueFile, Role role);
  ~CatalogueLock();
  CatalogueLock(const CatalogueLock&) = delete;
  CatalogueLock& operator=(const CatalogueLock&) = delete;

  // Never waits. Held when another process, or another lock of this one,
  // holds it; holder() then says who.
  [[nodiscard]] LockAttempt acquire();
  // The folder holding the lock file was renamed: the file is now beside
  // that catalogue path, where release() looks for it.
  void followMove(const QString& catalogueFileNow);
  // Removes the lock file, when it is still the one locked, and lets go.
  void release();

  bool isTaken() const { return fd_ >= 0; }
  QString fileName() const { return fileName_; }

  struct Holder {
    Role role = Role::Unknown;
    qint64 pid = 0;  // 0 when the file does not say
  };
  // Who holds the lock of that catalogue; Role::Unknown with pid 0 when the
  // file names no one (free, or its holder has not written yet).
  static Holder holder(const QString& catalogueFile);
  static QString lockFilePath(const QString& catalogueFile);

 private:
  QString fileName_;
  Role role_;
  int fd_ = -1;
};

}  // namespace qvo
