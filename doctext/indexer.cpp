/*
 * Maps the catalogue's subjects to their folders and brings a TextIndex in line with them.
 * subjectFolders builds the list from the catalogue, and DocumentIndexer::update works in two
 * phases. The first is a scan that reads nothing: it compares each document's size, time and
 * extractor version with the index's rows, and drops the rows of files and subjects that are gone.
 * The second sends each new or changed file through one DocumentReader and stores its text. The
 * progress, paused and cancelled callbacks are only consulted between documents.
 */
#include "doctext/indexer.h"

#include "store/config.h"
#include "store/connection.h"
#include "subjects/subjectfolders.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QThread>
#include <QTimeZone>
#include <sqlite3.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qvo::doctext {
namespace {

// Uses the column's byte count rather than a terminator; a NULL column gives a null QString.
QString columnText(sqlite3_stmt* s, int c) {
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
  return t ? QString::fromUtf8(t, sqlite3_column_bytes(s, c)) : QString();
}

// A file the scan found new or changed: the row it will be stored as, and the absolute path the
// helper must open.
struct Pending {
  FileRecord record;
  QString absolutePath;
};

}  // namespace

// Appends to out without clearing it; after a failure out may already hold the subjects read
// before it. Each subject's base is chosen by subjectBase from the subject's volume, the highest
// volume and the two configured bases.
bool subjectFolders(Connection& catalogue, QList<SubjectFolder>& out, QString* error) {
  sqlite3* db = catalogue.handle();
  auto failed = [&](const char* what) {
    if (error) *error = QStringLiteral("%1: %2").arg(QString::fromUtf8(what), QString::fromUtf8(sqlite3_errmsg(db)));
    return false;
  };
  QString common, archive;
  qint64 current = 0;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "select base_path, archive_path from config where N = 1", -1, &s, nullptr) != SQLITE_OK)
    return failed("cannot read the configuration");
  if (sqlite3_step(s) == SQLITE_ROW) {
    common = withTrailingSeparator(columnText(s, 0));
    archive = withTrailingSeparator(columnText(s, 1));
  }
  sqlite3_finalize(s);
  if (sqlite3_prepare_v2(db, "select max(volume) from volumes", -1, &s, nullptr) != SQLITE_OK)
    return failed("cannot read the volumes");
  // With no volumes, max() gives NULL, which reads as 0.
  if (sqlite3_step(s) == SQLITE_ROW) current = sqlite3_column_int64(s, 0);
  sqlite3_finalize(s);
  if (sqlite3_prepare_v2(db, "select id, volume, num_ordre from qvo_data where volume is not null and num_ordre is not null",
                         -1, &s, nullptr) != SQLITE_OK)
    return failed("cannot read the subjects");
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    const qint64 volume = sqlite3_column_int64(s, 1);
    const QString base = subjectBase(volume, current, common, archive);
    if (base.size() <= 1) continue;  // no base set yet
    out.append({sqlite3_column_int64(s, 0), subjectFolder(base, volume, sqlite3_column_int64(s, 2)), base});
  }
  sqlite3_finalize(s);
  if (rc != SQLITE_DONE) return failed("cannot read the subjects");
  return true;
}

// Example: a folder with an unchanged a.pdf, a b.pdf with a new mtime, and a recorded c.pdf no
// longer on disk queues only b.pdf and drops c.pdf. A failed index write ends the run with ok
// false; rows written before it stay.
IndexRun DocumentIndexer::update(TextIndex& index, const QList<SubjectFolder>& subjects) {
  IndexRun run;
  auto stop = [&] { return cancelled && cancelled(); };
  QList<Pending> pending;
  QSet<qint64> known;
  // First what is there and what changed, which takes no reading.
  for (const SubjectFolder& subject : subjects) {
    // Every subject given is marked known before any check, so one whose folder is missing keeps
    // its rows through the purge of stale subjects below.
    known.insert(subject.id);
    if (stop()) break;
    const QFileInfo folder(subject.folder);
    QHash<QString, FileRecord> recorded;
    // Each file found on disk is taken out of recorded, so whatever remains after the walk is a
    // file that has gone.
    for (const FileRecord& r : index.files(subject.id)) recorded.insert(r.path, r);
    if (!folder.isDir()) {
      // A subject whose base is there but whose folder is not has no
      // documents; one on an absent disk keeps what was read.
      if (!recorded.isEmpty() && QFileInfo(subject.base).isDir()) {
        run.dropped += int(recorded.size());
        if (!index.removeSubject(subject.id)) return {false, false, index.errorText()};
      }
      continue;
    }
    const QDir root(subject.folder);
    QDirIterator it(subject.folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      const QFileInfo info = it.fileInfo();
      // A link may lead anywhere: only the subject's own files are read.
      if (info.isSymLink() || !isDocumentName(path)) continue;
      const QString relative = root.relativeFilePath(path);
      const FileRecord now{subject.id, relative, info.size(), info.lastModified().toMSecsSinceEpoch(),
                           kExtractorVersion};
      const auto found = recorded.constFind(relative);
      // Queued when there is no row, or when the row differs in size, mtime or extractor version;
      // raising kExtractorVersion therefore queues every file again.
      if (found == recorded.cend() || !(*found == now)) pending.append({now, path});
      recorded.remove(relative);
    }
    for (const FileRecord& gone : recorded) {
      ++run.dropped;
      if (!index.remove(gone.subjectId, gone.path)) return {false, false, index.errorText()};
    }
  }
  // Returning before the purge matters: after an early stop, known lacks the subjects not yet
  // reached, and the purge would drop their rows.
  if (stop()) return {true, true, {}};
  // Subjects no longer in the catalogue.
  for (const qint64 id : index.subjects()) {
    if (known.contains(id)) continue;
    if (!index.removeSubject(id)) return {false, false, index.errorText()};
  }
  const int total = int(pending.size());
  // One reader for the whole run, so one helper process serves many files instead of one each.
  DocumentReader reader(options);
  for (int i = 0; i < total; ++i) {
    while (paused && paused() && !stop()) QThread::msleep(500);
    if (stop()) {
      run.cancelled = true;
      break;
    }
    if (progress) progress(i, total);
    const Pending& p = pending[i];
    const Extraction e = reader.read(p.absolutePath);
    if (e.status == Extraction::Skipped) {
      ++run.skipped;
      qWarning().noquote() << "Document index: skipped" << p.absolutePath << "-" << e.reason;
    } else {
      ++run.read;
    }
    // A skipped file is recorded without text, so it is not read again
    // until it changes.
    if (!index.put(p.record, e.status == Extraction::Text ? e.text : QString()))
      return {false, false, index.errorText(), run.read, run.skipped, run.dropped};
  }
  if (progress) progress(run.cancelled ? 0 : total, total);
  return run;
}

// Both calls name the thread id that gettid returns, so the window's threads keep their priority.
void lowerThreadPriority() {
  // On Linux both are the calling thread's own.
  setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 10);
  // ioprio_set(IOPRIO_WHO_PROCESS, this thread, IOPRIO_CLASS_IDLE << 13).
  syscall(SYS_ioprio_set, 1, int(syscall(SYS_gettid)), 3 << 13);
}

// Without an index file there are no rows to copy, so nothing is done. Otherwise the index is
// opened writable on the calling thread and closed when index leaves scope.
void copyIndexedSubject(const QString& indexFile, qint64 from, qint64 to) {
  if (indexFile.isEmpty() || !QFileInfo::exists(indexFile)) return;
  TextIndex index;
  if (!index.open(indexFile) || !index.copySubject(from, to))
    qWarning().noquote() << "Document index: the documents of subject" << from << "were not copied to subject" << to
                         << "-" << index.errorText();
}

}  // namespace qvo::doctext
