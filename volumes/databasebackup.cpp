#include "volumes/databasebackup.h"

#include "platform/fileops.h"
#include "platform/filetree.h"
#include "store/connection.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvo {

namespace {

constexpr int kMaxNumber = 1000;

QString sqliteError(sqlite3* db) { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory"); }

bool syncPath(const QString& path, int flags) {
  const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// A fresh, empty file of a name nobody uses, in the folder.
QString newTemporaryFile(const QString& folder, const QString& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QString path = QDir(folder).filePath(QStringLiteral(".") + name + u'.' +
                                               QString::number(QRandomGenerator::global()->generate(), 36) +
                                               QStringLiteral(".tmp"));
    if (createNewFile(path)) return path;
    if (errno != EEXIST) return QString();
  }
  return QString();
}

// The online backup of source into the empty file target, then its quick check.
QString copyAndCheck(const QString& source, const QString& target) {
  sqlite3* from = nullptr;
  sqlite3* to = nullptr;
  QString problem;
  if (sqlite3_open_v2(QFile::encodeName(source).constData(), &from, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    problem = sqliteError(from);
  } else if (sqlite3_open_v2(QFile::encodeName(target).constData(), &to, SQLITE_OPEN_READWRITE, nullptr) !=
             SQLITE_OK) {
    problem = sqliteError(to);
  } else {
    sqlite3_busy_timeout(from, 5000);
    // No journal beside the temporary file: a backup that fails is thrown
    // away whole, and a journal whose removal failed would be left behind
    // in the user's backup folder.
    const bool unjournaled = sqlite3_exec(to, "PRAGMA journal_mode=OFF;", nullptr, nullptr, nullptr) == SQLITE_OK;
    // The catalogue's own collation and functions, so that the check can
    // read its indexes.
    registerJetFunctions(to);
    sqlite3_backup* backup = unjournaled ? sqlite3_backup_init(to, "main", from, "main") : nullptr;
    if (backup == nullptr) {
      problem = sqliteError(to);
    } else {
      int rc;
      do {
        rc = sqlite3_backup_step(backup, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(50);
      } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
      sqlite3_backup_finish(backup);
      if (rc != SQLITE_DONE) problem = sqliteError(to);
    }
    if (problem.isEmpty()) {
      sqlite3_stmt* check = nullptr;
      if (sqlite3_prepare_v2(to, "PRAGMA quick_check;", -1, &check, nullptr) != SQLITE_OK) {
        problem = sqliteError(to);
      } else {
        QStringList lines;
        int rc;
        while ((rc = sqlite3_step(check)) == SQLITE_ROW)
          lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)));
        // A check that stops on the damage it reports (a cell out of its
        // page) still names what it found before it stopped.
        if (rc != SQLITE_DONE) lines << sqliteError(to);
        if (lines != QStringList{QStringLiteral("ok")}) problem = QStringLiteral("quick_check: ") + lines.join(u'\n');
        sqlite3_finalize(check);
      }
    }
  }
  if (to && sqlite3_close(to) != SQLITE_OK && problem.isEmpty()) problem = sqliteError(to);
  sqlite3_close(from);
  return problem;
}

}  // namespace

QString backupFileName(const QDateTime& at, int number) {
  QString name = QStringLiteral("Quarvo_DB12.quarvo.") + at.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
  if (number > 1) name += u'_' + QString::number(number);
  return name + QStringLiteral(".DBBackup");
}

BackupResult BackupCatalogue(const QString& catalogue, const QString& backupFolder, const QDateTime& at) {
  BackupResult result;
  if (backupFolder.isEmpty() || !makeFolderPath(QFile::encodeName(backupFolder))) {
    result.problem = QStringLiteral("The backup folder cannot be made: ") + backupFolder;
    return result;
  }
  const QString temporary = newTemporaryFile(backupFolder, backupFileName(at));
  if (temporary.isEmpty()) {
    result.problem = QStringLiteral("No file can be written in ") + backupFolder;
    return result;
  }
  result.problem = copyAndCheck(catalogue, temporary);
  if (result.problem.isEmpty() && !syncPath(temporary, O_RDONLY))
    result.problem = QStringLiteral("The backup cannot be written to disk");
  if (!result.problem.isEmpty()) {
    removeEntry(temporary);
    return result;
  }
  // Its name at last, never one an earlier backup has.
  for (int number = 1; number <= kMaxNumber; ++number) {
    const QString path = QDir(backupFolder).filePath(backupFileName(at, number));
    if (renameWithoutReplacing(temporary, path)) {
      syncPath(backupFolder, O_RDONLY | O_DIRECTORY);
      result.ok = true;
      result.path = path;
      return result;
    }
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) break;  // not taken: the rename failed otherwise
  }
  removeEntry(temporary);
  result.problem = QStringLiteral("The backup cannot be named in ") + backupFolder;
  return result;
}

}  // namespace qvo
