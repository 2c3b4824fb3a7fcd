// The entries of the filter menus and of the special-keyword menus, read from
// their statements as the menu builders do.
#pragma once

#include <QStringList>

enum class FilterList {
  Volumes,      // every volume as four digits, newest first (req_volumes, left on its first row)
  Categories,   // categories of at least the view level, by name (liste_cat_sl)
  Organismes,   // organizations of at least the view level, by name (liste_org_sl)
  Years,        // every year of the subjects, newest first (ListeAnnees, reopened)
  BoxCodes,     // every box code in code order (Conteneurs)
};

// The values a filter menu lists after "All" and its separator.
QStringList FilterEntries(FilterList list, int viewLevel);
// The special keywords of at least the view level, by keyword (special_Keywords_SL).
QStringList SpecialKeywordEntries(int viewLevel);
