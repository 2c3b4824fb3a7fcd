// Whether an installation's program folder can be moved away now.
#pragma once

#include <QList>
#include <QString>

namespace qvo::setup {

enum class DirectoryUse {
  Free,         // nobody uses it, and a trial move there and back succeeded
  InUse,        // a process uses it, or it cannot be moved
  NotRestored,  // the trial move succeeded but moving it back failed
};

struct DirectoryUseResult {
  DirectoryUse use = DirectoryUse::InUse;
  // Where the folder was left when its trial move could not be undone.
  QString movedTo;
};

// A folder is in use while a running organizer holds its single-instance lock
// with its program in that folder, while any other process has its working
// folder, root, program, an open file or a mapped file under it, or when it
// cannot be moved to a time-stamped name beside it (and back).
DirectoryUseResult IsDirectoryInUse(const QString& dir);

// The other processes that have their working folder, root, program, an open
// file or a mapped file at or under the folder, as far as this user may see.
QList<qint64> processesUsing(const QString& folder);

}  // namespace qvo::setup
