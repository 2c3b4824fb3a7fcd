#include "store/connection.h"

#include "buildsettings.h"
#include "store/dberror.h"
#include "store/dblock.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

namespace qvo {

ConnectionSettings catalogueSettings(const QString& dataSource) {
  return ConnectionSettings{dataSource, QStringLiteral(QVO_DB_PASSWORD_DEFAULT)};
}

Connection::~Connection() { close(); }

void Connection::open(const ConnectionSettings& settings) {
  close();
  // A bare name is found in the current directory, which start-up makes the
  // program's folder.
  const QString path = QDir::current().absoluteFilePath(settings.dataSource);
  if (!QFileInfo(path).isFile())
    throw DbError(QStringLiteral("Database file not found: %1").arg(path));
  openHandle(path, SQLITE_OPEN_READWRITE);
  try {
    configure();
    // Reading the schema proves the file is a catalogue and not some other
    // file; it fails on a corrupt or foreign file and on a locked one.
    execute(QStringLiteral("select count(*) from sqlite_master;"));
    sqlite3_stmt* probe = nullptr;
    const int rc = sqlite3_prepare_v2(db_, "select N from config", -1, &probe, nullptr);
    sqlite3_finalize(probe);
    if (rc != SQLITE_OK) throw DbError(QString::fromUtf8(sqlite3_errmsg(db_)));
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
  configure();
}

void Connection::openHandle(const QString& path, int flags) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    sqlite3_close(db);
    throw DbError(message);
  }
  db_ = db;
  fileName_ = path;
}

void Connection::configure() {
  registerJetFunctions(db_);
  // Another program may hold the file for a moment (the wiki library, a backup).
  sqlite3_busy_timeout(db_, 5000);
  execute(QStringLiteral("PRAGMA foreign_keys = ON;"));
}

void Connection::close() {
  if (db_ == nullptr) return;
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

void Connection::execute(const QString& sql) {
  if (db_ == nullptr) throw DbError(QStringLiteral("Connection is closed"));
  char* error = nullptr;
  QString message;
  {
    const DbLock held(db_);
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error) == SQLITE_OK) return;
    message = QString::fromUtf8(error ? error : sqlite3_errmsg(db_));
  }
  sqlite3_free(error);
  throw DbError(message);
}

}  // namespace qvo
