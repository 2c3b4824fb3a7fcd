// The document text index: a SQLite file of its own beside the catalogue,
// holding the text read from the files in the subjects' folders. It can be
// rebuilt from the folders at any time, so it is never backed up, and it holds
// nothing from the catalogue but subject ids (never the secret data).
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

struct sqlite3;

namespace qvo::doctext {

// "Quarvo_DB12.quarvo-text" in the catalogue's folder.
QString indexPathFor(const QString& catalogueFile);

// What the index remembers of a file, so an unchanged file is not read again.
struct FileRecord {
  qint64 subjectId = 0;
  QString path;  // relative to the subject folder, "/" separated
  qint64 size = 0;
  qint64 mtime = 0;  // milliseconds since the epoch
  int extractor = 0;
  bool operator==(const FileRecord&) const = default;
};

// A document of a subject that holds the searched words.
struct DocumentMatch {
  QString path;
  // A short stretch of the text around the words, as HTML: the words in <b>,
  // everything else escaped.
  QString snippetHtml;
};

// The text search expression for the keywords: each keyword (its "%" and "_"
// wildcards and quotes dropped) must match a word or word prefix, several words
// of one keyword in that order. Empty when no keyword has a word.
QString matchExpression(const QStringList& keywords, bool anyKeyword = false);

class TextIndex {
 public:
  TextIndex() = default;
  ~TextIndex();
  TextIndex(const TextIndex&) = delete;
  TextIndex& operator=(const TextIndex&) = delete;

  // Opens the index file, making it and its tables when missing. readOnly
  // never makes anything: false when the file is missing. False with
  // errorText() set when the file cannot be used.
  bool open(const QString& path, bool readOnly = false);
  void close();
  bool isOpen() const { return db_ != nullptr; }
  const QString& errorText() const { return error_; }
  sqlite3* handle() const { return db_; }

  // Bookkeeping: every file of a subject (all subjects when subjectId < 0).
  QList<FileRecord> files(qint64 subjectId = -1);
  // The subject ids the index holds rows for.
  QSet<qint64> subjects();
  // Records a file and its text (an empty text for a file that gave none, so
  // it is not read again until it changes). One transaction.
  bool put(const FileRecord& file, const QString& body);
  bool remove(qint64 subjectId, const QString& path);
  bool removeSubject(qint64 subjectId);
  // Gives another id a copy of a subject's rows (a subject copied back as a
  // new subject, its files unchanged), so they are not read again.
  bool copySubject(qint64 from, qint64 to);
  bool clear();

  bool begin();
  bool commit();

  // The subjects with documents where each keyword matches a word or word
  // prefix (the keywords may be met in different documents of a subject).
  // Nothing when no keyword has a word.
  std::optional<QSet<qint64>> subjectsMatching(const QStringList& keywords);
  // The subject's documents holding any of the keywords, with their snippets.
  QList<DocumentMatch> documentsMatching(qint64 subjectId, const QStringList& keywords);
  // The text recorded for a file (tests and the command line).
  std::optional<QString> body(qint64 subjectId, const QString& path);

 private:
  bool exec(const char* sql);
  bool fail(const QString& what);
  sqlite3* db_ = nullptr;
  QString error_;
};

}  // namespace qvo::doctext
