// Ad hoc statements for the store tests: a text with colon parameters
// ":p1", ":p2"... run through the store's own Statement on a connection, so that
// fixtures and checks bind their values exactly as the program's statements do.
#pragma once

#include "store/connection.h"
#include "store/statement.h"

#include <QStringList>
#include <QVariant>
#include <memory>
#include <string>
#include <vector>

namespace qvo::test {

inline std::unique_ptr<Statement> adhoc(Connection& db, const QString& sql, const QVariantList& values = {}) {
  std::vector<std::string> names;
  for (qsizetype i = 0; i < values.size(); ++i) names.push_back("p" + std::to_string(i + 1));
  const std::string text = sql.toStdString();
  StatementDef def{"adhoc", text.c_str(), {}, CursorKind::Static};
  for (const std::string& n : names) def.params.push_back(ParamDef{n.c_str(), ParamType::Untyped});
  auto s = std::make_unique<Statement>(db, def);
  for (qsizetype i = 0; i < values.size(); ++i) s->ParamByName(QString::fromStdString(names[std::size_t(i)])) = values[i];
  return s;
}

// Runs a statement that returns no rows.
inline void exec(Connection& db, const QString& sql, const QVariantList& values = {}) {
  adhoc(db, sql, values)->ExecSQL();
}

// The first field of the first row; an invalid QVariant for NULL or no row.
inline QVariant scalar(Connection& db, const QString& sql, const QVariantList& values = {}) {
  auto s = adhoc(db, sql, values);
  s->Open();
  return s->IsEmpty() ? QVariant() : s->rows().value(0, 0);
}

// The first field of every row, as texts.
inline QStringList column(Connection& db, const QString& sql, const QVariantList& values = {}) {
  auto s = adhoc(db, sql, values);
  s->Open();
  QStringList out;
  for (int r = 0; r < s->RecordCount(); ++r) out << s->rows().text(r, 0);
  return out;
}

}  // namespace qvo::test
