// Holds a connection's own lock for a scope. A connection is shared by the
// GUI thread and workers: a statement's step and the reading of its message
// or changed-row count must happen under one hold, or another thread's
// statement can run in between and leave its own message there.
#pragma once

#include <sqlite3.h>

namespace qvo {

class DbLock {
 public:
  // The lock is recursive: SQLite's own calls made under it take it again.
  explicit DbLock(sqlite3* db) : mutex_(sqlite3_db_mutex(db)) { sqlite3_mutex_enter(mutex_); }
  ~DbLock() { sqlite3_mutex_leave(mutex_); }
  DbLock(const DbLock&) = delete;
  DbLock& operator=(const DbLock&) = delete;

 private:
  sqlite3_mutex* mutex_;
};

}  // namespace qvo
