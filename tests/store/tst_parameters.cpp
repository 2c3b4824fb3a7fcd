// Every catalogue statement: its parameter list is proved against its own text,
// and it prepares and runs against the shipped catalogue.
#include "adhoc.h"
#include "catalogue.h"

#include "store/datamodule.h"
#include "store/dberror.h"
#include "store/statements.h"

#include <QSet>
#include <QtTest>
#include <sqlite3.h>

using namespace qvo;

namespace {

struct Token {
  enum Kind { Name, ColonName, Other } kind;
  QString text;
};

// Splits a statement text into names, colon names and single characters;
// string literals and blanks are dropped.
QList<Token> tokenize(const QString& s) {
  QList<Token> out;
  auto isStart = [](QChar c) { return c.isLetter() || c == u'_'; };
  auto isPart = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
  qsizetype i = 0;
  while (i < s.size()) {
    const QChar c = s[i];
    if (c.isSpace()) {
      ++i;
    } else if (c == u'\'') {
      for (++i; i < s.size(); ++i) {
        if (s[i] != u'\'') continue;
        if (i + 1 < s.size() && s[i + 1] == u'\'') { ++i; continue; }
        break;
      }
      ++i;
    } else if (isStart(c) || (c == u':' && i + 1 < s.size() && isStart(s[i + 1]))) {
      const bool colon = c == u':';
      qsizetype end = colon ? i + 1 : i;
      while (end < s.size() && isPart(s[end])) ++end;
      out.append({colon ? Token::ColonName : Token::Name, s.mid(colon ? i + 1 : i, end - i - (colon ? 1 : 0))});
      i = end;
    } else if (c.isDigit()) {
      while (i < s.size() && (s[i].isLetterOrNumber() || s[i] == u'.')) ++i;
    } else {
      out.append({Token::Other, QString(c)});
      ++i;
    }
  }
  return out;
}

bool isKeyword(const QString& name) {
  const QByteArray utf8 = name.toUtf8();
  return sqlite3_keyword_check(utf8.constData(), int(utf8.size())) != 0;
}

struct Derived {
  QStringList params;       // the parameter list the text implies
  QStringList occurrences;  // every parameter occurrence, in text order
};

// The parameters of a statement text as the database engine would see them:
// with colon names, every ":name" in order; with bare names, every identifier
// that is neither a keyword, a table, a column, an alias, a common table, a
// function nor a qualifier, in order of first appearance.
Derived deriveParameters(const QString& text, const QSet<QString>& schemaNames) {
  const QList<Token> t = tokenize(text);
  QSet<QString> aliases;
  // Names given by "as", and the names of common tables ("with recursive years(...)").
  for (qsizetype k = 1; k < t.size(); ++k)
    if (t[k].kind == Token::Name && t[k - 1].kind == Token::Name &&
        (t[k - 1].text.compare(u"as", Qt::CaseInsensitive) == 0 || t[k - 1].text.compare(u"with", Qt::CaseInsensitive) == 0 ||
         t[k - 1].text.compare(u"recursive", Qt::CaseInsensitive) == 0))
      aliases.insert(t[k].text.toLower());
  Derived d;
  for (qsizetype k = 0; k < t.size(); ++k) {
    if (t[k].kind == Token::ColonName) {
      d.params << t[k].text;
      d.occurrences << t[k].text;
      continue;
    }
    if (t[k].kind != Token::Name) continue;
    const QString lower = t[k].text.toLower();
    const QString next = k + 1 < t.size() ? t[k + 1].text : QString();
    if (isKeyword(t[k].text) || schemaNames.contains(lower) || aliases.contains(lower) || next == u"(" || next == u".")
      continue;
    if (!d.params.contains(t[k].text, Qt::CaseInsensitive)) d.params << t[k].text;
    d.occurrences << t[k].text;
  }
  return d;
}

bool isSelect(const char* text) { return QString::fromUtf8(text).trimmed().startsWith(u"select", Qt::CaseInsensitive); }

}  // namespace

class ParametersTest : public QObject {
  Q_OBJECT

  QSet<QString> schemaNames_;  // every table and column of the shipped catalogue, lower case
  test::OpenCatalogue fixture_;

  void fillDataRows() {
    QTest::addColumn<QString>("name");
    for (const StatementDef& d : catalogueStatements())
      QTest::newRow(d.name) << QString::fromUtf8(d.name);
  }

 private slots:
  void initTestCase() {
    test::TempCatalogue shipped;
    Connection db;
    db.open(ConnectionSettings{shipped.file(), {}});
    // The columns of SQLite's own table of a JSON list, which a statement
    // may select from as from a table.
    for (const char* column : {"key", "value", "type", "atom", "parent", "fullkey", "path"})
      schemaNames_.insert(QString::fromLatin1(column));
    for (const QString& table : test::column(db, QStringLiteral("select name from sqlite_master where type='table'"))) {
      schemaNames_.insert(table.toLower());
      for (const QString& col : test::column(db, QStringLiteral("select name from pragma_table_info(:p1)"), {table}))
        schemaNames_.insert(col.toLower());
    }
    QVERIFY(schemaNames_.contains(QStringLiteral("qvo_data")));
    QVERIFY(schemaNames_.contains(QStringLiteral("nb_disques")));
  }

  void init() { fixture_.open(); }

  void cleanup() { fixture_.close(); }

  void theDataModuleOwnsEveryStatementOnce() {
    QCOMPARE(catalogueStatements().size(), std::size_t(69));
    QCOMPARE(fixture_.data->statements().size(), std::size_t(69));
    QSet<QString> names;
    for (const Statement* s : fixture_.data->statements()) names.insert(s->name());
    QCOMPARE(names.size(), 69);
    for (const StatementDef& d : catalogueStatements()) {
      const Statement* s = fixture_.data->statement(QString::fromUtf8(d.name));
      QVERIFY2(s != nullptr, d.name);
      QCOMPARE(s->text(), QString::fromUtf8(d.text));
    }
  }

  void parameterListFollowsTheText_data() { fillDataRows(); }
  void parameterListFollowsTheText() {
    QFETCH(QString, name);
    const StatementDef& def = *findStatement(name.toUtf8().constData());
    const Derived derived = deriveParameters(QString::fromUtf8(def.text), schemaNames_);

    QStringList declared;
    for (const ParamDef& p : def.params) declared << QString::fromUtf8(p.name);
    QCOMPARE(declared, derived.params);

    // The store's rewriting binds the same names at the same positions.
    const PreparedText prepared = rewriteParameters(QString::fromUtf8(def.text), {declared.begin(), declared.end()});
    QStringList bound;
    for (int index : prepared.bindOrder) bound << declared[index];
    QCOMPARE(bound, derived.occurrences);
    QCOMPARE(prepared.sql.count(u'?'), qsizetype(bound.size()));
  }

  void everyStatementRunsOnAnEmptyCatalogue_data() { fillDataRows(); }
  void everyStatementRunsOnAnEmptyCatalogue() {
    QFETCH(QString, name);
    Statement* s = fixture_.data->statement(name);
    QVERIFY(s != nullptr);
    // NULL reaches every parameter, except the key of a new reference row,
    // which may not be NULL.
    static const QSet<QString> newKeys = {QStringLiteral("req_insert_organisme"), QStringLiteral("req_insert_categorie"),
                                          QStringLiteral("req_insert_conteneur"), QStringLiteral("Insert_Extension"),
                                          QStringLiteral("insert_lieu"), QStringLiteral("insert_special_keyword")};
    if (newKeys.contains(name)) s->ParamByName(s->paramName(0)) = QStringLiteral("new");
    // Nor a yes/no value that is stored: the forms always give one.
    if (name == u"req_new_record") s->ParamByName(QStringLiteral("vsuivi")) = false;
    if (name == u"IncludeExcludeAll") s->ParamByName(QStringLiteral("vinclure")) = false;
    const char* text = findStatement(name.toUtf8().constData())->text;
    try {
      if (isSelect(text)) {
        s->Close();
        s->Open();
        QVERIFY(s->Active());
        QVERIFY(s->FieldCount() > 0);
      } else {
        s->ExecSQL();
      }
    } catch (const DbError& e) {
      QFAIL(qPrintable(e.message()));
    }
  }

  void bareNamesReachTheirColumns_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("req_new_record") << QStringLiteral("req_new_record");
    QTest::newRow("req_update_record") << QStringLiteral("req_update_record");
  }
  // Each "v" + column parameter gets a value of its own; reading the subject
  // back shows each value in the column the name says.
  void bareNamesReachTheirColumns() {
    QFETCH(QString, name);
    Connection& db = fixture_.data->ADOConnection1;
    QHash<QString, QString> columnType;
    {
      auto info = test::adhoc(db, QStringLiteral("select name, type from pragma_table_info('qvo_data')"));
      info->Open();
      for (; !info->Eof(); info->Next())
        columnType.insert(info->FieldByName(QStringLiteral("name")).asString().toLower(),
                             info->FieldByName(QStringLiteral("type")).asString());
    }
    test::exec(db, QStringLiteral("insert into categorie(categorie, sl) values ('categorie value', 3)"));
    test::exec(db, QStringLiteral("insert into organisme(organisme, sl) values ('organisme value', 3), ('organisme_to value', 3)"));
    test::exec(db, QStringLiteral("insert into conteneurs(code_conteneur) values ('code_conteneur value')"));
    test::exec(db, QStringLiteral("insert into qvo_data(mots_cles, securite, annee) values ('before', 3, 1999)"));
    const qint64 id = test::scalar(db, QStringLiteral("select max(id) from qvo_data")).toLongLong();

    Statement* s = fixture_.data->statement(name);
    QHash<QString, QString> expected;
    int number = 11;
    for (int i = s->paramCount() - 1; i >= 0; --i) {
      const QString column = s->paramName(i).mid(1);
      if (column == u"id") {
        s->ParamByName(s->paramName(i)) = QString::number(id);
        continue;
      }
      QVERIFY2(columnType.contains(column), qPrintable(column));
      // A yes/no column holds -1 or 0 only; -1 is not its default.
      const QString value = column == u"suivi"                     ? QStringLiteral("-1")
                            : columnType.value(column) == u"INTEGER" ? QString::number(number++)
                                                                     : column + QStringLiteral(" value");
      s->ParamByName(s->paramName(i)) = value;
      expected.insert(column, value);
    }
    s->ExecSQL();
    QCOMPARE(s->RowsAffected(), 1);

    Statement* sujet = fixture_.data->Sujet;
    sujet->Close();
    sujet->ParamByName(QStringLiteral("vid")) = test::scalar(db, QStringLiteral("select max(id) from qvo_data"));
    sujet->Open();
    QCOMPARE(sujet->RecordCount(), 1);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
      QCOMPARE(sujet->FieldByName(it.key()).asString(), it.value());
  }
};

QTEST_GUILESS_MAIN(ParametersTest)
#include "tst_parameters.moc"
