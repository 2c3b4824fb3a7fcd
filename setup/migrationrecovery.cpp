/*
 * Finishes or undoes an interrupted migration from its journal. recoverInterruptedMigration drops
 * a half-written journal, reads the journal and hands it to Recovery, which builds the install,
 * migration, backup and ZIP paths under the common base. run first checks any lock files left
 * beside the catalogues, then chooses undo, finish or removeBackupFolder from the step and the
 * folders found. Each way ends in settle, which removes the journal and marks the result settled,
 * or in stuck, which keeps the journal and says where each version is. Both add their messages to
 * r_, which collects the user's lines along the way.
 */
#include "setup/migrationrecovery.h"

#include "platform/cataloguelock.h"
#include "setup/migrationjournal.h"
#include "setup/setupstate.h"
#include "setup/setuputils.h"
#include "setup/softwaresetup.h"
#include "setup/zipbackup.h"

#include <QFile>
#include <QFileInfo>

namespace qvo::setup {

namespace {

// An empty path (backup_ before the folder is named) and a symbolic link to a folder both count as
// no folder.
bool isFolder(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir() && !QFileInfo(path).isSymLink(); }

// A program folder with its program file and the catalogue of that version.
bool holdsVersion(const QString& folder, const QString& version) {
  const QString program = QString::fromUtf16(kProgramName);
  // Both the program file and that version's catalogue must be regular files.
  return QFileInfo(folder + u'/' + program).isFile() && QFileInfo(folder + u'/' + DatabaseFileName(version)).isFile();
}

class Recovery {
 public:
  Recovery(const QString& cbd, const MigrationJournal& journal)
      : cbd_(cbd),
        j_(journal),
        install_(cbd + journal.installName),
        migration_(cbd + journal.migrationName),
        backup_(journal.backupName.isEmpty() ? QString() : cbd + journal.backupName),
        zip_(backup_ + QStringLiteral(".zip")) {
    // Every result from a Recovery reports that a journal was found.
    r_.found = true;
    r_.lines << QStringLiteral("The migration of Quarvo from version %1 to %2 in %3 was interrupted.")
                    .arg(j_.oldVersion, j_.newVersion, cbd_);
  }

  MigrationRecovery run() {
    // The lock files the ended run held beside the catalogues stay behind
    // it; none may go into the backup or be taken for a running program.
    for (const QString& folder : {install_, migration_, backup_}) {
      // backup_ is empty while the journal holds no backup name.
      if (folder.isEmpty()) continue;
      for (const QString& version : {j_.oldVersion, j_.newVersion}) {
        const QString catalogue = folder + u'/' + DatabaseFileName(version);
        if (!QFileInfo::exists(CatalogueLock::lockFilePath(catalogue))) continue;
        // If the lock cannot be taken, recovery stops through stuck before any folder is touched;
        // if it can, it is released at once.
        CatalogueLock stale(catalogue, CatalogueLock::Role::Migration);
        if (!stale.acquire())
          return stuck(QStringLiteral("Your Quarvo database %1 is locked by another program : please close it and start Setup again !")
                           .arg(catalogue));
        stale.release();
      }
    }
    const bool hasInstall = isFolder(install_);
    const bool hasBackup = isFolder(backup_);
    // Before the old folder was moved, or after an undo put it back.
    const bool oldInPlace = j_.step < MigrationStep::MovingOld || (j_.step < MigrationStep::BackupVerified && !hasBackup && hasInstall);
    if (oldInPlace) return undo();
    // At BackupVerified the ZIP was already read back whole, so only the backup folder is left to
    // remove.
    if (j_.step == MigrationStep::BackupVerified) return removeBackupFolder();
    return finish();
  }

 private:
  MigrationRecovery undo() {
    // Nothing is removed unless the install folder holds the old program and its catalogue.
    if (!holdsVersion(install_, j_.oldVersion)) {
      r_.lines << QStringLiteral("Your previous version is not found in %1 ; nothing has been changed.").arg(withSeparator(install_));
      if (isFolder(migration_)) r_.lines << newVersionIsIn(withSeparator(migration_));
      return r_;
    }
    r_.lines << QStringLiteral("It has been undone : your previous version is in %1 .").arg(withSeparator(install_));
    if (isFolder(migration_)) {
      // Copies only: the extracted files and a copy of the catalogue.
      if (DeleteDirectoryTree(migration_))
        r_.lines << QStringLiteral("The unfinished new version %1 has been removed.").arg(withSeparator(migration_));
      else
        r_.lines << QStringLiteral("Setup could not remove %1 !").arg(withSeparator(migration_));
    }
    return settle();
  }

  MigrationRecovery finish() {
    // No install folder means the old folder became the backup while the new one was not yet
    // renamed; the move happens only if the backup exists and the migration folder holds the new
    // version.
    if (!isFolder(install_)) {
      // Between the two moves: the new folder takes the program's name.
      if (!isFolder(backup_) || !holdsVersion(migration_, j_.newVersion) || !moveFolder(migration_, install_))
        return stuck(QStringLiteral("Setup could not give the new version the name %1 !").arg(withSeparator(install_)));
      r_.lines << QStringLiteral("The new version has been given its name %1 .").arg(withSeparator(install_));
    } else if (isFolder(migration_) || !holdsVersion(install_, j_.newVersion)) {
      return stuck(QStringLiteral("Setup cannot tell which version is in %1 !").arg(withSeparator(install_)));
    }
    // The backup folder is whole until the backup is verified: what a ZIP
    // written before holds is in it.
    const QString part = zip_ + QStringLiteral(".part");
    // A ZIP or .part from before may be incomplete or unverified; the backup folder is still
    // whole, so both are written again from it.
    if (QFileInfo::exists(part)) {
      if (!QFile::remove(part)) return stuck(QStringLiteral("Setup could not remove %1 !").arg(part));
      r_.lines << QStringLiteral("The unfinished backup %1 has been removed.").arg(part);
    }
    if (QFileInfo::exists(zip_)) {
      if (!QFile::remove(zip_)) return stuck(QStringLiteral("Setup could not remove %1 !").arg(zip_));
      r_.lines << QStringLiteral("The unverified backup %1 has been removed, to be written again.").arg(zip_);
    }
    QList<ZipRecord> written;
    QString error;
    // written lists what went into the ZIP, and verifyZipBackup checks the file against that list.
    if (!writeZipBackup(backup_, zip_, {}, &written, &error))
      return stuck(QStringLiteral("Unable to write the backup %1 : %2 !").arg(zip_, error));
    if (!verifyZipBackup(zip_, written, &error)) {
      // The ZIP that failed is removed, so the next start writes it again; the backup folder
      // stays.
      QFile::remove(zip_);
      return stuck(QStringLiteral("The backup %1 does not match your old version : %2 !").arg(zip_, error));
    }
    MigrationJournal verified = j_;
    verified.step = MigrationStep::BackupVerified;
    // The step is recorded before the backup folder is removed, so a stop during removal resumes
    // in removeBackupFolder.
    if (!writeJournal(cbd_, verified, &error)) {
      // The old folder is kept: the journal could not say the ZIP is whole.
      r_.lines << QStringLiteral("It has been completed : Quarvo %1 with your migrated database is in %2 .")
                      .arg(j_.newVersion, withSeparator(install_))
               << journalFailedText(error)
               << QStringLiteral("The directory %1 has been kept ; your old version is also saved in %2.").arg(backup_, zip_);
      return settle();
    }
    return removeBackupFolder();
  }

  MigrationRecovery removeBackupFolder() {
    // Reached directly from run at BackupVerified, so the ZIP is checked for before any deletion.
    if (!QFileInfo(zip_).isFile()) return stuck(QStringLiteral("The backup %1 is not found !").arg(zip_));
    r_.lines << QStringLiteral("It has been completed : Quarvo %1 with your migrated database is in %2 .")
                    .arg(j_.newVersion, withSeparator(install_))
             << QStringLiteral("Your previous version is saved in %1 .").arg(zip_);
    if (isFolder(backup_)) {
      // A folder that cannot be removed still settles, since the verified ZIP holds the old
      // version.
      if (DeleteDirectoryTree(backup_))
        r_.lines << QStringLiteral("The directory %1 has been removed.").arg(backup_);
      else
        r_.lines << QStringLiteral("The directory %1 could not be removed ; your old version is saved in %2.").arg(backup_, zip_);
    }
    return settle();
  }

  // Left as it is, with the journal, saying where each version is.
  MigrationRecovery stuck(const QString& reason) {
    r_.lines << reason;
    // The install folder is reported as the new version only past MovingOld, with no migration
    // folder left and the new program and catalogue inside.
    if (isFolder(install_))
      r_.lines << (j_.step >= MigrationStep::MovingOld && !isFolder(migration_) && holdsVersion(install_, j_.newVersion)
                       ? newVersionIsIn(withSeparator(install_))
                       : QStringLiteral("The directory %1 is in place.").arg(withSeparator(install_)));
    if (isFolder(migration_)) r_.lines << newVersionIsIn(withSeparator(migration_));
    if (isFolder(backup_)) r_.lines << previousVersionIsIn(backup_);
    r_.lines << resumeLaterText();
    return r_;
  }

  MigrationRecovery settle() {
    // If the journal stays, settled stays false and the next start finds it again.
    if (!removeJournal(cbd_)) {
      r_.lines << QStringLiteral("Setup could not remove %1 !").arg(journalPath(cbd_));
      return r_;
    }
    r_.settled = true;
    return r_;
  }

  QString cbd_;
  MigrationJournal j_;
  QString install_;
  QString migration_;
  QString backup_;
  QString zip_;
  MigrationRecovery r_;
};

}  // namespace

MigrationRecovery recoverInterruptedMigration(const QString& cbd) {
  const QString base = withSeparator(cbd);
  // A journal being written when the run ended: the journal before it, if
  // any, still tells where the run was.
  QFile::remove(journalPath(base) + QStringLiteral(".part"));
  QString error;
  const std::optional<MigrationJournal> journal = readJournal(base, &error);
  if (!journal) {
    MigrationRecovery r;
    // No journal and no error: found stays false and nothing is done.
    if (error.isEmpty()) return r;
    r.found = true;
    r.lines << QStringLiteral("The journal %1 of an interrupted migration cannot be read : %2 !").arg(journalPath(base), error)
            << QStringLiteral("Nothing has been changed.");
    return r;
  }
  return Recovery(base, *journal).run();
}

}  // namespace qvo::setup
