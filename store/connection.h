// One SQLite connection to the catalogue, with the Jet functions, the
// case-insensitive "like" and the QVOCASE collation registered on it and foreign
// keys enforced.
#pragma once

#include <QString>
#include <functional>

struct sqlite3;

namespace qvo {

struct ConnectionSettings {
  // The catalogue file; a name without a folder is resolved against the current
  // directory.
  QString dataSource;
  // Carried for peers that speak the old connection string; SQLite needs none.
  QString databasePassword;
  // How long a statement waits for another program holding the file.
  int busyTimeoutMs = 5000;
  // The organizer writes its catalogue: a file it could only read is refused
  // when it is opened, not at the first write. Readers (reports) allow it.
  bool requireWritable = true;
  // Peers that only read the catalogue (the wiki library) open it read-only,
  // so nothing they do can change it.
  bool readOnly = false;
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
  // Rolls back a transaction left open by a failed group of writes.
  void rollbackOpenTransaction();

  // Told, on the thread that waits, each time a statement starts waiting for
  // another program that holds the file (the program shows a wait cursor).
  static void setBusyIndicator(std::function<void()> indicator);

  // How long a statement waits for another program holding the file.
  int busyTimeoutMs() const { return busyTimeoutMs_; }

 private:
  void openHandle(const QString& path, int flags);
  void configure(int busyTimeoutMs);
  static int busyHandler(void* self, int count);
  sqlite3* db_ = nullptr;
  int busyTimeoutMs_ = 0;
  QString fileName_;
};

// For its life, statements run on this thread wait at most waitMs for another
// program holding the file (and show no wait cursor of their own): the caller
// does the longer wait itself, with the event loop running between tries.
class ShortBusyWait {
 public:
  explicit ShortBusyWait(int waitMs);
  ~ShortBusyWait();
  ShortBusyWait(const ShortBusyWait&) = delete;
  ShortBusyWait& operator=(const ShortBusyWait&) = delete;

 private:
  int saved_;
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
