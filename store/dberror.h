#pragma once

#include "platform/uncaught.h"

#include <QString>

struct sqlite3;

namespace qvo {

// A failure of the database: opening the catalogue, preparing or running a
// statement. message() (and what()) hold the statement's name and the
// database's own message, for the log and a box's details; userText() says
// in the user's words what failed, why, and what to do.
class DbError : public ExplainedFailure {
 public:
  // A failure Quarvo found itself, with no code of the database's.
  explicit DbError(const QString& message) : DbError(message, 0, QString(), false) {}
  // code: SQLite's (extended) result code; file: the catalogue file; writing:
  // the failed statement was to change the catalogue.
  DbError(const QString& message, int code, const QString& file, bool writing)
      : ExplainedFailure(message.toStdString()), message_(message), file_(file), code_(code), writing_(writing) {}
  const QString& message() const { return message_; }
  int code() const { return code_; }
  const QString& file() const { return file_; }
  bool writing() const { return writing_; }
  // Another program (or another connection) holds the catalogue: the same
  // statement may pass once it lets go.
  bool catalogueHeld() const;
  // What failed, then the cause and what to do, each on a line of its own; a
  // catalogue held by another program says it in one sentence.
  QString userText() const override;
  // The cause and what to do, in one line (start-up adds it below its own message).
  QString causeText() const;

 private:
  QString message_;
  QString file_;
  int code_;
  bool writing_;
};

// The connection's last failure: "<statement>: <database's message>" (the
// message alone when statement is empty), with its code and file. Call it
// under the hold that made the failure.
DbError lastDbError(sqlite3* db, const QString& statement, bool writing);

}  // namespace qvo
