// Finishing or undoing a migration that ended half-way, from its journal in
// the common base, and saying where everything is.
#pragma once

#include <QStringList>

namespace qvo::setup {

struct MigrationRecovery {
  // A journal was there.
  bool found = false;
  // The migration is finished or undone and its journal removed; otherwise
  // the journal stays and the lines say what is where.
  bool settled = false;
  // For the user, one line each.
  QStringList lines;
};

// Reads the journal of the common base (ending with a separator) and, when
// there is one, finishes or undoes the migration it describes:
// - until the old program folder is moved, the old version is whole under
//   its name and the user may have used it since: the new folder, which
//   holds only copies, is removed;
// - once the old folder is the backup folder, the new version is complete
//   with its verified catalogue: it takes the program's name, the backup is
//   written again from the backup folder and read back, and only then is the
//   backup folder removed;
// - where the old folder is back under its name (an undo that was ending),
//   the undo is completed.
// Nothing is removed of which no other copy is verified.
MigrationRecovery recoverInterruptedMigration(const QString& cbd);

}  // namespace qvo::setup
