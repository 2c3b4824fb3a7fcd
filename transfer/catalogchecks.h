// The checks of the cataloguing window before a run starts, in their order:
// the first that fails gives the message shown, and nothing else happens.
#pragma once

#include <QString>
#include <QStringList>

namespace qvo {

class Connection;

// What the cataloguing window holds when "Add subjects" is pressed.
struct CatalogInput {
  QString category;
  QString author;
  QString addressee;
  QString folder;        // the chosen folder
  bool folderRead = true;  // its entries could be listed
  int privacy = -1;      // position of the chosen item, -1 for none
  QString year;
  int method = -1;       // 0 "Copy Files", 1 "Don't Copy, catalog only", -1 none
  QString boxCode;
  QString folio;
  QString startDvd;
  QString endDvd;
  QStringList folderNames;  // the ticked entries
  QStringList fileNames;
  // Whether the catalogue's lists hold the values typed (a subject may only
  // name what they hold); an empty box code is no entry to look for.
  bool categoryListed = true;
  bool authorListed = true;
  bool addresseeListed = true;
  bool boxCodeListed = true;
  // The first ticked entry whose name is not valid UTF-8, as shown; such a
  // name cannot be stored as keywords nor found again as the same file.
  QString undecodableName;
};

inline constexpr int kMethodCopyFiles = 0;
inline constexpr int kMethodCatalogOnly = 1;

// An integer as the checks read one: an optional sign and decimal digits that
// fit 32 bits.
bool isIntegerText(const QString& text);

// The catalogue's lists a subject refers to.
enum class CatalogList { Categories, Organizations, Boxes };
// Whether the list holds the value, compared as the catalogue compares it
// when a subject refers to it (letter case aside).
bool IsListed(Connection& connection, CatalogList list, const QString& value);

// The message of the first check that fails, empty when all pass. The common
// base's writability, checked last for "Copy Files", shows its own warning and
// is not part of these.
QString CheckCatalogInput(const CatalogInput& input, const QString& commonBasePath);

}  // namespace qvo
