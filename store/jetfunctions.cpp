// The collation and the Jet functions on the organizer's connections, and the
// catalogue's indexes kept in the collation's order.

#include "store/connection.h"
#include "store/dberror.h"
#include "store/jetsql.h"

#include <sqlite3.h>

#include <string>

namespace qvo {

void registerJetFunctions(sqlite3* db) {
  std::string error;
  if (jet::registerAll(db, &error) != SQLITE_OK) throw DbError(QString::fromStdString(error));
}

namespace {

// The order the catalogue's indexes were built in: empty when the catalogue
// has no mark (made before the mark existed, in the old order).
std::string orderMark(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  std::string mark;
  const int rc = sqlite3_prepare_v2(db, "select version from collation_order where N = 1", -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    const int step = sqlite3_step(stmt);
    if (step == SQLITE_ROW) {
      if (const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) mark = text;
    } else if (step != SQLITE_DONE) {
      const DbError failure = lastDbError(db, QString(), false);
      sqlite3_finalize(stmt);
      throw failure;
    }
  } else if (rc != SQLITE_ERROR) {  // SQLITE_ERROR: no such table, so no mark
    throw lastDbError(db, QString(), false);
  }
  sqlite3_finalize(stmt);
  return mark;
}

bool cannotWrite(int rc) {
  const int primary = rc & 0xFF;
  return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM;
}

}  // namespace

void reindexInCollationOrder(sqlite3* db) {
  const std::string& current = jet::collationVersion();
  if (orderMark(db) == current) return;
  // A catalogue that cannot be written keeps its indexes as they are.
  if (sqlite3_db_readonly(db, "main") == 1) return;
  const char* rebuild =
      "BEGIN IMMEDIATE;"
      "REINDEX QVOCASE;"
      "CREATE TABLE IF NOT EXISTS collation_order (N INTEGER NOT NULL PRIMARY KEY CHECK (N = 1), version TEXT NOT NULL);";
  char* error = nullptr;
  int rc = sqlite3_exec(db, rebuild, nullptr, nullptr, &error);
  if (rc == SQLITE_OK) {
    sqlite3_stmt* mark = nullptr;
    rc = sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO collation_order (N, version) VALUES (1, ?)", -1, &mark, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_bind_text(mark, 1, current.data(), int(current.size()), SQLITE_STATIC);
    if (rc == SQLITE_OK) rc = sqlite3_step(mark) == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(db);
    sqlite3_finalize(mark);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT;", nullptr, nullptr, &error);
  } else {
    rc = sqlite3_extended_errcode(db);
  }
  if (rc == SQLITE_OK) return;
  const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(db));
  sqlite3_free(error);
  if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
  if (cannotWrite(rc)) return;
  const char* file = sqlite3_db_filename(db, "main");
  throw DbError(message, rc, file ? QString::fromUtf8(file) : QString(), true);
}

}  // namespace qvo
