/*
 * Keeps the extracted texts in an SQLite file beside the catalogue. An FTS5 table holds each text
 * with its subject and path, and a bookkeeping table has one row per file read, pointing at its
 * text row when there is one. TextIndex opens the file, writes and drops rows per file or per
 * subject, with each multi-statement change inside a savepoint, and answers searches. Keywords
 * become quoted prefix phrases through phraseOf; matchExpression joins them with AND or OR, and
 * subjectsMatching intersects subject lists.
 */
#include "doctext/textindex.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

namespace qvo::doctext {
namespace {

// One prepared statement, finalized when it goes out of scope.
class Stmt {
 public:
  // A failed prepare leaves s_ null: step then returns SQLITE_ERROR and finalizing null does
  // nothing, so a bad statement surfaces as a failed run.
  Stmt(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) != SQLITE_OK) s_ = nullptr;
  }
  ~Stmt() { sqlite3_finalize(s_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  bool ok() const { return s_ != nullptr; }
  void bind(int i, qint64 v) { sqlite3_bind_int64(s_, i, v); }
  void bind(int i, const QString& v) {
    const QByteArray u = v.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because u is freed when bind
    // returns.
    sqlite3_bind_text(s_, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
  }
  // SQLITE_ROW, SQLITE_DONE or an error.
  int step() { return s_ ? sqlite3_step(s_) : SQLITE_ERROR; }
  bool run() { return step() == SQLITE_DONE; }
  qint64 integer(int c) const { return sqlite3_column_int64(s_, c); }
  QString text(int c) const {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s_, c));
    return t ? QString::fromUtf8(t, sqlite3_column_bytes(s_, c)) : QString();
  }
  bool isNull(int c) const { return sqlite3_column_type(s_, c) == SQLITE_NULL; }
  // Clearing the bindings matters where a parameter is bound for some rows only: it goes back to
  // NULL instead of keeping the previous row's value.
  void reset() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }

 private:
  sqlite3_stmt* s_ = nullptr;
};

// body is column 2, the column snippet reads in documentsMatching; subject_id and path are stored
// but not tokenized. remove_diacritics 2 lets "ecole" match "école".
const char* const kSchema =
    // The text, open to standard tools: match it with the stock sqlite3 program.
    "CREATE VIRTUAL TABLE IF NOT EXISTS document_text USING fts5("
    "subject_id UNINDEXED, path UNINDEXED, body, tokenize = 'unicode61 remove_diacritics 2');"
    // What was read, when: a file whose size, time and extractor are the same
    // is not read again. text_row is the file's row in document_text (none for
    // a file that gave no text or was skipped).
    "CREATE TABLE IF NOT EXISTS document_files ("
    "subject_id INTEGER NOT NULL, path TEXT NOT NULL, size INTEGER NOT NULL, mtime INTEGER NOT NULL,"
    "extractor INTEGER NOT NULL, text_row INTEGER, PRIMARY KEY (subject_id, path));";

// A keyword as an FTS5 phrase with its last word a prefix: the keyword's
// words in order. Empty when it has no word.
QString phraseOf(const QString& keyword) {
  QString k = keyword;
  // Blanking quotes keeps a keyword from closing the phrase early. Example: l'été* becomes "l
  // été"*, the word l followed by a word starting with été. A keyword made only of such characters
  // gives an empty string, and callers leave it out.
  for (QChar& c : k)
    if (c == u'%' || c == u'_' || c == u'"' || c == u'\'' || c == u'*') c = u' ';
  k = k.simplified();
  if (k.isEmpty()) return {};
  return u'"' + k + QStringLiteral("\"*");
}

}  // namespace

QString indexPathFor(const QString& catalogueFile) {
  // absoluteDir resolves a relative catalogue path against the current folder.
  return QFileInfo(catalogueFile).absoluteDir().filePath(QStringLiteral("Quarvo_DB12.quarvo-text"));
}

// Example: {"tax", "annual report"} with anyKeyword gives "tax"* OR "annual report"*; with no
// usable keyword the result is empty.
QString matchExpression(const QStringList& keywords, bool anyKeyword) {
  QStringList phrases;
  for (const QString& k : keywords) {
    const QString p = phraseOf(k);
    if (!p.isEmpty()) phrases << p;
  }
  return phrases.join(anyKeyword ? QStringLiteral(" OR ") : QStringLiteral(" AND "));
}

TextIndex::~TextIndex() { close(); }

// Any open database is closed first, and error_ is cleared so errorText only reflects this open. A
// read-only open of a missing file fails instead of creating one.
bool TextIndex::open(const QString& path, bool readOnly) {
  close();
  error_.clear();
  if (readOnly && !QFileInfo::exists(path)) return fail(QStringLiteral("no document index yet"));
  const int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  // NOMUTEX drops SQLite's locking around this connection, so one TextIndex must be used from one
  // thread at a time.
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    fail(QStringLiteral("cannot open %1").arg(path));
    close();
    return false;
  }
  // A statement waits up to 10 s for another connection's lock before failing as busy.
  sqlite3_busy_timeout(db_, 10000);
  if (!readOnly) {
    // Readers (the search) go on while the indexer writes.
    if (!exec("PRAGMA journal_mode = WAL;") || !exec(kSchema)) {
      close();
      return false;
    }
  }
  // The statement prepares only when document_files exists, and "where 0" yields one row without
  // reading data; this is how a read-only open tells an index from another file.
  Stmt check(db_, "select count(*) from document_files where 0");
  if (!check.ok() || check.step() != SQLITE_ROW) {
    fail(QStringLiteral("%1 is not a document index").arg(path));
    close();
    return false;
  }
  return true;
}

void TextIndex::close() {
  // close_v2 lets the close wait for any statement not yet finalized instead of failing.
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool TextIndex::fail(const QString& what) {
  // Returns false in every case, so callers can write return fail(...); SQLite's message is added
  // only while a database is open.
  error_ = db_ ? what + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db_)) : what;
  return false;
}

bool TextIndex::exec(const char* sql) {
  if (!db_) return fail(QStringLiteral("the document index is not open"));
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  // sqlite3_exec allocates its message, which is freed here after copying.
  error_ = QString::fromUtf8(message ? message : "error");
  sqlite3_free(message);
  return false;
}

// IMMEDIATE takes the write lock at once, so a competing writer is met at begin rather than
// midway.
bool TextIndex::begin() { return exec("BEGIN IMMEDIATE"); }
bool TextIndex::commit() { return exec("COMMIT"); }

QList<FileRecord> TextIndex::files(qint64 subjectId) {
  QList<FileRecord> out;
  if (!db_) return out;
  // A negative subjectId lists the files of every subject.
  Stmt q(db_, subjectId < 0 ? "select subject_id, path, size, mtime, extractor from document_files"
                            : "select subject_id, path, size, mtime, extractor from document_files where subject_id = ?");
  if (subjectId >= 0) q.bind(1, subjectId);
  while (q.step() == SQLITE_ROW) out.append({q.integer(0), q.text(1), q.integer(2), q.integer(3), int(q.integer(4))});
  return out;
}

// Only subjects with file rows appear, whether or not those files gave text.
QSet<qint64> TextIndex::subjects() {
  QSet<qint64> out;
  if (!db_) return out;
  Stmt q(db_, "select distinct subject_id from document_files");
  while (q.step() == SQLITE_ROW) out.insert(q.integer(0));
  return out;
}

bool TextIndex::put(const FileRecord& file, const QString& body) {
  if (!db_) return fail(QStringLiteral("the document index is not open"));
  // The savepoint makes the drop and both inserts one step, nested inside a transaction opened by
  // begin or standing as its own.
  if (!exec("SAVEPOINT put_file")) return false;
  auto undo = [this] {
    // The rollback's exec may overwrite error_, so the first failure's text is put back.
    const QString why = error_;
    exec("ROLLBACK TO put_file");
    exec("RELEASE put_file");
    error_ = why;
    return false;
  };
  // Dropping first lets put replace a file's row and text; the primary key refuses a second row
  // for the same subject and path.
  if (!remove(file.subjectId, file.path)) return undo();
  qint64 row = -1;
  // A text of only whitespace gets no text row, and text_row stays NULL.
  if (!body.trimmed().isEmpty()) {
    Stmt ins(db_, "insert into document_text (subject_id, path, body) values (?, ?, ?)");
    ins.bind(1, file.subjectId);
    ins.bind(2, file.path);
    ins.bind(3, body);
    // fail records the message, then undo rolls back and yields false through the comma.
    if (!ins.run()) return fail(QStringLiteral("cannot record the text")), undo();
    row = sqlite3_last_insert_rowid(db_);
  }
  Stmt book(db_, "insert into document_files (subject_id, path, size, mtime, extractor, text_row) values (?, ?, ?, ?, ?, ?)");
  book.bind(1, file.subjectId);
  book.bind(2, file.path);
  book.bind(3, file.size);
  book.bind(4, file.mtime);
  book.bind(5, file.extractor);
  if (row >= 0) book.bind(6, row);
  if (!book.run()) return fail(QStringLiteral("cannot record the file")), undo();
  return exec("RELEASE put_file");
}

bool TextIndex::remove(qint64 subjectId, const QString& path) {
  if (!db_) return fail(QStringLiteral("the document index is not open"));
  // The text goes first because it is found through the file row that the second statement
  // deletes. A path with no row deletes nothing and still succeeds.
  Stmt text(db_,
            "delete from document_text where rowid in (select text_row from document_files where subject_id = ? and path = ?)");
  text.bind(1, subjectId);
  text.bind(2, path);
  if (!text.run()) return fail(QStringLiteral("cannot drop the text"));
  Stmt book(db_, "delete from document_files where subject_id = ? and path = ?");
  book.bind(1, subjectId);
  book.bind(2, path);
  return book.run() || fail(QStringLiteral("cannot drop the file"));
}

bool TextIndex::removeSubject(qint64 subjectId) {
  if (!db_) return fail(QStringLiteral("the document index is not open"));
  Stmt text(db_, "delete from document_text where rowid in (select text_row from document_files where subject_id = ?)");
  text.bind(1, subjectId);
  if (!text.run()) return fail(QStringLiteral("cannot drop the texts"));
  Stmt book(db_, "delete from document_files where subject_id = ?");
  book.bind(1, subjectId);
  return book.run() || fail(QStringLiteral("cannot drop the files"));
}

bool TextIndex::copySubject(qint64 from, qint64 to) {
  if (!db_) return fail(QStringLiteral("the document index is not open"));
  // Returns early because removeSubject(to) below would otherwise delete the very rows to be
  // copied.
  if (from == to) return true;
  if (!exec("SAVEPOINT copy_subject")) return false;
  // Rows already under to are replaced, not merged.
  bool ok = removeSubject(to);
  if (ok) {
    // Each text gets a row of its own, so that either subject can drop its
    // rows without the other's.
    struct Row {
      FileRecord file;
      std::optional<QString> body;
    };
    // All rows are read before any insert, so the select has finished before the tables it reads
    // change.
    QList<Row> copied;
    Stmt rows(db_,
              "select f.path, f.size, f.mtime, f.extractor, t.body, f.text_row from document_files f "
              "left join document_text t on t.rowid = f.text_row where f.subject_id = ?");
    rows.bind(1, from);
    int step;
    while ((step = rows.step()) == SQLITE_ROW) {
      Row r{{to, rows.text(0), rows.integer(1), rows.integer(2), int(rows.integer(3))}, std::nullopt};
      // A body is carried only when the file had a text row, so a file recorded without text stays
      // without.
      if (!rows.isNull(5)) r.body = rows.text(4);
      copied << r;
    }
    if (step != SQLITE_DONE) ok = fail(QStringLiteral("cannot read the files"));
    Stmt text(db_, "insert into document_text (subject_id, path, body) values (?, ?, ?)");
    Stmt book(db_, "insert into document_files (subject_id, path, size, mtime, extractor, text_row) values (?, ?, ?, ?, ?, ?)");
    for (const Row& r : copied) {
      if (!ok) break;
      // Clearing the bindings gives a file without text a NULL text_row instead of the previous
      // file's row.
      book.reset();
      if (r.body) {
        text.reset();
        text.bind(1, to);
        text.bind(2, r.file.path);
        text.bind(3, *r.body);
        ok = text.run() || fail(QStringLiteral("cannot copy the texts"));
        book.bind(6, qint64(sqlite3_last_insert_rowid(db_)));
      }
      book.bind(1, to);
      book.bind(2, r.file.path);
      book.bind(3, r.file.size);
      book.bind(4, r.file.mtime);
      book.bind(5, qint64(r.file.extractor));
      ok = ok && (book.run() || fail(QStringLiteral("cannot copy the files")));
    }
  }
  if (!ok) {
    const QString why = error_;
    exec("ROLLBACK TO copy_subject");
    exec("RELEASE copy_subject");
    error_ = why;
    return false;
  }
  return exec("RELEASE copy_subject");
}

bool TextIndex::clear() { return exec("delete from document_text; delete from document_files;"); }

// nullopt when no keyword is usable, meaning there is nothing to filter on; an index that is not
// open gives an empty set. Example with tax and bank: subjects with a document matching "tax"*
// intersected with those matching "bank"*, so the two words may sit in different documents.
std::optional<QSet<qint64>> TextIndex::subjectsMatching(const QStringList& keywords) {
  QStringList phrases;
  for (const QString& k : keywords) {
    const QString p = phraseOf(k);
    if (!p.isEmpty()) phrases << p;
  }
  if (phrases.isEmpty()) return std::nullopt;
  QSet<qint64> out;
  if (!db_) return out;
  // Each keyword in some document of the subject.
  QString sql;
  for (int i = 0; i < phrases.size(); ++i) {
    if (i > 0) sql += QStringLiteral(" intersect ");
    sql += QStringLiteral("select subject_id from document_text where document_text match ?");
  }
  const QByteArray u = sql.toUtf8();
  Stmt q(db_, u.constData());
  // Each phrase is bound to its own placeholder, so the SQL text holds no keyword.
  for (int i = 0; i < phrases.size(); ++i) q.bind(i + 1, phrases[i]);
  while (q.step() == SQLITE_ROW) out.insert(q.integer(0));
  return out;
}

QList<DocumentMatch> TextIndex::documentsMatching(qint64 subjectId, const QStringList& keywords) {
  QList<DocumentMatch> out;
  // Unlike subjectsMatching, a document is listed when it holds any of the keywords.
  const QString expression = matchExpression(keywords, true);
  if (!db_ || expression.isEmpty()) return out;
  // Marks no text holds, turned into <b> once the text is escaped.
  Stmt q(db_,
         "select path, snippet(document_text, 2, char(1), char(2), '…', 16) from document_text "
         "where document_text match ? and subject_id = ? order by path");
  q.bind(1, expression);
  q.bind(2, subjectId);
  while (q.step() == SQLITE_ROW) {
    // Escaping before the markers are replaced keeps markup in the text as plain text, while the
    // inserted <b> tags stay real.
    QString html = q.text(1).toHtmlEscaped();
    html.replace(QChar(1), QStringLiteral("<b>")).replace(QChar(2), QStringLiteral("</b>"));
    // Newlines become spaces, so a snippet shows on one line.
    html.replace(u'\n', u' ');
    out.append({q.text(0), html});
  }
  return out;
}

// nullopt means no file row; a file recorded without text gives a null QString, because the left
// join yields NULL.
std::optional<QString> TextIndex::body(qint64 subjectId, const QString& path) {
  if (!db_) return std::nullopt;
  Stmt q(db_,
         "select t.body from document_files f left join document_text t on t.rowid = f.text_row "
         "where f.subject_id = ? and f.path = ?");
  q.bind(1, subjectId);
  q.bind(2, path);
  if (q.step() != SQLITE_ROW) return std::nullopt;
  return q.text(0);
}

}  // namespace qvo::doctext
