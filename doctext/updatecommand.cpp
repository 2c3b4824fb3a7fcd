/*
 * Brings the document text index up to date without a window. It first takes the instance lock and
 * then the lock beside the catalogue, returning 2 when either is already held and 1 when either
 * lock file cannot be made. It then reads the subject folders from the catalogue opened read-only,
 * closes the catalogue, opens the index beside it and runs the indexer over those folders.
 * Progress and the outcome go to standard error, and 0 is returned only after a successful run.
 */
#include "doctext/updatecommand.h"

#include "doctext/indexer.h"
#include "platform/cataloguelock.h"
#include "platform/instancelock.h"
#include "store/connection.h"
#include "store/dberror.h"

#include <QLocale>

#include <cstdio>

namespace qvo::doctext {
namespace {

void say(const QString& line) {
  // Each line is flushed at once, so progress lines appear as they are written even when standard
  // error is redirected.
  std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
  std::fflush(stderr);
}

}  // namespace

int updateDocumentIndex(const QString& catalogueFile, const ReadOptions* readOptions) {
  // The organizer indexes on its own while it runs; the lock also keeps it
  // from starting while this run writes the index.
  InstanceLock lock(QStringLiteral("Quarvo"));
  const LockAttempt own = lock.acquire();
  if (own.held()) {
    say(QStringLiteral("Quarvo is running: it keeps the document index up to date itself. Close it and run again."));
    return 2;
  }
  // The attempt neither succeeded nor found another holder, so the folder and reason it reports
  // tell the user why the lock file could not be made.
  if (!own) {
    say(QStringLiteral("The document index cannot be updated: the lock file cannot be made in %1 (%2).").arg(own.folder, own.reason));
    return 1;
  }
  // The same beside the catalogue, for an organizer of another session and
  // for a migration of the installation.
  CatalogueLock catalogueLock(catalogueFile, CatalogueLock::Role::DocumentIndex);
  const LockAttempt beside = catalogueLock.acquire();
  if (beside.held()) {
    // The holder's role only picks the message: a migration asks to wait, anything else is treated
    // as the organizer running.
    const CatalogueLock::Holder holder = CatalogueLock::holder(catalogueFile);
    say(holder.role == CatalogueLock::Role::Migration
            ? QStringLiteral("The document index cannot be updated now: Quarvo Setup is migrating the installation. Run again when it is over.")
            : QStringLiteral("Quarvo is running: it keeps the document index up to date itself. Close it and run again."));
    return 2;
  }
  if (!beside) {
    say(QStringLiteral("The document index cannot be updated: the lock file cannot be made in %1 (%2).").arg(beside.folder, beside.reason));
    return 1;
  }
  Connection catalogue;
  QList<SubjectFolder> subjects;
  QString error;
  try {
    ConnectionSettings settings = catalogueSettings(catalogueFile);
    // Only the subject folders are read from the catalogue, so it is opened read-only and need not
    // be writable.
    settings.readOnly = true;
    settings.requireWritable = false;
    catalogue.open(settings);
  } catch (const DbError& e) {
    say(QStringLiteral("The document index cannot be updated: the catalogue cannot be read (%1).").arg(e.message()));
    return 1;
  }
  if (!subjectFolders(catalogue, subjects, &error)) {
    say(QStringLiteral("The document index cannot be updated: %1.").arg(error));
    return 1;
  }
  // The subject list is now in memory, so the catalogue is closed before the long indexing run.
  catalogue.close();
  TextIndex index;
  if (!index.open(indexPathFor(catalogueFile))) {
    say(QStringLiteral("The document index cannot be updated: %1.").arg(index.errorText()));
    return 1;
  }
  lowerThreadPriority();
  DocumentIndexer indexer;
  if (readOptions) indexer.options = *readOptions;
  // The default locale groups the counts, for example 12345 shown as "12,345" in an English
  // locale; it is captured by reference and outlives the update call.
  const QLocale locale;
  indexer.progress = [&locale](int done, int total) {
    // A total of 0 means there is nothing to index, so no progress line is printed.
    if (total > 0) say(QStringLiteral("Indexing documents: %1 of %2").arg(locale.toString(done), locale.toString(total)));
  };
  const IndexRun run = indexer.update(index, subjects);
  if (!run.ok) {
    say(QStringLiteral("The document index cannot be updated: %1.").arg(run.error));
    return 1;
  }
  say(QStringLiteral("The document index is up to date: %1 documents read, %2 skipped, %3 dropped.")
          .arg(run.read)
          .arg(run.skipped)
          .arg(run.dropped));
  return 0;
}

}  // namespace qvo::doctext
