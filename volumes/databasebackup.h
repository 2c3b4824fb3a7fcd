// The catalogue copied into the database backup directory under a name
// stamped with the date and time. The copy is SQLite's own online backup,
// written under a temporary name, checked, and only then given its name,
// which never replaces an earlier backup.
#pragma once

#include <QDateTime>
#include <QString>

namespace qvo {

// "Quarvo_DB12.quarvo.<yyyy-mm-dd_hh-nn-ss>.DBBackup"; a second backup in the
// same second is number 2 ("..._hh-nn-ss_2.DBBackup"), and so on.
QString backupFileName(const QDateTime& at, int number = 1);

struct BackupResult {
  bool ok = false;
  QString path;     // the backup written
  QString problem;  // why there is none (for the log; the user sees one message)
};

// Copies the catalogue file into the folder, made with its parents when it is
// missing. Nothing is left behind by a failed backup but the folders made.
BackupResult BackupCatalogue(const QString& catalogue, const QString& backupFolder, const QDateTime& at);

}  // namespace qvo
