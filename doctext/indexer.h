// Bringing the document index up to date with the subjects' folders: new and
// changed documents read, documents gone and subjects gone dropped.
#pragma once

#include "doctext/reader.h"
#include "doctext/textindex.h"

#include <QList>
#include <QString>
#include <functional>

namespace qvo {
class Connection;
}

namespace qvo::doctext {

struct SubjectFolder {
  qint64 id = 0;
  QString folder;
  // The base the folder lies in: while it is missing (an archive disk not
  // present) the subject's rows are kept as they are.
  QString base;
};

// Every subject of the catalogue with a volume and an order number, with its
// folder. False with error set when the catalogue cannot be read.
bool subjectFolders(Connection& catalogue, QList<SubjectFolder>& out, QString* error);

struct IndexRun {
  bool ok = true;
  bool cancelled = false;
  QString error;
  int read = 0;     // documents read and recorded
  int skipped = 0;  // documents skipped (their reason in the log)
  int dropped = 0;  // documents no longer in the folders
};

class DocumentIndexer {
 public:
  // Told before each document is read and once at the end: documents done
  // and documents to read in this run.
  std::function<void(int done, int total)> progress;
  // Asked between documents; true ends the run (what was read stays).
  std::function<bool()> cancelled;
  // Asked between documents; true waits (a long process holds the guard).
  std::function<bool()> paused;
  ReadOptions options = defaultReadOptions();

  IndexRun update(TextIndex& index, const QList<SubjectFolder>& subjects);
};

// Lowers the calling thread's CPU and disk priority (nice 10, idle I/O
// class); the helpers it starts inherit both.
void lowerThreadPriority();

// A subject copied back as a new subject: the new id gets the index's rows of
// the old one, so its unchanged files are not read again. A failure is only a
// line in the log (the files are then read again at the next run).
void copyIndexedSubject(const QString& indexFile, qint64 from, qint64 to);

}  // namespace qvo::doctext
