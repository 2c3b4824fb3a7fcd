/*
 * Keeps the outcomes of verifications in a table of the catalogue, reached through the
 * Connection's raw sqlite3 handle. The table is created only when a record is written; the readers
 * first look it up in sqlite_master and return nothing when it is absent. Query prepares, steps
 * and finalizes one statement and turns any SQLite error into a DbError carrying sqlite3_errmsg.
 */
#include "verification/verificationstore.h"

#include "store/connection.h"
#include "store/dberror.h"

#include <sqlite3.h>

namespace qvo {

namespace {

// The date defaults to the local time of the insert, so recordVerification never binds it. The
// foreign key makes a volume row undeletable while verifications name it, and carries a renumbered
// volume along, wherever SQLite enforces foreign keys.
const char* const CreateTable =
    "CREATE TABLE IF NOT EXISTS verifications ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " volume INTEGER NOT NULL REFERENCES volumes (volume) ON UPDATE CASCADE ON DELETE RESTRICT,"
    " date_verification TEXT NOT NULL DEFAULT (datetime('now', 'localtime')),"
    " outcome TEXT NOT NULL,"
    " files_checked INTEGER NOT NULL DEFAULT 0,"
    " differences INTEGER NOT NULL DEFAULT 0);"
    "CREATE INDEX IF NOT EXISTS verifications_volume ON verifications (volume);";

class Query {
 public:
  Query(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) fail();
  }
  ~Query() { sqlite3_finalize(stmt_); }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;
  sqlite3_stmt* operator*() const { return stmt_; }
  // True for each row, false once the statement is done; any other code, such as a busy catalogue
  // or a refused constraint, throws DbError.
  bool step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) fail();
    return false;
  }
  [[noreturn]] void fail() const { throw DbError(QStringLiteral("verifications: ") + QString::fromUtf8(sqlite3_errmsg(db_))); }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

bool hasTable(sqlite3* db) {
  Query q(db, "select count(*) from sqlite_master where type='table' and name='verifications'");
  // count(*) always yields exactly one row, so the count alone decides.
  return q.step() && sqlite3_column_int(*q, 0) > 0;
}

QString text(sqlite3_stmt* s, int column) {
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
  // A NULL column gives a null QString rather than a read through a null pointer.
  return t == nullptr ? QString() : QString::fromUtf8(t);
}

// The column order must match the select lists of both queries: volume, date, outcome, files
// checked, differences.
VerificationRecord recordOf(sqlite3_stmt* s) {
  VerificationRecord r;
  r.volume = sqlite3_column_int(s, 0);
  r.date = text(s, 1);
  r.outcome = text(s, 2);
  r.filesChecked = sqlite3_column_int64(s, 3);
  r.differences = sqlite3_column_int64(s, 4);
  return r;
}

}  // namespace

void recordVerification(Connection& db, const VerificationRecord& record) {
  // Run before every insert; IF NOT EXISTS makes it harmless once the table is there.
  db.execute(QString::fromLatin1(CreateTable));
  Query q(db.handle(),
          "insert into verifications (volume, outcome, files_checked, differences) values (?, ?, ?, ?)");
  const QByteArray outcome = record.outcome.toUtf8();
  sqlite3_bind_int(*q, 1, record.volume);
  // SQLITE_TRANSIENT makes SQLite copy the text, since `outcome` is a local buffer.
  sqlite3_bind_text(*q, 2, outcome.constData(), int(outcome.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(*q, 3, record.filesChecked);
  sqlite3_bind_int64(*q, 4, record.differences);
  // An insert yields no row; a failure such as a foreign-key refusal throws from step().
  q.step();
}

std::map<int, VerificationRecord> lastVerifications(Connection& db) {
  std::map<int, VerificationRecord> last;
  if (!hasTable(db.handle())) return last;
  // The row added last is the latest: ids grow with every row.
  Query q(db.handle(),
          "select volume, date_verification, outcome, files_checked, differences from verifications v "
          "where id = (select max(id) from verifications w where w.volume = v.volume)");
  while (q.step()) {
    VerificationRecord r = recordOf(*q);
    // Each volume comes once, since its max(id) names one row.
    last[r.volume] = r;
  }
  return last;
}

std::optional<VerificationRecord> lastArchiveVerification(Connection& db) {
  if (!hasTable(db.handle())) return std::nullopt;
  Query q(db.handle(),
          "select volume, date_verification, outcome, files_checked, differences from verifications "
          "order by id desc limit 1");
  if (!q.step()) return std::nullopt;
  return recordOf(*q);
}

}  // namespace qvo

namespace qvo {
QString lastVerificationText(Connection& db) {
  try {
    const std::optional<VerificationRecord> last = lastArchiveVerification(db);
    if (!last) return QStringLiteral("Last verification : never");
    // The volume is padded to four digits: 7 shows as "0007", 1003 as "1003".
    return QStringLiteral("Last verification : ") + last->date + QStringLiteral(", volume ") +
           QStringLiteral("%1").arg(last->volume, 4, 10, QLatin1Char('0')) + QStringLiteral(", ") + last->outcome;
  } catch (...) {
    // The DbError thrown by hasTable or the query ends here as text, never reaching the window.
    return QStringLiteral("Last verification : unknown (the catalogue can not be read)");
  }
}
}  // namespace qvo
