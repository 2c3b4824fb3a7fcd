/*
 * Runs SQLite's quick check on the catalogue through a read-only connection of its own, keeping
 * the report only when it is anything other than the single line "ok". It also finds the newest
 * backup in a folder and builds the text the user reads about a damaged catalogue.
 * damagedCatalogueText takes the backup from newestBackup and names it, or points to the manual
 * when there is none.
 */
#include "store/cataloguecheck.h"

#include "store/connection.h"
#include "store/dberror.h"
#include "store/statement.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <sqlite3.h>

#include <utility>

namespace qvo {

void CatalogueCheck::Execute() {
  try {
    ConnectionSettings settings{file, {}};
    settings.readOnly = true;
    // A catalogue the program cannot write can still be checked.
    settings.requireWritable = false;
    Connection c;
    c.open(settings);
    // The first lines of the report are enough to tell a helper where it lies.
    Statement check(c, StatementDef{"quick_check", "PRAGMA quick_check(20);", {}, CursorKind::Static});
    check.Open();
    QStringList lines;
    for (; !check.Eof(); check.Next()) lines << check.FieldByName(QStringLiteral("quick_check")).asString();
    if (lines != QStringList{QStringLiteral("ok")}) report_ = lines.join(u'\n');
  } catch (const DbError& e) {
    // The low byte of an extended SQLite result code is its primary code. Only corruption or a
    // file that is not a database counts as damage; any other error, busy for one, leaves report_
    // empty, so damaged() stays false.
    const int primary = e.code() & 0xff;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) report_ = e.message();
  }
}

QString newestBackup(const QString& backupFolder) {
  if (backupFolder.isEmpty()) return {};
  const QDir folder(backupFolder);
  // "<catalogue>.<yyyy-mm-dd_hh-nn-ss>[_<number>].DBBackup": the stamp orders
  // the backups, then the number of a second backup in the same second.
  static const QRegularExpression stamped(QStringLiteral("\\.(\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d)(?:_(\\d+))?\\.DBBackup$"));
  QString newest;
  std::pair<QString, int> newestKey;
  for (const QString& name : folder.entryList({QStringLiteral("*.DBBackup")}, QDir::Files)) {
    const QRegularExpressionMatch m = stamped.match(name);
    if (!m.hasMatch()) continue;
    // The stamp's fields are fixed-width with the year first, so comparing the strings compares
    // times. A name without a number counts as 1, so a "_2" backup sorts after the plain one made
    // in the same second.
    const std::pair<QString, int> key{m.captured(1), m.captured(2).isEmpty() ? 1 : m.captured(2).toInt()};
    // On equal keys the first name listed is kept.
    if (newest.isEmpty() || key > newestKey) {
      newest = name;
      newestKey = key;
    }
  }
  return newest.isEmpty() ? QString() : QDir::cleanPath(folder.absoluteFilePath(newest));
}

QString damagedCatalogueText(const QString& catalogue, const QString& backupFolder) {
  const QString backup = newestBackup(backupFolder);
  const QString damaged = QStringLiteral("The catalogue is damaged (%1).\n").arg(catalogue);
  if (backup.isEmpty())
    return damaged + QStringLiteral("No backup was found in %1. The manual tells in \"12. Backups\" how to go back to a backup.")
                         .arg(backupFolder.isEmpty() ? QStringLiteral("the backup folder") : QDir::cleanPath(backupFolder));
  return damaged + QStringLiteral("Go back to your newest backup, %1: quit Quarvo, put the damaged catalogue aside and "
                                  "copy the backup in its place under the name %2, as the manual tells in \"12. Backups\".")
                       .arg(backup, QFileInfo(catalogue).fileName());
}

}  // namespace qvo
