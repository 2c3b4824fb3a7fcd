// One SQLite connection to the catalogue, with the Jet functions, the
// case-insensitive "like" and the QVOCASE collation registered on it and foreign
// keys enforced.
#pragma once

#include <QString>

struct sqlite3;

namespace qvo {

struct ConnectionSettings {
  // The catalogue file; a name without a folder is resolved against the current
  // directory.
  QString dataSource;
  // Carried for peers that speak the old connection string; SQLite needs none.
  QString databasePassword;
};

// The organizer's connection settings with the data source given.
ConnectionSettings catalogueSettings(const QString& dataSource = QStringLiteral("Quarvo_DB12.quarvo"));

class Connection {
 public:
  Connection() = default;
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Opens an existing catalogue; never creates a file. Throws DbError when the
  // file is missing, unreadable, locked, or not a SQLite database.
  void open(const ConnectionSettings& settings);
  // Creates a new database file (the build's schema tool and tests only).
  void create(const QString& path);
  void close();
  bool isOpen() const { return db_ != nullptr; }
  sqlite3* handle() const { return db_; }
  const QString& fileName() const { return fileName_; }

  // Runs one or more statements without parameters or results.
  void execute(const QString& sql);

 private:
  void openHandle(const QString& path, int flags);
  void configure();
  sqlite3* db_ = nullptr;
  QString fileName_;
};

// Registers Format, IIf, IsNumeric, the Unicode-aware case-insensitive "like"
// and the QVOCASE collation on a raw connection.
void registerJetFunctions(sqlite3* db);

// Rebuilds the indexes of QVOCASE columns when the catalogue's mark (table
// collation_order) names another order than the one QVOCASE sorts in now, and
// marks the catalogue. A catalogue that cannot be written is left as it is.
// Throws DbError when the rebuild fails otherwise.
void reindexInCollationOrder(sqlite3* db);

}  // namespace qvo
