#include "transfer/catalogchecks.h"

#include "platform/pathsafety.h"
#include "store/statement.h"
#include "subjects/fileskeywords.h"
#include "subjects/subjectinput.h"

namespace qvo {

namespace {

bool blank(const QString& text) { return text.trimmed().isEmpty(); }

const StatementDef kCategoryListed{"CategoryListed", "select 1 from categorie where categorie=:vvalue;", {{"vvalue"}}};
const StatementDef kOrganizationListed{"OrganizationListed", "select 1 from organisme where organisme=:vvalue;",
                                       {{"vvalue"}}};
const StatementDef kBoxListed{"BoxListed", "select 1 from conteneurs where code_conteneur=:vvalue;", {{"vvalue"}}};

QString unknownEntry(const QString& what, const QString& value, const QString& where) {
  return QStringLiteral("Unknown ") + what + QStringLiteral(" : ") + value + QStringLiteral(" ! Add it with the ... button") +
         where + QStringLiteral(" first.");
}

}  // namespace

bool isIntegerText(const QString& text) {
  bool ok = false;
  text.toInt(&ok, 10);
  return ok;
}

bool IsListed(Connection& connection, CatalogList list, const QString& value) {
  const StatementDef& def = list == CatalogList::Categories      ? kCategoryListed
                            : list == CatalogList::Organizations ? kOrganizationListed
                                                                 : kBoxListed;
  Statement q(connection, def);
  q.ParamByName(QStringLiteral("vvalue")) = value;
  q.Open();
  const bool listed = !q.IsEmpty();
  q.Close();
  return listed;
}

QString CheckCatalogInput(const CatalogInput& in, const QString& commonBasePath) {
  // A value left empty is named, with how to give it; a year that is no
  // number is only refused.
  if (blank(in.category)) return missingInputText(SubjectField::Category);
  if (blank(in.author)) return missingInputText(SubjectField::Author);
  if (blank(in.addressee)) return missingInputText(SubjectField::Addressee);
  if (blank(in.folder))
    return QStringLiteral("Invalid input !\nNo folder is chosen: choose one in the folders on the left.");
  if (in.privacy < 0) return missingInputText(SubjectField::Privacy);
  if (blank(in.year)) return missingInputText(SubjectField::Year);
  if (!isIntegerText(in.year)) return QStringLiteral("Invalid input !");
  if (in.method < 0) return QStringLiteral("Invalid input !\nNo method is chosen in \"Method :\": choose one.");
  const int year = in.year.toInt();
  if (year < 1000 || year > 9999) return QStringLiteral("Year must be 04 digits !");
  if (!in.folio.isEmpty() && in.boxCode.isEmpty()) return QStringLiteral("Folio but no Box Code !");
  if (!in.folio.isEmpty() && !isIntegerText(in.folio)) return QStringLiteral("Invalid Folio Number !");
  if (!in.startDvd.isEmpty() && in.boxCode.isEmpty()) return QStringLiteral("DVD N° but no Box Code !");
  if (!in.startDvd.isEmpty() && in.endDvd.isEmpty()) return QStringLiteral("Start DVD N° but no End DVD N° !");
  if (!in.startDvd.isEmpty() && !isIntegerText(in.startDvd)) return QStringLiteral("Invalid DVD Number !");
  if (!in.endDvd.isEmpty() && in.startDvd.isEmpty()) return QStringLiteral("End DVD N° but no Start DVD N° !");
  if (!in.endDvd.isEmpty() && !isIntegerText(in.endDvd)) return QStringLiteral("Invalid End DVD Number !");
  // Every subject names entries of the lists: a value they lack would be
  // refused by the catalogue in the middle of the run.
  if (!in.categoryListed) return unknownEntry(QStringLiteral("category"), in.category, QString());
  if (!in.authorListed) return unknownEntry(QStringLiteral("author"), in.author, QString());
  if (!in.addresseeListed) return unknownEntry(QStringLiteral("addressee"), in.addressee, QStringLiteral(" of Author"));
  if (!in.boxCodeListed) return unknownEntry(QStringLiteral("box code"), in.boxCode, QString());
  // The common base holds the subjects' folders: cataloguing it, or anything
  // inside it, would copy the archive into itself. Compared where the paths
  // really lead, links followed, so no spelling of the same folder slips by.
  if (!commonBasePath.isEmpty() && isInsideFolder(in.folder, commonBasePath, SameFolder::IsInside))
    return QStringLiteral("Not allowed folder !");
  // A folder that could not be listed shows no entry: say why, rather than
  // that there is nothing to catalog.
  if (!in.folderRead) return unreadableFolderText(in.folder);
  if (in.folderNames.isEmpty() && in.fileNames.isEmpty())
    return QStringLiteral("No folders and/or files to catalog as subjects !");
  if (!in.undecodableName.isEmpty())
    return QStringLiteral("The name ") + in.undecodableName +
           QStringLiteral(" is not valid UTF-8 text ! Rename it before cataloging.");
  return {};
}

}  // namespace qvo
