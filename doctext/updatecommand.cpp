#include "doctext/updatecommand.h"

#include "doctext/indexer.h"
#include "platform/instancelock.h"
#include "store/connection.h"
#include "store/dberror.h"

#include <QLocale>

#include <cstdio>

namespace qvo::doctext {
namespace {

void say(const QString& line) {
  std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
  std::fflush(stderr);
}

}  // namespace

int updateDocumentIndex(const QString& catalogueFile, const ReadOptions* readOptions) {
  // The organizer indexes on its own while it runs; the lock also keeps it
  // from starting while this run writes the index.
  InstanceLock lock(QStringLiteral("Quarvo"));
  if (!lock.acquire()) {
    say(QStringLiteral("Quarvo is running: it keeps the document index up to date itself. Close it and run again."));
    return 2;
  }
  Connection catalogue;
  QList<SubjectFolder> subjects;
  QString error;
  try {
    ConnectionSettings settings = catalogueSettings(catalogueFile);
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
  catalogue.close();
  TextIndex index;
  if (!index.open(indexPathFor(catalogueFile))) {
    say(QStringLiteral("The document index cannot be updated: %1.").arg(index.errorText()));
    return 1;
  }
  lowerThreadPriority();
  DocumentIndexer indexer;
  if (readOptions) indexer.options = *readOptions;
  const QLocale locale;
  indexer.progress = [&locale](int done, int total) {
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
