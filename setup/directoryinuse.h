// Whether an installation's program folder can be moved away now.
#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace qvo::setup {

enum class DirectoryUse {
  Free,         // nobody uses it, and a trial move there and back succeeded
  InUse,        // a process uses it, or it cannot be moved
  ReadOnly,     // it cannot be moved because the folder holding it cannot be written
  NotRestored,  // the trial move succeeded but moving it back failed
};

struct DirectoryUseResult {
  DirectoryUse use = DirectoryUse::InUse;
  // Where the folder was left when its trial move could not be undone.
  QString movedTo;
};

// A folder is in use while a running organizer holds its single-instance lock
// with its program in that folder (Setup holding it during a migration is no
// organizer), while any other process has its working
// folder, root, program, an open file or a mapped file under it, or when it
// cannot be moved to a time-stamped name beside it (and back).
DirectoryUseResult IsDirectoryInUse(const QString& dir);

// The first two of those: a running organizer or another process uses the
// folder. No trial move: for a caller that moves the folder next and deals
// with a move that fails.
bool isDirectoryUsed(const QString& dir);

// The trial move of IsDirectoryInUse with the move given: the folder to a
// time-stamped name beside it and back. A move back that fails is reported,
// never taken for "not in use". A first move refused for want of the right to
// write (EACCES, EPERM, EROFS in errno) is ReadOnly: waiting would not help.
DirectoryUseResult trialMove(const QString& dir, const std::function<bool(const QString&, const QString&)>& move);

// The other processes that have their working folder, root, program, an open
// file or a mapped file at or under the folder, as far as this user may see.
QList<qint64> processesUsing(const QString& folder);

}  // namespace qvo::setup
