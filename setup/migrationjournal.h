// The journal of a migration: a small file in the common base that says how
// far the migration got, written before and after each step that changes the
// common base, so that a migration ended half-way (the program killed, the
// power lost) is finished or undone when Setup is started again.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace qvo::setup {

// The journal's name in the common base.
inline constexpr char16_t kJournalFileName[] = u"Quarvo_Migration.journal";

// The steps in the order a migration reaches them. Each is written when it
// begins (the folder moves) or when what precedes it is complete and on disk.
enum class MigrationStep {
  Extracting,       // the new program folder is being filled
  CatalogueCopied,  // the user's catalogue is copied whole beside the new program
  NewVersionReady,  // the new folder is complete, the migrated catalogue in place
  MovingOld,        // the old program folder is about to become the backup folder
  MovingNew,        // the old folder is the backup folder; the new one takes its name next
  BackingUp,        // the new version is in place; the old folder is being saved as a ZIP
  BackupVerified,   // the ZIP is read back whole; the old folder is being removed
};

// The step's name as the journal writes it.
QString stepName(MigrationStep step);

struct MigrationJournal {
  QString oldVersion;
  QString newVersion;
  // Names of entries of the common base, never paths: the common base may be
  // reached by another path when Setup is started again.
  QString installName;
  QString migrationName;
  QString backupName;  // empty until the old folder is given its backup name
  MigrationStep step = MigrationStep::Extracting;
};

QString journalPath(const QString& cbd);

// Writes the journal in the common base (ending with a separator): a
// temporary file, flushed to the disk, renamed over the journal, and the
// folder flushed. False with the reason on failure.
[[nodiscard]] bool writeJournal(const QString& cbd, const MigrationJournal& journal, QString* error);

// The journal of the common base; nothing when there is none (error left
// empty) or when it cannot be read (error set).
std::optional<MigrationJournal> readJournal(const QString& cbd, QString* error);

// Removes the journal and flushes the folder; true when it is gone.
bool removeJournal(const QString& cbd);

}  // namespace qvo::setup
