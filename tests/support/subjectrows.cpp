/*
 * Writes test rows into the catalogue through the program's own Statement class. withStatement
 * names the values p1, p2... in order and binds each one, so the SQL must refer to them as :p1,
 * :p2... insertSubject builds its insert from a row of defaults merged with the caller's fields
 * and returns the new rowid.
 */
#include "subjectrows.h"

#include "store/connection.h"
#include "store/statement.h"

#include <sqlite3.h>

#include <string>
#include <vector>

namespace qvo::test {

namespace {

template <typename F>
void withStatement(Connection& db, const QString& sql, const QVariantList& values, F use) {
  std::vector<std::string> names;
  // The ParamDefs keep c_str pointers into names, and the StatementDef keeps one into text. Both
  // must therefore stay alive until use has finished with the Statement.
  for (qsizetype i = 0; i < values.size(); ++i) names.push_back("p" + std::to_string(i + 1));
  const std::string text = sql.toStdString();
  StatementDef def{"test", text.c_str(), {}, CursorKind::Static};
  for (const std::string& n : names) def.params.push_back(ParamDef{n.c_str(), ParamType::Untyped});
  Statement s(db, def);
  for (qsizetype i = 0; i < values.size(); ++i) s.ParamByName(QString::fromStdString(names[std::size_t(i)])) = values[i];
  use(s);
}

}  // namespace

void execute(Connection& db, const QString& sql, const QVariantList& values) {
  withStatement(db, sql, values, [](Statement& s) { s.ExecSQL(); });
}

QVariant value(Connection& db, const QString& sql, const QVariantList& values) {
  QVariant out;
  withStatement(db, sql, values, [&out](Statement& s) {
    s.Open();
    // Only column 0 of row 0 is read; an empty result leaves out invalid.
    if (!s.IsEmpty()) out = s.rows().value(0, 0);
  });
  return out;
}

void insertReferenceRows(Connection& db) {
  db.execute(QStringLiteral("insert into categorie(categorie, sl) values ('Tax', 3);"
                            "insert into organisme(organisme, sl) values ('Bank', 3), ('State', 3);"));
}

qint64 insertSubject(Connection& db, const QVariantMap& fields) {
  QVariantMap row{{"mots_cles", "Subject"}, {"categorie", "Tax"}, {"organisme", "Bank"}, {"organisme_to", "State"},
                  {"securite", 3},          {"annee", 2014},      {"suivi", 0},          {"supprime", 0},
                  {"source", "User"}};
  // The caller's fields replace defaults with the same key, and new keys add columns.
  for (auto it = fields.cbegin(); it != fields.cend(); ++it) row[it.key()] = it.value();
  QStringList columns, marks;
  QVariantList values;
  // QVariantMap iterates in sorted key order, so columns, values and marks stay aligned. Each mark
  // is numbered by the value count at that point; with the defaults, annee gets :p1 and categorie
  // gets :p2.
  for (auto it = row.cbegin(); it != row.cend(); ++it) {
    columns << it.key();
    values << it.value();
    marks << QStringLiteral(":p%1").arg(values.size());
  }
  execute(db, QStringLiteral("insert into qvo_data(%1) values (%2)").arg(columns.join(u','), marks.join(u',')), values);
  // The id is the connection's last inserted rowid, so it is right only if nothing else inserts on
  // this connection in between.
  return sqlite3_last_insert_rowid(db.handle());
}

}  // namespace qvo::test
