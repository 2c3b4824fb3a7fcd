/*
 * Reads the entries of the filter and special-keyword menus from the data module's statements.
 * Level-bound lists are closed and reopened with the view level as vsl; others are opened only
 * when closed; req_volumes is left on its first row.
 */
#include "search/filterlists.h"

#include "store/datamodule.h"

namespace {

// The texts of one column of every row, read without moving the current row.
// A NULL gives no entry: a menu entry without caption would filter on nothing.
QStringList columnTexts(const qvo::Statement& q, const char* field) {
  QStringList out;
  if (!q.Active()) return out;
  // A statement without the column gives an empty list rather than a failure.
  const int col = q.rows().columnIndex(QString::fromUtf8(field));
  if (col < 0) return out;
  out.reserve(q.RecordCount());
  for (int r = 0; r < q.RecordCount(); ++r)
    if (!q.rows().isNull(r, col)) out << q.rows().text(r, col);
  return out;
}

qvo::Statement& reopened(qvo::Statement* q, const QVariant& level = {}) {
  // Closed first so that a new vsl value takes effect on opening; without a level the parameter is
  // left as it was.
  q->Close();
  if (level.isValid()) q->ParamByName(QStringLiteral("vsl")) = level;
  q->Open();
  return *q;
}

qvo::Statement& asItIs(qvo::Statement* q) {
  if (!q->Active()) q->Open();
  return *q;
}

}  // namespace

QStringList FilterEntries(FilterList list, int viewLevel) {
  TDataModule1& d = *DataModule1;
  switch (list) {
    case FilterList::Volumes: {
      qvo::Statement& q = asItIs(d.req_volumes);
      const QStringList out = columnTexts(q, "volume");
      // Skipped on an empty result, where there is no first row to go to.
      if (!q.IsEmpty()) q.First();
      return out;
    }
    case FilterList::Categories:
      return columnTexts(reopened(d.liste_cat_sl, viewLevel), "categorie");
    case FilterList::Organismes:
      return columnTexts(reopened(d.liste_org_sl, viewLevel), "organisme");
    case FilterList::Years:
      return columnTexts(reopened(d.ListeAnnees), "annee");
    case FilterList::BoxCodes:
      return columnTexts(asItIs(d.Conteneurs), "code_conteneur");
  }
  // Reached only for a value outside the enum.
  return {};
}

QStringList SpecialKeywordEntries(int viewLevel) {
  return columnTexts(reopened(DataModule1->special_Keywords_SL, viewLevel), "mot_cle");
}
