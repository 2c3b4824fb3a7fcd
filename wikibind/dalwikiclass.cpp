/*
 * Gives the wiki library read-only access to the catalogue: the constructor moves the current
 * directory to the host program's folder and opens the connection there. Each question builds a
 * new static statement in Query, opens it, reads the answer, and closes it.
 */
#include "wikibind/dalwikiclass.h"

#include "store/dberror.h"
#include "store/statement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString hostProgramFolder() {
  // Without a Qt application object, the folder comes from the resolved /proc/self/exe link
  // instead.
  if (QCoreApplication::instance() != nullptr) return QCoreApplication::applicationDirPath();
  return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

void setCurrentToHostFolder() { QDir::setCurrent(hostProgramFolder()); }

namespace {

const qvo::StatementDef kBasePath{"Query", "select Base_Path from Config where N=1;", {}, qvo::CursorKind::Static};
const qvo::StatementDef kWikiExists{
    "Query", "select * from wikis where wiki_name=:vwiki_name;", {{"vwiki_name", qvo::ParamType::Text}}, qvo::CursorKind::Static};

}  // namespace

TDAL_WikiClass::TDAL_WikiClass() {
  setCurrentToHostFolder();
  qvo::ConnectionSettings settings = qvo::catalogueSettings();
  // The library only reads; the organizer owns every row.
  settings.requireWritable = false;
  settings.readOnly = true;
  Connection.open(settings);
}

TDAL_WikiClass::~TDAL_WikiClass() {
  Query.reset();
  Connection.close();
}

void TDAL_WikiClass::GetBasePath(QString& Path) {
  // Assigning a new statement destroys the one from the previous question.
  Query = std::make_unique<qvo::Statement>(Connection, kBasePath);
  Query->Open();
  // A missing configuration row is an error, not an empty path.
  if (Query->IsEmpty()) throw qvo::DbError(QStringLiteral("Config: the configuration row is missing"));
  Path = Query->FieldByName(QStringLiteral("Base_Path")).asString();
  Query->Close();
  // For example, "/data" becomes "/data/"; an empty path stays empty.
  if (!Path.isEmpty() && !Path.endsWith(u'/')) Path += u'/';
}

bool TDAL_WikiClass::WikiExists(const QString& Name) {
  Query = std::make_unique<qvo::Statement>(Connection, kWikiExists);
  Query->ParamByName(QStringLiteral("vwiki_name")) = Name;
  Query->Open();
  // Any matching row counts; its columns are not read.
  const bool found = !Query->IsEmpty();
  Query->Close();
  return found;
}
