/*
 * Turns a SQLite connection's failure into a DbError and words it for the user. lastDbError reads
 * the connection's last message, extended code and main file name. causeText picks a cause and
 * remedy from the primary code, and looks at the file on disk to tell the read-only and
 * cannot-open cases apart. userText puts a line saying what failed above that cause, except when
 * the catalogue is held.
 */
#include "store/dberror.h"

#include <QFileInfo>
#include <sqlite3.h>

namespace qvo {

namespace {

// " (file)", or nothing when the failure names no file.
QString named(const QString& file) { return file.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(file); }

}  // namespace

DbError lastDbError(sqlite3* db, const QString& statement, bool writing) {
  const QString raw = QString::fromUtf8(sqlite3_errmsg(db));
  const char* file = sqlite3_db_filename(db, "main");
  // With no statement name the database's message stands alone. A null file name becomes an empty
  // string, so the cause text names no file.
  return DbError(statement.isEmpty() ? raw : QStringLiteral("%1: %2").arg(statement, raw), sqlite3_extended_errcode(db),
                 file ? QString::fromUtf8(file) : QString(), writing);
}

bool DbError::catalogueHeld() const {
  // The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT (517) & 0xff gives
  // SQLITE_BUSY (5).
  const int primary = code_ & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

QString DbError::causeText() const {
  switch (code_ & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return QStringLiteral("The catalogue is in use by another program%1. Close it and try again.").arg(named(file_));
    case SQLITE_READONLY: {
      // SQLite cannot tell a file it may not write from a folder that refuses
      // its journal; the file's own mode can.
      const QFileInfo info(file_);
      // A writable file means the refusal came from its folder, which is named by its absolute
      // path. An empty or absent file falls through to the file's own message.
      if (!file_.isEmpty() && info.exists() && info.isWritable())
        return QStringLiteral("The catalogue's folder is read-only%1: allow writing in it and try again.")
            .arg(named(info.absolutePath()));
      return QStringLiteral("The catalogue file is read-only%1: allow writing to it and try again.").arg(named(file_));
    }
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return QStringLiteral("The catalogue is damaged%1: go back to a backup as the manual says in \"12. Backups\".")
          .arg(named(file_));
    case SQLITE_FULL:
      return QStringLiteral("The disk that holds the catalogue is full%1: free some room on it and try again.")
          .arg(named(file_));
    case SQLITE_IOERR:
      return QStringLiteral("The disk that holds the catalogue reported an error%1: check the disk and try again.")
          .arg(named(file_));
    case SQLITE_CANTOPEN:
      // A named file that does not exist is reported missing. Otherwise, reading or writing rights
      // are blamed.
      if (!file_.isEmpty() && !QFileInfo::exists(file_))
        return QStringLiteral("The catalogue file is missing%1: put it back beside the program, or go back to a backup.")
            .arg(named(file_));
      return QStringLiteral("The catalogue file cannot be opened%1: check that you may read and write it.")
          .arg(named(file_));
    case SQLITE_CONSTRAINT:
      return QStringLiteral("The catalogue refused it: a value is already there, is missing, or is still in use.");
    default:
      return QStringLiteral("The details of this message say what the catalogue reported.");
  }
}

QString DbError::userText() const {
  // A held catalogue gets its one sentence, with no line saying what failed.
  if (catalogueHeld()) return causeText();
  // A failure Quarvo found itself does not say whether it was reading.
  const QString what = code_ == 0 ? QStringLiteral("Quarvo could not use its catalogue.")
                       : writing_ ? QStringLiteral("Quarvo could not save the change in its catalogue.")
                                  : QStringLiteral("Quarvo could not read its catalogue.");
  return what + u'\n' + causeText();
}

}  // namespace qvo
