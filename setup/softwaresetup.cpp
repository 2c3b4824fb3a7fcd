#include "setup/softwaresetup.h"

#include "platform/cataloguelock.h"
#include "platform/dialogs.h"
#include "platform/instancelock.h"
#include "platform/services.h"
#include "platform/uncaught.h"
#include "setup/cabinet.h"
#include "setup/catalogueupgrade.h"
#include "setup/directoryinuse.h"
#include "setup/migrationjournal.h"
#include "setup/setuputils.h"
#include "setup/zipbackup.h"
#include "store/connection.h"
#include "store/dberror.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <cstdio>

namespace qvo::setup {

namespace {

// A synchronized step that reports its failure as text instead of throwing.
QString runStep(const std::function<void()>& step) {
  QString failure;
  Worker::synchronize([&] {
    try {
      step();
    } catch (...) {
      failure = exceptionText(std::current_exception());
    }
  });
  return failure;
}

// Files the user keeps beside the program, which a new program folder must
// carry over (the extra drives of the manual).
const char* const kKeptBesideProgram[] = {kExtraDrivesFileName};

// Copies a file of the old program folder into the new one, replacing one
// of the cabinet's of that name; false with the reason on failure.
bool carryOver(const QString& from, const QString& to, QString* error) {
  QFile source(from);
  if (QFile::exists(to) && !QFile::remove(to)) {
    *error = QStringLiteral("%1 cannot be replaced").arg(to);
    return false;
  }
  if (!source.copy(to)) {
    *error = source.errorString();
    return false;
  }
  return true;
}

// Why the migration cannot take the lock beside a catalogue of the installation.
QString catalogueLockRefusal(const LockAttempt& attempt, const QString& database) {
  if (!attempt.held())
    return QStringLiteral("Unable to make the lock file of your Quarvo database in %1 : %2 !").arg(attempt.folder, attempt.reason);
  switch (CatalogueLock::holder(database).role) {
    case CatalogueLock::Role::Organizer:
      return organizerRunningText();
    case CatalogueLock::Role::Migration:
      return QStringLiteral("Another Quarvo Setup is migrating this installation !");
    case CatalogueLock::Role::DocumentIndex:
      return QStringLiteral("The document index of your Quarvo database is being updated : please wait for its end and start the migration again !");
    case CatalogueLock::Role::Unknown:
      break;
  }
  return QStringLiteral("Your Quarvo database %1 is locked by another program : please close it and start the migration again !")
      .arg(database);
}

}  // namespace

QString organizerRunningText() { return QStringLiteral("Quarvo is running : please close it and start the migration again !"); }

QString installedText() { return QStringLiteral("Quarvo %1 has been successfully installed.").arg(currentVersion()); }

QString migratedText(const QString& oldVersion) {
  return QStringLiteral("Quarvo has been successfully migrated from version %1 to %2.").arg(oldVersion, currentVersion());
}

QString canceledText() { return QStringLiteral("Quarvo %1 Setup has been successfully canceled.").arg(currentVersion()); }

TSoftwareSetup::TSoftwareSetup(const SetupState& state, const QSet<QString>& executables, SetupProgressView* view,
                               QObject* parent)
    : Worker(parent), state_(state), executables_(executables), view_(view) {}

void TSoftwareSetup::Execute() {
  Worker::synchronize([&] { view_->PrepareStart(); });
  try {
    outcome_ = state_.SetupMode == QStringView(kModeMigrate) ? migrate() : install();
  } catch (...) {
    // Every step reports its own failure; this is the last door.
    const QString reason = exceptionText(std::current_exception());
    outcome_ = state_.SetupMode == QStringView(kModeMigrate) ? migrationFailed(reason, false) : installFailed(reason);
  }
  Worker::synchronize([&] { view_->FinishSetup(outcome_); });
}

bool TSoftwareSetup::OnExtractProgress(int percent) {
  if (CancelRequested.load()) {
    // The question is asked on the GUI thread, over the progress window.
    bool yes = false;
    Worker::synchronize([&] {
      yes = dialogs().message(MessageRequest{QStringLiteral("Cancel Setup ?"), applicationTitle(), MsgIcon::Question,
                                             Yes | No, No, false}) == Yes;
    });
    if (yes) return false;
    CancelRequested.store(false);
  }
  Worker::synchronize([&] { view_->SetProgress(percent); });
  return true;
}

TSoftwareSetup::Extraction TSoftwareSetup::extract(const QString& target, QString* error) {
  ExtractOptions options;
  options.target = target;
  options.executables = executables_;
  options.progress = [this](int percent) { return OnExtractProgress(percent); };
  const ExtractResult r = extractCabinet(state_.CabFileName, options, error);
  if (r == ExtractResult::Stopped) return Extraction::Cancelled;
  if (r == ExtractResult::Failed) return Extraction::Failed;
  // A click on "Cancel" after the last item was reported comes too late: the
  // run goes on to the end and Cancel is disabled.
  Worker::synchronize([&] { view_->DisableCancel(); });
  CancelRequested.store(false);
  return Extraction::Done;
}

SetupOutcome TSoftwareSetup::install() {
  QString error;
  switch (extract(state_.InstallDir, &error)) {
    case Extraction::Cancelled: {
      SetupOutcome o{SetupOutcome::Cancelled, {canceledText()}, {}};
      for (const QString& dir : {state_.CBDPath, state_.ABDPath, state_.DBBDPath})
        if (!DeleteDirectoryTree(dir)) o.lines << QStringLiteral("Setup could not remove %1 !").arg(dir);
      return o;
    }
    case Extraction::Failed:
      return installFailed(QStringLiteral("Unable to extract the setup files : %1 !").arg(error));
    case Extraction::Done:
      break;
  }
  const QString databasePath = state_.InstallDir + DatabaseFileName(currentVersion());
  const QString failure = runStep([&] {
    Connection connection;
    connection.open(BuildConnectionString(databasePath));
    updateConfiguration(connection, state_.CBDPath, state_.ABDPath, state_.DBBDPath, state_.FirstVolume);
  });
  if (!failure.isEmpty())
    return installFailed(QStringLiteral("Unable to write your configuration into the database %1 : %2 !").arg(databasePath, failure));
  return SetupOutcome{SetupOutcome::Installed, {installedText()}, {}};
}

SetupOutcome TSoftwareSetup::installFailed(const QString& reason) {
  QStringList kept;
  for (const QString& dir : {state_.CBDPath, state_.ABDPath, state_.DBBDPath})
    if (!dir.isEmpty() && QFileInfo::exists(dir) && !DeleteDirectoryTree(dir)) kept << dir;
  SetupOutcome o{SetupOutcome::Failed, {QStringLiteral("Quarvo %1 has not been installed.").arg(currentVersion()), reason}, {}};
  o.lines << (kept.isEmpty() ? QStringLiteral("The directories created by Setup have been removed.")
                             : QStringLiteral("Setup could not remove %1 !").arg(kept.join(QStringLiteral(", "))));
  return o;
}

SetupOutcome TSoftwareSetup::migrate() {
  // The organizer's own locks, held for the whole run: an organizer started
  // meanwhile (from the old launcher, in this session or any other) does not
  // start instead of writing into the folder that becomes the backup. The
  // per-user lock is the one organizers of earlier versions know; the lock
  // beside the catalogue is the one every organizer of this installation
  // meets, whatever its environment.
  InstanceLock organizer(QString::fromUtf16(kProgramName));
  const LockAttempt own = organizer.acquire();
  if (own.held()) return migrationFailed(organizerRunningText(), false);
  if (!own)
    return migrationFailed(QStringLiteral("Unable to make the lock file of Quarvo in %1 : %2 !").arg(own.folder, own.reason), false);
  const QString oldDatabase = state_.InstallDir + DatabaseFileName(state_.OldVersion);
  CatalogueLock oldLock(oldDatabase, CatalogueLock::Role::Migration);
  if (const LockAttempt a = oldLock.acquire(); !a) return migrationFailed(catalogueLockRefusal(a, oldDatabase), false);
  QString error;
  journal_ = startingJournal(state_);
  if (!journal(MigrationStep::Extracting, &error)) return journalFailed(error, false);
  switch (extract(state_.MigrationDir, &error)) {
    case Extraction::Cancelled: {
      SetupOutcome o{SetupOutcome::Cancelled, {canceledText()}, {}};
      if (!DeleteDirectoryTree(state_.MigrationDir))
        o.lines << QStringLiteral("Setup could not remove %1 !").arg(state_.MigrationDir);
      else if (!removeJournal(state_.CBDPath))
        o.lines << QStringLiteral("Setup could not remove %1 !").arg(journalPath(state_.CBDPath));
      return o;
    }
    case Extraction::Failed:
      return migrationFailed(QStringLiteral("Unable to extract the setup files : %1 !").arg(error), false);
    case Extraction::Done:
      break;
  }
  // The user's catalogue is copied whole while it lies in the old folder,
  // upgraded in the new folder, and only then takes the shipped one's place.
  const QString shipped = state_.MigrationDir + DatabaseFileName(currentVersion());
  // The new folder takes the old one's name: its organizer is kept out too
  // until the run is over.
  CatalogueLock newLock(shipped, CatalogueLock::Role::Migration);
  if (const LockAttempt a = newLock.acquire(); !a) return migrationFailed(catalogueLockRefusal(a, shipped), false);
  const QString copy = state_.MigrationDir + DatabaseFileName(state_.OldVersion) + QStringLiteral(".migrating");
  const QString fault = catalogueFault(oldDatabase);
  if (!fault.isEmpty())
    return migrationFailed(QStringLiteral("Your Quarvo database %1 cannot be migrated : %2 !").arg(oldDatabase, fault), false);
  try {
    copyCatalogue(oldDatabase, copy);
  } catch (const DbError& e) {
    return migrationFailed(QStringLiteral("Unable to copy your Quarvo database %1 : %2 !").arg(oldDatabase, e.message()), false);
  }
  if (!journal(MigrationStep::CatalogueCopied, &error)) return journalFailed(error, false);
  SetupOutcome done{SetupOutcome::Migrated, {migratedText(state_.OldVersion)}, {}};
  const QString failure = runStep([&] {
    Connection connection;
    connection.open(BuildConnectionString(copy));
    done.catalogueChanges = upgradeCatalogue(connection, shipped);
  });
  if (!failure.isEmpty())
    return migrationFailed(QStringLiteral("Unable to migrate your Quarvo database : %1 !").arg(failure), false);
  if (!QFile::remove(shipped) || !moveFolder(copy, shipped))
    return migrationFailed(QStringLiteral("Unable to put the migrated database in place of %1 !").arg(shipped), false);

  for (const char* kept : kKeptBesideProgram) {
    const QString name = QString::fromLatin1(kept);
    if (!QFileInfo(state_.InstallDir + name).isFile()) continue;
    if (!carryOver(state_.InstallDir + name, state_.MigrationDir + name, &error))
      return migrationFailed(QStringLiteral("Unable to carry over your file %1 : %2 !").arg(state_.InstallDir + name, error), false);
  }
  if (!journal(MigrationStep::NewVersionReady, &error)) return journalFailed(error, false);

  // Looked at again just before the folders are swapped: whatever started
  // from the old folder since "Migrate now" would lose what it writes. No
  // trial move here: the swap's first move is the trial, and a run ended
  // between a trial move and its move back would leave the old folder under
  // a name no journal tells.
  if (isDirectoryUsed(state_.InstallDir))
    return migrationFailed(QStringLiteral("Your Quarvo install directory %1 is used by others processes !").arg(state_.InstallDir),
                           false);

  journal_.backupName = QStringLiteral("Backup_Quarvo_") + state_.OldVersion + u'_' + stampForBackup();
  backupDir_ = state_.CBDPath + journal_.backupName;
  if (!journal(MigrationStep::MovingOld, &error)) return journalFailed(error, false);
  if (!moveFolder(state_.InstallDir, backupDir_))
    return migrationFailed(QStringLiteral("Unable to move your old install directory %1 to %2 !").arg(state_.InstallDir, backupDir_), false);
  crashPointForTests(QStringLiteral("old-folder-moved"));
  // Journalled before the second move: a run ended between the two moves
  // leaves no program folder, and the journal says where both versions are.
  const bool secondMoveJournalled = journal(MigrationStep::MovingNew, &error);
  if (!secondMoveJournalled || !moveFolder(state_.MigrationDir, state_.InstallDir)) {
    const QString reason =
        secondMoveJournalled ? QStringLiteral("Unable to move the new install directory %1 to %2 !").arg(state_.MigrationDir, state_.InstallDir)
                             : journalFailedText(error);
    // The old folder goes back first; the new one is deleted after.
    if (!moveFolder(backupDir_, state_.InstallDir))
      return SetupOutcome{SetupOutcome::Failed,
                          {QStringLiteral("Quarvo has not been migrated from version %1 to %2.").arg(state_.OldVersion, currentVersion()),
                           reason, QStringLiteral("Your previous version could not be put back : it is in %1 !").arg(backupDir_),
                           newVersionIsIn(state_.MigrationDir)},
                          {}};
    return migrationFailed(reason, false);
  }
  // The lock files went along with their folders. The old folder's is
  // removed before that folder is saved: the program name now leads to the
  // new folder, whose lock is held to the end.
  newLock.followMove(state_.InstallDir + DatabaseFileName(currentVersion()));
  oldLock.followMove(backupDir_ + u'/' + DatabaseFileName(state_.OldVersion));
  oldLock.release();

  crashPointForTests(QStringLiteral("new-folder-moved"));
  if (!journal(MigrationStep::BackingUp, &error)) return migrationFailed(journalFailedText(error), true);

  Worker::synchronize([&] { view_->ShowBackupProgress(); });
  backupZip_ = backupDir_ + QStringLiteral(".zip");
  QList<ZipRecord> written;
  int shown = -1;
  const auto progress = [&](int percent) {
    if (percent == shown) return;
    shown = percent;
    SetupProgressView* view = view_;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [view, percent] { view->SetBackupProgress(percent); },
                              Qt::QueuedConnection);
  };
  if (!writeZipBackup(backupDir_, backupZip_, progress, &written, &error))
    return migrationFailed(QStringLiteral("Unable to write the backup %1 : %2 !").arg(backupZip_, error), true);
  if (!verifyZipBackup(backupZip_, written, &error)) {
    QFile::remove(backupZip_);
    return migrationFailed(QStringLiteral("The backup %1 does not match your old version : %2 !").arg(backupZip_, error), true);
  }
  // From here the old version lives in the backup alone. A journal that
  // cannot say so leaves the old folder as it is: the run is complete
  // without the deletion.
  if (!journal(MigrationStep::BackupVerified, &error)) {
    done.lines << journalFailedText(error)
               << QStringLiteral("The directory %1 has been kept ; your old version is also saved in %2.").arg(backupDir_, backupZip_);
    removeJournal(state_.CBDPath);
    return done;
  }
  if (!DeleteDirectoryTree(backupDir_))
    done.lines << QStringLiteral("The directory %1 could not be removed ; your old version is saved in %2.").arg(backupDir_, backupZip_);
  if (!removeJournal(state_.CBDPath)) done.lines << QStringLiteral("Setup could not remove %1 !").arg(journalPath(state_.CBDPath));
  return done;
}

SetupOutcome TSoftwareSetup::migrationFailed(const QString& reason, bool swapped) {
  SetupOutcome o{SetupOutcome::Failed,
                 {QStringLiteral("Quarvo has not been migrated from version %1 to %2.").arg(state_.OldVersion, currentVersion()),
                  reason},
                 {}};
  if (swapped) {
    // The new folder steps aside and the old one takes its name again.
    if (!moveFolder(state_.InstallDir, state_.MigrationDir)) {
      // The new version stays where it is, whole, with the migrated
      // catalogue; the old one is a folder beside it, not in a backup file.
      o.lines = QStringList{QStringLiteral("Quarvo %1 is in place, but your previous version could not be backed up.")
                                .arg(currentVersion()),
                            reason, newVersionIsIn(state_.InstallDir), previousVersionIsIn(backupDir_), resumeLaterText()};
      return o;
    }
    if (!moveFolder(backupDir_, state_.InstallDir)) {
      // Back where it was: the new version at least keeps the program's name.
      if (moveFolder(state_.MigrationDir, state_.InstallDir)) {
        o.lines = QStringList{QStringLiteral("Quarvo %1 is in place, but your previous version could not be backed up.")
                                  .arg(currentVersion()),
                              reason, newVersionIsIn(state_.InstallDir), previousVersionIsIn(backupDir_), resumeLaterText()};
        return o;
      }
      o.lines << newVersionIsIn(state_.MigrationDir) << previousVersionIsIn(backupDir_) << resumeLaterText();
      return o;
    }
  }
  o.lines << QStringLiteral("Your previous version is left as it was.");
  // The journal goes with the new folder: what remains is the old version
  // alone, as before the run.
  if (!DeleteDirectoryTree(state_.MigrationDir))
    o.lines << QStringLiteral("Setup could not remove %1 !").arg(state_.MigrationDir);
  else if (QFileInfo::exists(journalPath(state_.CBDPath)) && !removeJournal(state_.CBDPath))
    o.lines << QStringLiteral("Setup could not remove %1 !").arg(journalPath(state_.CBDPath));
  return o;
}

bool TSoftwareSetup::journal(MigrationStep step, QString* error) {
  journal_.step = step;
  return writeJournal(state_.CBDPath, journal_, error);
}

SetupOutcome TSoftwareSetup::journalFailed(const QString& error, bool swapped) {
  return migrationFailed(journalFailedText(error), swapped);
}

MigrationJournal startingJournal(const SetupState& state) {
  return MigrationJournal{state.OldVersion, currentVersion(), QString::fromUtf16(kProgramName),
                          QFileInfo(withoutSeparator(state.MigrationDir)).fileName(), QString(), MigrationStep::Extracting};
}

bool prepareMigrationFolder(SetupState& state) {
  state.MigrationDir = state.CBDPath + stampForMigration() + u'/';
  // Journalled before it is made: Setup started again after a run that ended
  // from here on finds the folder by the journal and removes it.
  QString error;
  if (!writeJournal(state.CBDPath, startingJournal(state), &error)) return false;
  if (createFolderExclusive(state.MigrationDir)) return true;
  removeJournal(state.CBDPath);
  return false;
}

QString resumeLaterText() {
  return QStringLiteral("Setup will try again to finish the migration the next time this CBD is chosen.");
}

QString journalFailedText(const QString& error) {
  return QStringLiteral("Unable to write the migration journal : %1 !").arg(error);
}

QString newVersionIsIn(const QString& folder) {
  return QStringLiteral("Quarvo %1 with your migrated database is in %2 .").arg(currentVersion(), folder);
}

QString previousVersionIsIn(const QString& folder) {
  return QStringLiteral("Your previous version is in %1 , not in a backup file !").arg(folder);
}

}  // namespace qvo::setup
