#include "store/connection.h"

#include "buildsettings.h"
#include "store/dberror.h"
#include "store/dblock.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QUrl>
#include <sqlite3.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace qvo {

namespace {

std::function<void()>& busyIndicator() {
  static std::function<void()> indicator;
  return indicator;
}

// The wait a ShortBusyWait allows on this thread; negative: none in force.
thread_local int shortBusyWaitMs = -1;

// Reads the schema and the configuration table of a file without changing a
// byte of it: an immutable read-only view ignores journals and locks, so a
// file that turns out not to be a catalogue is refused before SQLite would
// recover a stray journal into it.
void probeCatalogue(const QString& path) {
  const QByteArray uri = QUrl::fromLocalFile(path).toEncoded() + "?immutable=1";
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "select count(*) from sqlite_master;", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_stmt* probe = nullptr;
    rc = sqlite3_prepare_v2(db, "select N from config", -1, &probe, nullptr);
    sqlite3_finalize(probe);
  }
  if (rc == SQLITE_OK) {
    sqlite3_close_v2(db);
    return;
  }
  // A file that is a database but not a catalogue (no configuration table)
  // is as unusable as a damaged one.
  const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
  int code = db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM;
  if (code == SQLITE_ERROR) code = SQLITE_CORRUPT;
  sqlite3_close_v2(db);
  throw DbError(message, code, path, false);
}

}  // namespace

ConnectionSettings catalogueSettings(const QString& dataSource) {
  return ConnectionSettings{dataSource, QStringLiteral(QVO_DB_PASSWORD_DEFAULT)};
}

Connection::~Connection() { close(); }

void Connection::setBusyIndicator(std::function<void()> indicator) { busyIndicator() = std::move(indicator); }

ShortBusyWait::ShortBusyWait(int waitMs) : saved_(shortBusyWaitMs) { shortBusyWaitMs = std::max(waitMs, 0); }

ShortBusyWait::~ShortBusyWait() { shortBusyWaitMs = saved_; }

void Connection::open(const ConnectionSettings& settings) {
  close();
  // A bare name is found in the current directory, which start-up makes the
  // program's folder.
  const QString path = QDir::current().absoluteFilePath(settings.dataSource);
  if (!QFileInfo(path).isFile())
    throw DbError(QStringLiteral("Database file not found: %1").arg(path), SQLITE_CANTOPEN, path, false);
  probeCatalogue(path);
  openHandle(path, settings.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
  try {
    configure(settings.busyTimeoutMs);
    // Read again through the real connection: another program may hold the
    // file, which the probe could not see.
    execute(QStringLiteral("select count(*) from sqlite_master;"));
    if (settings.requireWritable && !settings.readOnly) {
      // SQLite quietly opens a file it cannot write read-only, and a folder
      // that refuses new files leaves no room for the journal: either way
      // every write would fail later.
      const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
      if (sqlite3_db_readonly(db_, "main") == 1 || faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        throw DbError(QStringLiteral("The catalogue cannot be written: %1").arg(path), SQLITE_READONLY, path, true);
    }
    // Indexes built in an older order would hide rows from lookups.
    reindexInCollationOrder(db_);
  } catch (...) {
    close();
    throw;
  }
}

void Connection::create(const QString& path) {
  close();
  openHandle(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  configure(ConnectionSettings{}.busyTimeoutMs);
}

void Connection::openHandle(const QString& path, int flags) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    const int code = db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM;
    sqlite3_close(db);
    throw DbError(message, code, path, false);
  }
  db_ = db;
  fileName_ = path;
}

void Connection::configure(int busyTimeoutMs) {
  registerJetFunctions(db_);
  // Another program may hold the file for a moment (the wiki library, a backup).
  busyTimeoutMs_ = busyTimeoutMs;
  sqlite3_busy_handler(db_, &Connection::busyHandler, this);
  execute(QStringLiteral("PRAGMA foreign_keys = ON;"));
}

int Connection::busyHandler(void* self, int count) {
  auto* c = static_cast<Connection*>(self);
  // Short waits first, as SQLite's own timeout does, then steady ones.
  static constexpr int kDelays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
  constexpr int kSteps = int(sizeof kDelays / sizeof kDelays[0]);
  const bool shortWait = shortBusyWaitMs >= 0;
  const int limit = shortWait ? std::min(c->busyTimeoutMs_, shortBusyWaitMs) : c->busyTimeoutMs_;
  int waited = 0;
  for (int i = 0; i < count && i < kSteps; ++i) waited += kDelays[i];
  if (count >= kSteps) waited += (count - kSteps) * kDelays[kSteps - 1];
  if (waited >= limit) return 0;
  if (count == 0 && !shortWait && busyIndicator()) busyIndicator()();
  const int delay = std::min(count < kSteps ? kDelays[count] : kDelays[kSteps - 1], limit - waited);
  QThread::msleep(static_cast<unsigned long>(delay));
  return 1;
}

void Connection::close() {
  if (db_ == nullptr) return;
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

void Connection::rollbackOpenTransaction() {
  if (db_ != nullptr && sqlite3_get_autocommit(db_) == 0) execute(QStringLiteral("ROLLBACK;"));
}

void Connection::execute(const QString& sql) {
  if (db_ == nullptr) throw DbError(QStringLiteral("Connection is closed"));
  char* error = nullptr;
  QString message;
  int code;
  {
    const DbLock held(db_);
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error) == SQLITE_OK) return;
    message = QString::fromUtf8(error ? error : sqlite3_errmsg(db_));
    code = sqlite3_extended_errcode(db_);
  }
  sqlite3_free(error);
  const bool reading = sql.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive);
  throw DbError(message, code, fileName_, !reading);
}

}  // namespace qvo
