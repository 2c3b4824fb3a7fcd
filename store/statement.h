// A named statement of the catalogue: fixed text, ordered parameter list,
// cursor kind and handlers. Values are assigned by parameter name and bound by
// position; every value is bound, never spliced into the text.
#pragma once

#include "store/resultset.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace qvo {

class Connection;

enum class ParamType { Text, Integer, Untyped };
enum class CursorKind { Forward, Static };

struct ParamDef {
  const char* name;
  ParamType type = ParamType::Text;
};

struct StatementDef {
  const char* name;
  const char* text;
  std::vector<ParamDef> params;
  CursorKind cursor = CursorKind::Forward;
};

// Splits a statement text into the text SQLite runs (every parameter occurrence
// replaced by a positional "?") and, for each placeholder, the index of the
// parameter in the list. Throws DbError when a declared parameter never occurs.
struct PreparedText {
  QString sql;
  std::vector<int> bindOrder;
};
PreparedText rewriteParameters(const QString& text, const std::vector<QString>& paramNames);

// The current row's field, read by name.
class Field {
 public:
  Field(const ResultSet* rows, int row, int col) : rows_(rows), row_(row), col_(col) {}
  bool isNull() const;
  QVariant value() const;
  QString asString() const;
  qint64 asInt64() const;
  int asInteger() const;
  bool asBoolean() const;  // Jet yes/no: -1 (or any non-zero) is true

 private:
  const ResultSet* rows_;
  int row_;
  int col_;
};

class Statement : public QObject {
  Q_OBJECT
 public:
  Statement(Connection& connection, const StatementDef& def, QObject* parent = nullptr);

  QString name() const { return objectName(); }
  const QString& text() const { return text_; }
  CursorKind cursor() const { return cursor_; }

  int paramCount() const { return int(paramNames_.size()); }
  const QString& paramName(int i) const { return paramNames_[std::size_t(i)]; }
  ParamType paramType(int i) const { return paramTypes_[std::size_t(i)]; }
  // The value of a parameter, for assignment. Throws DbError for an unknown name.
  QVariant& ParamByName(const QString& name);
  void clearParams();

  // Runs the text and keeps its rows; fires AfterOpen, then AfterScroll when
  // there is a row. Throws DbError with the database's message.
  void Open();
  void Close();
  // Runs a statement that returns no rows.
  void ExecSQL();
  bool Active() const { return active_; }
  // Rows changed by the last ExecSQL.
  int RowsAffected() const { return rowsAffected_; }

  int RecordCount() const { return active_ ? rows_.rowCount() : 0; }
  bool IsEmpty() const { return RecordCount() == 0; }
  // 1-based number of the current row; 0 when there is none.
  int RecNo() const { return IsEmpty() ? 0 : current_ + 1; }
  void SetRecNo(int recNo);
  void First();
  void Last();
  void Next();
  void Prior();
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }

  // A walk over the rows that shows nothing meanwhile: while controls are
  // disabled, moving the current row tells no one (neither scrolled nor
  // AfterScroll); enabling them again tells once, when the row moved
  // meanwhile. Calls nest. Opening, closing and sorting tell as always.
  void DisableControls() { ++controlsDisabled_; }
  void EnableControls();
  bool ControlsDisabled() const { return controlsDisabled_ > 0; }

  // Puts the fetched rows in the order of a sort text, field names each
  // followed by an optional ASC or DESC and joined by commas
  // ("volume DESC,num_ordre DESC"); no new query is run. The first row then
  // becomes current. An empty text leaves the order as it is. Throws DbError
  // for a closed statement or a field it does not have. The fields named in
  // numberTextFields sort a text that is a whole number as that number,
  // before the other texts.
  void Sort(const QString& sortText, const QStringList& numberTextFields = {});

  Field FieldByName(const QString& name) const;
  int FieldCount() const { return active_ ? rows_.columnCount() : 0; }
  QString FieldName(int i) const { return rows_.columnName(i); }
  const ResultSet& rows() const { return rows_; }

  std::function<void(Statement&)> AfterOpen;
  std::function<void(Statement&)> AfterScroll;
  std::function<void(Statement&)> AfterClose;

 signals:
  void opened();
  void closed();
  void scrolled(int recNo);
  // The rows were put in a new order (Sort).
  void reordered();

 private:
  struct Handle;
  void bindAndRun(bool keepRows);
  void moveTo(int row);

  Connection& connection_;
  QString text_;
  CursorKind cursor_;
  std::vector<QString> paramNames_;
  std::vector<ParamType> paramTypes_;
  std::vector<QVariant> values_;
  PreparedText prepared_;
  ResultSet rows_;
  bool active_ = false;
  int current_ = 0;
  bool eof_ = true;
  bool bof_ = true;
  int rowsAffected_ = 0;
  int controlsDisabled_ = 0;
  bool movedWhileDisabled_ = false;
};

// Controls disabled for as long as it lives. release() enables them and
// tells the row's users (a failure there is the caller's); the destructor
// does the same when release() was not reached, quietly.
class ControlsHeld {
 public:
  explicit ControlsHeld(Statement& s) : s_(&s) { s_->DisableControls(); }
  ~ControlsHeld() {
    try {
      release();
    } catch (...) {
      // The failure that ended the walk is the one the user is told.
    }
  }
  ControlsHeld(const ControlsHeld&) = delete;
  ControlsHeld& operator=(const ControlsHeld&) = delete;
  void release() {
    if (s_ == nullptr) return;
    Statement* s = s_;
    s_ = nullptr;
    s->EnableControls();
  }

 private:
  Statement* s_;
};

}  // namespace qvo
