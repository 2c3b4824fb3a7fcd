/*
 * Turns a statement definition's SQL, which names its parameters, into SQLite text with "?"
 * placeholders, then binds the held QVariant values and runs it. The text is rewritten once, in
 * the constructor, but it is prepared again on every run. Open keeps every row in a ResultSet and
 * puts a cursor on the first; ExecSQL steps to the end and records the count of changed rows.
 * Moving the cursor and Sort emit signals and call the After hooks, and FieldByName reads the
 * current row through a Field.
 */
#include "store/statement.h"

#include "store/connection.h"
#include "store/dberror.h"
#include "store/dblock.h"

#include <QDate>
#include <QDateTime>
#include <sqlite3.h>

namespace qvo {
namespace {

// QChar::isLetter accepts any Unicode letter, so accented names count as identifiers; a digit can
// continue a name but not start one.
bool isIdentStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Compares without case and returns the first match, so "ID" finds a parameter declared as "id";
// -1 when none matches.
int indexOfName(const std::vector<QString>& names, QStringView name) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (QStringView(names[i]).compare(name, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

// Skips a quoted stretch starting at i (a string literal or a quoted name);
// returns the index just past it.
qsizetype skipQuoted(const QString& s, qsizetype i) {
  // '[' closes with ']', and any other quote closes with itself. Inside '...', "..." and `...` a
  // doubled closing character is an escaped quote, so 'it''s' is skipped whole; for brackets the
  // first ']' ends the name. An unterminated quote runs to the end of the text.
  const QChar open = s[i];
  const QChar close = open == u'[' ? QChar(u']') : open;
  for (++i; i < s.size(); ++i) {
    if (s[i] == close) {
      if (close != u']' && i + 1 < s.size() && s[i + 1] == close) { ++i; continue; }
      return i + 1;
    }
  }
  return i;
}

QChar nextNonBlank(const QString& s, qsizetype i) {
  while (i < s.size() && s[i].isSpace()) ++i;
  return i < s.size() ? s[i] : QChar();
}

QChar previousNonBlank(const QString& s, qsizetype i) {
  while (i > 0 && s[i - 1].isSpace()) --i;
  return i > 0 ? s[i - 1] : QChar();
}

}  // namespace

// Each occurrence gets its own "?" and its own bindOrder entry, so a name used twice is bound
// twice: "a = x or b = x" with x declared becomes "a = ? or b = ?" with bindOrder {0, 0}.
PreparedText rewriteParameters(const QString& text, const std::vector<QString>& paramNames) {
  PreparedText out;
  // If any ":name" appears outside quotes, only colon names are parameters and bare words stay as
  // they are; otherwise a bare word that matches a declared name is a parameter. The scan stops
  // one short of the end because a ':' needs a character after it.
  const bool colon = [&] {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
      if (text[i] == u'\'' || text[i] == u'"' || text[i] == u'[' || text[i] == u'`') { i = skipQuoted(text, i) - 1; continue; }
      if (text[i] == u':' && isIdentStart(text[i + 1])) return true;
    }
    return false;
  }();
  std::vector<bool> seen(paramNames.size(), false);
  out.sql.reserve(text.size());
  qsizetype i = 0;
  while (i < text.size()) {
    const QChar c = text[i];
    if (c == u'\'' || c == u'"' || c == u'[' || c == u'`') {
      qsizetype end = skipQuoted(text, i);
      out.sql += QStringView(text).mid(i, end - i);
      i = end;
      continue;
    }
    // A "--" comment is copied through to the end of its line, so the words in it are never taken
    // as parameters.
    if (c == u'-' && i + 1 < text.size() && text[i + 1] == u'-') {
      qsizetype end = text.indexOf(u'\n', i);
      if (end < 0) end = text.size();
      out.sql += QStringView(text).mid(i, end - i);
      i = end;
      continue;
    }
    if (colon && c == u':' && i + 1 < text.size() && isIdentStart(text[i + 1])) {
      qsizetype end = i + 1;
      while (end < text.size() && isIdentChar(text[end])) ++end;
      QStringView name = QStringView(text).mid(i + 1, end - i - 1);
      int index = indexOfName(paramNames, name);
      // A ":name" that was not declared stops the rewrite, and so the constructor, with an error.
      if (index < 0) throw DbError(QStringLiteral("Parameter '%1' is not declared").arg(name));
      seen[std::size_t(index)] = true;
      out.bindOrder.push_back(index);
      out.sql += u'?';
      i = end;
      continue;
    }
    // A word begins only where the previous character cannot belong to a name. In "2x" the '2' is
    // copied on its own, then 'x' follows a digit and is copied character by character, so it is
    // never a parameter.
    if (isIdentStart(c) && (i == 0 || !isIdentChar(text[i - 1]))) {
      qsizetype end = i;
      while (end < text.size() && isIdentChar(text[end])) ++end;
      QStringView name = QStringView(text).mid(i, end - i);
      int index = colon ? -1 : indexOfName(paramNames, name);
      // A bare name is a parameter where it stands as a value: not a qualified
      // column (after a dot) and not a function being called.
      if (index >= 0 && previousNonBlank(text, i) != u'.' && nextNonBlank(text, end) != u'(') {
        seen[std::size_t(index)] = true;
        out.bindOrder.push_back(index);
        out.sql += u'?';
      } else {
        // Copying a word that is not a parameter in one piece keeps its tail from being matched as
        // a name of its own.
        out.sql += name;
      }
      i = end;
      continue;
    }
    out.sql += c;
    ++i;
  }
  // Every declared parameter must occur at least once; a declared but unused name is an error.
  for (std::size_t k = 0; k < seen.size(); ++k)
    if (!seen[k]) throw DbError(QStringLiteral("Parameter '%1' does not occur in the statement").arg(paramNames[k]));
  return out;
}

// ---------------------------------------------------------------- Field

// A field of an empty result reads as NULL.
bool Field::isNull() const { return row_ < 0 || rows_->isNull(row_, col_); }
// A row of -1 stands for an empty result, where every read gives an empty value: no variant, empty
// text, 0.
QVariant Field::value() const { return row_ < 0 ? QVariant() : rows_->value(row_, col_); }
QString Field::asString() const { return row_ < 0 ? QString() : rows_->text(row_, col_); }
qint64 Field::asInt64() const { return row_ < 0 ? 0 : rows_->integer(row_, col_); }
int Field::asInteger() const { return int(asInt64()); }
// Any nonzero value is true, so the -1 that bindValue stores for true reads back as true.
bool Field::asBoolean() const { return asInt64() != 0; }

// ---------------------------------------------------------------- Statement

struct Statement::Handle {
  sqlite3_stmt* stmt = nullptr;
  // Finalizing in the destructor releases the statement on every path out of bindAndRun, the
  // thrown errors included.
  ~Handle() { sqlite3_finalize(stmt); }
};

Statement::Statement(Connection& connection, const StatementDef& def, QObject* parent)
    : QObject(parent), connection_(connection), text_(QString::fromUtf8(def.text)), cursor_(def.cursor) {
  setObjectName(QString::fromUtf8(def.name));
  for (const ParamDef& p : def.params) {
    paramNames_.push_back(QString::fromUtf8(p.name));
    paramTypes_.push_back(p.type);
  }
  values_.resize(paramNames_.size());
  prepared_ = rewriteParameters(text_, paramNames_);
}

QVariant& Statement::ParamByName(const QString& name) {
  int index = indexOfName(paramNames_, name);
  if (index < 0)
    throw DbError(QStringLiteral("%1: Parameter '%2' not found").arg(objectName(), name));
  return values_[std::size_t(index)];
}

void Statement::clearParams() {
  for (QVariant& v : values_) v = QVariant();
}

namespace {

// Bool is bound as -1 or 0. Dates go in as "yyyy-MM-dd" text and date-times as "yyyy-MM-dd
// HH:mm:ss" text. Any other type is bound as its string, except for an Integer parameter whose
// trimmed text is a whole number: " 42 " is bound as the integer 42.
void bindValue(sqlite3* db, sqlite3_stmt* stmt, int pos, const QVariant& v, ParamType type,
               const QString& statement) {
  int rc = SQLITE_OK;
  if (v.isNull() || !v.isValid()) {
    rc = sqlite3_bind_null(stmt, pos);
  } else {
    switch (v.typeId()) {
      case QMetaType::Bool:
        rc = sqlite3_bind_int(stmt, pos, v.toBool() ? -1 : 0);
        break;
      case QMetaType::Int:
      case QMetaType::UInt:
      case QMetaType::Long:
      case QMetaType::LongLong:
      case QMetaType::Short:
      case QMetaType::UShort:
      case QMetaType::ULongLong:
        rc = sqlite3_bind_int64(stmt, pos, v.toLongLong());
        break;
      case QMetaType::Double:
      case QMetaType::Float:
        rc = sqlite3_bind_double(stmt, pos, v.toDouble());
        break;
      case QMetaType::QDate:
        rc = sqlite3_bind_text(stmt, pos, v.toDate().toString(Qt::ISODate).toUtf8().constData(), -1, SQLITE_TRANSIENT);
        break;
      case QMetaType::QDateTime:
        rc = sqlite3_bind_text(stmt, pos, v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8().constData(), -1,
                               SQLITE_TRANSIENT);
        break;
      default: {
        const QString s = v.toString();
        bool ok = false;
        qlonglong n = type == ParamType::Integer ? s.trimmed().toLongLong(&ok) : 0;
        if (ok) {
          rc = sqlite3_bind_int64(stmt, pos, n);
        } else {
          const QByteArray utf8 = s.toUtf8();
          rc = sqlite3_bind_text(stmt, pos, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
      }
    }
  }
  if (rc != SQLITE_OK) throw lastDbError(db, statement, false);
}

}  // namespace

// Preparing and binding happen under a single hold of the lock. With keepRows, fetchAll takes the
// lock again for each row, and a failure there clears the rows and rethrows with the statement's
// name in front of the message.
void Statement::bindAndRun(bool keepRows) {
  sqlite3* db = connection_.handle();
  if (db == nullptr) throw DbError(QStringLiteral("%1: the database connection is closed").arg(objectName()));
  Handle h;
  const QByteArray sql = prepared_.sql.toUtf8();
  {
    // Each failure's message is read under the hold that made it.
    const DbLock held(db);
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &h.stmt, nullptr) != SQLITE_OK)
      throw lastDbError(db, objectName(), !keepRows);
    for (std::size_t k = 0; k < prepared_.bindOrder.size(); ++k) {
      const int index = prepared_.bindOrder[k];
      bindValue(db, h.stmt, int(k) + 1, values_[std::size_t(index)], paramTypes_[std::size_t(index)], objectName());
    }
  }
  if (keepRows) {
    try {
      rows_.fetchAll(h.stmt);
    } catch (const DbError& e) {
      rows_.clear();
      throw DbError(QStringLiteral("%1: %2").arg(objectName(), e.message()), e.code(), e.file(), e.writing());
    }
  } else {
    // The count of changed rows, like the message, belongs to the last
    // statement run on the connection: read before another thread runs one.
    const DbLock held(db);
    int rc;
    // The rows a non-keeping run produces are stepped past and thrown away; only the final result
    // code and the change count matter.
    while ((rc = sqlite3_step(h.stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) throw lastDbError(db, objectName(), sqlite3_stmt_readonly(h.stmt) == 0);
    rowsAffected_ = sqlite3_changes(db);
  }
}

void Statement::Open() {
  // An open statement is not run again; Close has to come first for new parameters to take effect.
  if (active_) return;
  bindAndRun(true);
  active_ = true;
  current_ = 0;
  bof_ = true;
  eof_ = rows_.rowCount() == 0;
  movedWhileDisabled_ = false;
  emit opened();
  if (AfterOpen) AfterOpen(*this);
  if (!IsEmpty()) {
    emit scrolled(RecNo());
    if (AfterScroll) AfterScroll(*this);
  }
}

void Statement::Close() {
  if (!active_) return;
  active_ = false;
  rows_.clear();
  current_ = 0;
  bof_ = eof_ = true;
  movedWhileDisabled_ = false;
  emit closed();
  if (AfterClose) AfterClose(*this);
}

void Statement::ExecSQL() { bindAndRun(false); }

// bof and eof come from the requested row before it is clamped. With 3 rows, Next from index 2
// asks for 3: eof turns true, the cursor stays on 2 and, since it did not move, nothing is
// emitted. On an empty result both are true.
void Statement::moveTo(int row) {
  if (!active_) throw DbError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(objectName()));
  const int count = rows_.rowCount();
  bof_ = row < 0 || count == 0;
  eof_ = row >= count || count == 0;
  if (count == 0) return;
  const int target = std::clamp(row, 0, count - 1);
  if (target == current_) return;
  current_ = target;
  // While controls are disabled, a move only marks that one happened; EnableControls reports it
  // later.
  if (controlsDisabled_ > 0) {
    movedWhileDisabled_ = true;
    return;
  }
  emit scrolled(RecNo());
  if (AfterScroll) AfterScroll(*this);
}

void Statement::EnableControls() {
  // Disabling nests, so only the call that brings the count back to zero, after a real move, emits
  // a single scrolled for the row the cursor ended on.
  if (controlsDisabled_ == 0 || --controlsDisabled_ > 0 || !movedWhileDisabled_) return;
  movedWhileDisabled_ = false;
  if (!active_ || IsEmpty()) return;
  emit scrolled(RecNo());
  if (AfterScroll) AfterScroll(*this);
}

void Statement::First() {
  moveTo(0);
  // moveTo(0) clears bof on a non-empty result, so First sets it again; Last does the same for
  // eof.
  bof_ = true;
}

void Statement::Last() {
  moveTo(rows_.rowCount() - 1);
  eof_ = true;
}

void Statement::Next() { moveTo(current_ + 1); }
void Statement::Prior() { moveTo(current_ - 1); }
// RecNo counts from 1, the rows from 0.
void Statement::SetRecNo(int recNo) { moveTo(recNo - 1); }

// sortText is a list of comma-separated parts such as "Name DESC, Size", each a column with an
// optional ASC or DESC. Empty parts are skipped, and a column named in numberTextFields sorts
// whole-number texts as numbers. After sorting, the cursor goes back to the first row.
void Statement::Sort(const QString& sortText, const QStringList& numberTextFields) {
  if (!active_) throw DbError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(objectName()));
  std::vector<ResultSet::SortKey> keys;
  for (const QString& part : sortText.split(u',', Qt::SkipEmptyParts)) {
    const QStringList words = part.simplified().split(u' ');
    if (words.isEmpty() || words[0].isEmpty()) continue;
    const QString direction = words.size() == 2 ? words[1].toUpper() : QStringLiteral("ASC");
    if (words.size() > 2 || (direction != u"ASC" && direction != u"DESC"))
      throw DbError(QStringLiteral("%1: Invalid sort order '%2'").arg(objectName(), part.trimmed()));
    const bool descending = direction == u"DESC";
    const int col = rows_.columnIndex(words[0]);
    if (col < 0) throw DbError(QStringLiteral("%1: Field '%2' not found").arg(objectName(), words[0]));
    keys.push_back({col, descending, numberTextFields.contains(words[0], Qt::CaseInsensitive)});
  }
  if (keys.empty()) return;
  rows_.sortRows(keys);
  current_ = 0;
  bof_ = true;
  eof_ = rows_.rowCount() == 0;
  movedWhileDisabled_ = false;
  emit reordered();
  if (!IsEmpty()) {
    emit scrolled(RecNo());
    if (AfterScroll) AfterScroll(*this);
  }
}

Field Statement::FieldByName(const QString& name) const {
  const int col = active_ ? rows_.columnIndex(name) : -1;
  if (col < 0) throw DbError(QStringLiteral("%1: Field '%2' not found").arg(objectName(), name));
  // The Field keeps a pointer to rows_ and a row index. After a Sort the same index reads
  // whichever row has moved there.
  return Field(&rows_, IsEmpty() ? -1 : current_, col);
}

}  // namespace qvo
