// The install and migrate worker: unpacks the setup cabinet, writes a new
// installation's configuration or carries an earlier catalogue over, swaps
// the program folders and keeps the old one as a ZIP backup. Every step is
// checked; a failing step ends the run with a failure line and undoes what
// the run created.
#pragma once

#include "platform/worker.h"
#include "setup/migrationjournal.h"
#include "setup/setupstate.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>

namespace qvo::setup {

struct SetupOutcome {
  enum Kind { Installed, Migrated, Cancelled, Failed };
  Kind kind = Failed;
  // The end window's text, one line each.
  QStringList lines;
  // What the catalogue upgrade changed (a migration), for whoever asks.
  QStringList catalogueChanges;
  // Shortcut and start are offered only after a run that laid an
  // installation down.
  bool offersLastOperations() const { return kind == Installed || kind == Migrated; }
};

// The progress window as the worker sees it. Every call runs on the GUI
// thread; the worker waits for it, except for the backup bar.
class SetupProgressView {
 public:
  virtual ~SetupProgressView() = default;
  // The bar at 0 and the window refusing to close until the end.
  virtual void PrepareStart() = 0;
  virtual void SetProgress(int percent) = 0;
  // "Cancel" disabled: from here on the run cannot be cancelled.
  virtual void DisableCancel() = 0;
  virtual void ShowBackupProgress() = 0;
  virtual void SetBackupProgress(int percent) = 0;
  // The outcome shown in the end window; the progress window may close.
  virtual void FinishSetup(const SetupOutcome& outcome) = 0;
};

class TSoftwareSetup : public Worker {
  Q_OBJECT
 public:
  // The state is copied: the run reads it as it was when it started.
  TSoftwareSetup(const SetupState& state, const QSet<QString>& executables, SetupProgressView* view,
                 QObject* parent = nullptr);

  // Set by the progress window's "Cancel"; examined after each extracted item.
  std::atomic<bool> CancelRequested{false};

  const SetupOutcome& outcome() const { return outcome_; }
  // The backup folder a migration moved the old program folder to.
  const QString& backupDir() const { return backupDir_; }

 protected:
  void Execute() override;

 private:
  enum class Extraction { Done, Cancelled, Failed };
  Extraction extract(const QString& target, QString* error);
  // Runs on the worker thread after each extracted item.
  bool OnExtractProgress(int percent);

  SetupOutcome install();
  SetupOutcome migrate();
  SetupOutcome installFailed(const QString& reason);
  SetupOutcome migrationFailed(const QString& reason, bool swapped);
  // Writes the journal at the step; false with the reason on failure.
  bool journal(MigrationStep step, QString* error);
  SetupOutcome journalFailed(const QString& error, bool swapped);

  SetupState state_;
  QSet<QString> executables_;
  SetupProgressView* view_;
  SetupOutcome outcome_;
  QString backupDir_;
  QString backupZip_;
  MigrationJournal journal_;
};

// The journal a migration of that state starts with.
MigrationJournal startingJournal(const SetupState& state);
// Names the new folder of a migration by the time and makes it in the common
// base, the migration journalled first; false when either cannot be written
// (nothing is then left).
[[nodiscard]] bool prepareMigrationFolder(SetupState& state);

// The end window's lines.
QString installedText();
QString migratedText(const QString& oldVersion);
QString canceledText();
// A migration that meets a running organizer.
QString organizerRunningText();
// Where a migration that could not be completed left each version.
QString newVersionIsIn(const QString& folder);
QString previousVersionIsIn(const QString& folder);
QString journalFailedText(const QString& error);
// A migration left half-way whose journal stays in the common base.
QString resumeLaterText();

}  // namespace qvo::setup
