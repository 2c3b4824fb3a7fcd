#include "setup/catalogueupgrade.h"

#include "platform/fileops.h"
#include "store/connection.h"
#include "store/dberror.h"
#include "store/statement.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>
#include <sqlite3.h>

namespace qvo::setup {

namespace {

// The first bytes of a SQLite file, and the name an Access (Jet) file carries
// at offset 4.
constexpr char kSqliteHeader[] = "SQLite format 3";
constexpr char kJetName[] = "Standard Jet DB";
constexpr char kAceName[] = "Standard ACE DB";

QString quoted(const QString& identifier) {
  QString q = identifier;
  return u'"' + q.replace(u'"', QLatin1String("\"\"")) + u'"';
}

QString errorOf(sqlite3* db) { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory"); }

// Rows of a query, every field as text.
QList<QStringList> rows(sqlite3* db, const QString& sql, const QStringList& params = {}) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) throw DbError(errorOf(db));
  for (int i = 0; i < params.size(); ++i) {
    const QByteArray v = params[i].toUtf8();
    sqlite3_bind_text(stmt, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
  }
  QList<QStringList> out;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    QStringList row;
    for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
      row << (text ? QString::fromUtf8(text) : QString());
    }
    out << row;
  }
  const QString message = errorOf(db);
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) throw DbError(message);
  return out;
}

void exec(sqlite3* db, const QString& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) == SQLITE_OK) return;
  const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(db));
  sqlite3_free(error);
  throw DbError(message);
}

// A definition with its name and layout taken away, so that the same table
// written on other lines, or renamed into place, compares equal.
QString definitionBody(const QString& sql) {
  QString body = sql.mid(sql.indexOf(u'('));
  body.remove(QRegularExpression(QStringLiteral("\\s+")));
  return body.toCaseFolded();
}

struct SchemaObject {
  QString type;
  QString name;
  QString sql;
};

QList<SchemaObject> objectsOf(sqlite3* db, const QString& schema) {
  QList<SchemaObject> objects;
  const QString sql = QStringLiteral("select type, name, sql from %1.sqlite_master where sql is not null "
                                     "and name not like 'sqlite\\_%' escape '\\' order by rowid")
                          .arg(schema);
  for (const QStringList& r : rows(db, sql)) objects << SchemaObject{r[0], r[1], r[2]};
  return objects;
}

const SchemaObject* findObject(const QList<SchemaObject>& objects, const QString& type, const QString& name) {
  for (const SchemaObject& o : objects)
    if (o.type == type && o.name.compare(name, Qt::CaseInsensitive) == 0) return &o;
  return nullptr;
}

struct Column {
  QString name;
  bool notNull = false;
  QString defaultValue;
};

QList<Column> columnsOf(sqlite3* db, const QString& schema, const QString& table) {
  QList<Column> columns;
  for (const QStringList& r : rows(db, QStringLiteral("select name, \"notnull\", dflt_value from pragma_table_info(?, ?)"),
                                   {table, schema}))
    columns << Column{r[0], r[1] == u"1", r[2]};
  return columns;
}

qint64 rowCount(sqlite3* db, const QString& table) {
  return rows(db, QStringLiteral("select count(*) from main.%1").arg(quoted(table))).value(0).value(0).toLongLong();
}

// How a column's earlier values are carried into its new definition.
QString carriedValue(const Column& column, const QString& definition) {
  const QString c = quoted(column.name);
  // A yes/no column holds -1 or 0 only: an earlier NULL is false, any other
  // true value is -1.
  const QRegularExpression yesNo(QStringLiteral("CHECK\\s*\\(\\s*\"?%1\"?\\s+IN\\s*\\(\\s*-1\\s*,\\s*0\\s*\\)\\s*\\)")
                                     .arg(QRegularExpression::escape(column.name)),
                                 QRegularExpression::CaseInsensitiveOption);
  if (yesNo.match(definition).hasMatch()) return QStringLiteral("CASE WHEN %1 IS NULL OR %1 = 0 THEN 0 ELSE -1 END").arg(c);
  if (column.notNull && !column.defaultValue.isEmpty()) return QStringLiteral("coalesce(%1, %2)").arg(c, column.defaultValue);
  return c;
}

// Rebuilds a table to its shipped definition, keeping every row.
void rebuildTable(sqlite3* db, const SchemaObject& shipped) {
  const QList<Column> earlier = columnsOf(db, QStringLiteral("main"), shipped.name);
  const QList<Column> wanted = columnsOf(db, QStringLiteral("shipped"), shipped.name);
  const auto has = [](const QList<Column>& list, const QString& name) {
    for (const Column& c : list)
      if (c.name.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
  };
  for (const Column& c : earlier)
    if (!has(wanted, c.name))
      throw DbError(QStringLiteral("the column %1 of the table %2 is not known to this version").arg(c.name, shipped.name));
  const QString temp = QStringLiteral("qvo_upgrade_") + shipped.name;
  const QRegularExpression head(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(\"[^\"]+\"|\\S+?)\\s*\\("),
                                QRegularExpression::CaseInsensitiveOption);
  QString create = shipped.sql;
  const QRegularExpressionMatch m = head.match(create);
  if (!m.hasMatch()) throw DbError(QStringLiteral("unexpected definition of the table %1").arg(shipped.name));
  create.replace(m.capturedStart(1), m.capturedLength(1), quoted(temp));
  exec(db, create);
  QStringList names, values;
  for (const Column& c : wanted) {
    if (!has(earlier, c.name)) continue;
    names << quoted(c.name);
    values << carriedValue(c, shipped.sql);
  }
  exec(db, QStringLiteral("INSERT INTO main.%1 (%2) SELECT %3 FROM main.%4")
               .arg(quoted(temp), names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), quoted(shipped.name)));
  exec(db, QStringLiteral("DROP TABLE main.%1").arg(quoted(shipped.name)));
  exec(db, QStringLiteral("ALTER TABLE main.%1 RENAME TO %2").arg(quoted(temp), quoted(shipped.name)));
}

QStringList upgradeInTransaction(sqlite3* db) {
  QStringList changes;
  const QList<SchemaObject> shipped = objectsOf(db, QStringLiteral("shipped"));
  const QList<SchemaObject> earlier = objectsOf(db, QStringLiteral("main"));

  QHash<QString, qint64> counts;
  for (const SchemaObject& o : earlier)
    if (o.type == u"table") counts.insert(o.name, rowCount(db, o.name));
  // The counters of tables numbered by SQLite: a rebuilt table never gives
  // out a number again that its earlier self had given.
  QList<QStringList> sequences;
  if (!rows(db, QStringLiteral("select 1 from main.sqlite_master where type = 'table' and name = 'sqlite_sequence'")).isEmpty())
    sequences = rows(db, QStringLiteral("select name, seq from main.sqlite_sequence"));

  // The shipped triggers are made again at the end: a trigger naming a table
  // that is being rebuilt would stop the rebuild.
  for (const SchemaObject& o : shipped) {
    if (o.type != u"trigger") continue;
    if (const SchemaObject* old = findObject(earlier, o.type, o.name)) exec(db, QStringLiteral("DROP TRIGGER main.%1").arg(quoted(old->name)));
  }
  for (const SchemaObject& o : shipped) {
    if (o.type != u"table") continue;
    const SchemaObject* old = findObject(earlier, o.type, o.name);
    if (old == nullptr) {
      exec(db, o.sql);
      // Its shipped rows come along (the wiki counter's start), except the
      // collation mark, which only the reindexing writes.
      if (o.name != u"collation_order")
        exec(db, QStringLiteral("INSERT INTO main.%1 SELECT * FROM shipped.%1").arg(quoted(o.name)));
      changes << QStringLiteral("table %1 added").arg(o.name);
    } else if (definitionBody(old->sql) != definitionBody(o.sql)) {
      rebuildTable(db, o);
      changes << QStringLiteral("table %1 brought to this version").arg(o.name);
    }
  }
  const QList<SchemaObject> now = objectsOf(db, QStringLiteral("main"));
  for (const SchemaObject& o : shipped) {
    if (o.type != u"index") continue;
    const SchemaObject* old = findObject(now, o.type, o.name);
    if (old && definitionBody(old->sql) == definitionBody(o.sql)) continue;
    if (old) exec(db, QStringLiteral("DROP INDEX main.%1").arg(quoted(old->name)));
    exec(db, o.sql);
    changes << QStringLiteral("index %1 made").arg(o.name);
  }
  for (const SchemaObject& o : shipped) {
    if (o.type != u"trigger") continue;
    exec(db, o.sql);
    const SchemaObject* old = findObject(earlier, o.type, o.name);
    if (!old || definitionBody(old->sql) != definitionBody(o.sql)) changes << QStringLiteral("trigger %1 made").arg(o.name);
  }
  for (const QStringList& seq : sequences) {
    rows(db, QStringLiteral("INSERT INTO main.sqlite_sequence (name, seq) SELECT ?, 0 WHERE NOT EXISTS "
                            "(SELECT 1 FROM main.sqlite_sequence WHERE name = ?)"),
         {seq[0], seq[0]});
    rows(db, QStringLiteral("UPDATE main.sqlite_sequence SET seq = max(seq, CAST(? AS INTEGER)) WHERE name = ?"), {seq[1], seq[0]});
  }

  // Nothing is committed unless the catalogue is whole.
  for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
    if (rowCount(db, it.key()) != it.value())
      throw DbError(QStringLiteral("the table %1 would not keep its %2 rows").arg(it.key()).arg(it.value()));
  const QList<QStringList> broken = rows(db, QStringLiteral("PRAGMA main.foreign_key_check"));
  if (!broken.isEmpty())
    throw DbError(QStringLiteral("row %1 of the table %2 refers to a missing row of the table %3")
                      .arg(broken[0][1], broken[0][0], broken[0][2]));
  const QList<QStringList> check = rows(db, QStringLiteral("PRAGMA main.quick_check"));
  if (check.size() != 1 || check[0].value(0) != u"ok")
    throw DbError(QStringLiteral("the database is damaged: %1").arg(check.value(0).value(0)));
  return changes;
}

}  // namespace

QString catalogueFault(const QString& path) {
  QFile f(path);
  if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) return QStringLiteral("the file cannot be read");
  const QByteArray head = f.read(100);
  f.close();
  if (head.mid(4, 15) == kJetName || head.mid(4, 15) == kAceName)
    return QStringLiteral("the file is an Access database, which this version cannot read");
  if (head.size() < 100 || !head.startsWith(QByteArray(kSqliteHeader, sizeof kSqliteHeader)))
    return QStringLiteral("the file is not a SQLite database");
  // Read as it lies on disk: an immutable read-only view takes no lock and
  // replays no journal into the file.
  const QByteArray uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded() + "?mode=ro&immutable=1";
  sqlite3* db = nullptr;
  QString fault;
  if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
    fault = QStringLiteral("the database cannot be opened: %1").arg(errorOf(db));
  } else {
    try {
      registerJetFunctions(db);
      const QList<QStringList> check = rows(db, QStringLiteral("PRAGMA quick_check"));
      if (check.size() != 1 || check[0].value(0) != u"ok") {
        fault = QStringLiteral("the database is damaged: %1").arg(check.value(0).value(0));
      } else {
        const QList<QStringList> tables =
            rows(db, QStringLiteral("select count(*) from sqlite_master where type = 'table' and name in ('qvo_data', 'config')"));
        if (tables.value(0).value(0) != u"2")
          fault = QStringLiteral("the database is not a Quarvo catalogue");
        else if (rows(db, QStringLiteral("select count(*) from config where N = 1")).value(0).value(0) != u"1")
          fault = QStringLiteral("the catalogue has no configuration row");
      }
    } catch (const DbError& e) {
      fault = QStringLiteral("the database cannot be read: %1").arg(e.message());
    }
  }
  sqlite3_close_v2(db);
  return fault;
}

void copyCatalogue(const QString& from, const QString& to) {
  if (!QFileInfo(from).isFile()) throw DbError(QStringLiteral("Database file not found: %1").arg(from));
  if (!createNewFile(to)) throw DbError(QStringLiteral("Cannot create %1").arg(to));
  sqlite3* source = nullptr;
  sqlite3* target = nullptr;
  QString failure;
  if (sqlite3_open_v2(QFile::encodeName(from).constData(), &source, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK)
    failure = errorOf(source);
  else if (sqlite3_open_v2(QFile::encodeName(to).constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK)
    failure = errorOf(target);
  if (failure.isEmpty()) {
    sqlite3_busy_timeout(source, 5000);
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    if (backup == nullptr) {
      failure = errorOf(target);
    } else {
      int rc;
      int waits = 0;
      // Another program writing the catalogue holds it for a moment: wait a
      // little, then give up rather than copy half of it.
      while ((rc = sqlite3_backup_step(backup, -1)) == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (rc != SQLITE_OK && ++waits > 100) break;
        if (rc != SQLITE_OK) QThread::msleep(50);
      }
      sqlite3_backup_finish(backup);
      if (rc != SQLITE_DONE) failure = rc == SQLITE_BUSY || rc == SQLITE_LOCKED ? QStringLiteral("database is locked") : errorOf(target);
      if (failure.isEmpty() && sqlite3_errcode(target) != SQLITE_OK) failure = errorOf(target);
    }
  }
  sqlite3_close_v2(source);
  sqlite3_close_v2(target);
  if (!failure.isEmpty()) {
    QFile::remove(to);
    throw DbError(failure);
  }
}

QStringList upgradeCatalogue(Connection& connection, const QString& shippedCatalogue) {
  sqlite3* db = connection.handle();
  if (db == nullptr) throw DbError(QStringLiteral("Connection is closed"));
  // Rebuilding a table drops it first: with the relations in force the drop
  // would delete or refuse rows of other tables.
  exec(db, QStringLiteral("PRAGMA foreign_keys = OFF"));
  QStringList changes;
  try {
    sqlite3_stmt* attach = nullptr;
    // Only read; the connection takes no URI, so the plain path is given,
    // after making sure the file is there (an attach would create it).
    const QByteArray file = QFile::encodeName(QFileInfo(shippedCatalogue).absoluteFilePath());
    if (!QFileInfo(shippedCatalogue).isFile()) throw DbError(QStringLiteral("Database file not found: %1").arg(shippedCatalogue));
    if (sqlite3_prepare_v2(db, "ATTACH DATABASE ? AS shipped", -1, &attach, nullptr) != SQLITE_OK) throw DbError(errorOf(db));
    sqlite3_bind_text(attach, 1, file.constData(), int(file.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(attach);
    sqlite3_finalize(attach);
    if (rc != SQLITE_DONE) throw DbError(errorOf(db));
    try {
      // Deferred: only the catalogue is written, so the shipped one, read
      // alone, stays out of the transaction. Were both in it, the commit
      // would go through a journal of the two, and a journal of the
      // catalogue that could not be removed after it would stay beside the
      // file, unreported.
      exec(db, QStringLiteral("BEGIN"));
      changes = upgradeInTransaction(db);
      exec(db, QStringLiteral("COMMIT"));
    } catch (...) {
      if (sqlite3_get_autocommit(db) == 0) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_exec(db, "DETACH DATABASE shipped", nullptr, nullptr, nullptr);
      throw;
    }
    exec(db, QStringLiteral("DETACH DATABASE shipped"));
  } catch (...) {
    sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    throw;
  }
  exec(db, QStringLiteral("PRAGMA foreign_keys = ON"));
  return changes;
}

void updateConfiguration(Connection& connection, const QString& cbdPath, const QString& abdPath,
                         const QString& dbbdPath, const QString& firstVolume) {
  const StatementDef update{"UpdateConfiguration",
                            "update config set Base_Path=:vbase_path,Archive_Path=:varchive_path,"
                            "DB_Backup_Path=:vdb_backup_path where N=1;",
                            {{"vbase_path"}, {"varchive_path"}, {"vdb_backup_path"}}};
  const StatementDef insert{"InsertFirstVolume", "insert into volumes(volume) values(:vvolume);",
                            {{"vvolume", ParamType::Integer}}};
  connection.execute(QStringLiteral("BEGIN IMMEDIATE;"));
  try {
    Statement paths(connection, update);
    paths.ParamByName(QStringLiteral("vbase_path")) = cbdPath;
    paths.ParamByName(QStringLiteral("varchive_path")) = abdPath;
    paths.ParamByName(QStringLiteral("vdb_backup_path")) = dbbdPath;
    paths.ExecSQL();
    // The one configuration row, or the new catalogue is not the shipped one.
    if (paths.RowsAffected() != 1)
      throw DbError(QStringLiteral("The configuration row of the new database was not found"));
    Statement volume(connection, insert);
    volume.ParamByName(QStringLiteral("vvolume")) = firstVolume.toInt();
    volume.ExecSQL();
    connection.execute(QStringLiteral("COMMIT;"));
  } catch (...) {
    connection.rollbackOpenTransaction();
    throw;
  }
}

}  // namespace qvo::setup
