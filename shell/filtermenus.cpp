/*
 * Builds the search panel's filter menus and the special-keyword menus from the catalogue lists
 * for the current ViewLevel. Each builder clears its menus before refilling them, so calling it
 * again replaces the entries instead of adding to them. Every entry keeps its raw value in the
 * action's data and shows it with "&" doubled. Triggered entries call back into FormMain through
 * qvo::command: a filter entry passes its button and value to FilterMenuClick, and a keyword entry
 * passes the keyword to SpecialKeysMenuClick or SearchMenuClick. FormMain must be set before any
 * builder runs, since each one reaches its menus through it.
 */
#include "shell/filtermenus.h"

#include "platform/uncaught.h"
#include "search/filterlists.h"
#include "search/searcher.h"
#include "shell/formmain.h"
#include "shell/mainmenus.h"
#include "shell/qvoapp.h"
#include "shell/searchpanel.h"
#include "shell/subjectpanes.h"
#include "shell/toolicons.h"

#include <QAction>
#include <QMenu>

namespace {

// A menu entry showing a value as it is: "&" is no access key in it.
QAction* entry(QMenu* menu, const QString& value) {
  // Qt reads a single "&" as the access-key marker, so "R&D" is added as "R&&D" and shows as
  // "R&D"; the data set next keeps the undoubled "R&D".
  QAction* a = menu->addAction(QString(value).replace(u'&', QStringLiteral("&&")));
  a->setData(value);
  return a;
}

// "All" (the default entry, in bold), a separator, then one entry per value.
void fillFilterMenu(TFilterButton* button, QMenu* menu, const QStringList& values) {
  // Clearing first is what keeps a rebuild from listing each value twice.
  menu->clear();
  TFormMain* w = FormMain;
  // The value is captured by copy, so each entry calls FilterMenuClick with its own value after
  // the loop has moved on.
  auto choose = [w, button](const QString& value) {
    return qvo::command([w, button, value] { w->FilterMenuClick(button, value); });
  };
  QAction* all = entry(menu, QStringLiteral("All"));
  QFont bold = all->font();
  bold.setBold(true);
  all->setFont(bold);
  menu->setDefaultAction(all);
  // "All" reaches the handler as the literal text "All", the same way as any listed value.
  QObject::connect(all, &QAction::triggered, w, choose(QStringLiteral("All")));
  menu->addSeparator();
  for (const QString& value : values) QObject::connect(entry(menu, value), &QAction::triggered, w, choose(value));
}

}  // namespace

void BuildSpecialKeywordsMenus() {
  TFormMain* w = FormMain;
  QMenu* menuKeys = w->menus()->MenuKeys;
  QMenu* specKeys = w->panes()->PopupMenuSpecKeys;
  QMenu* search = w->searchPanel()->PopupMenuSearch;
  QMenu* tray = w->app().MenuTraySearch;
  // Any of the four menus may be null, for instance a tray menu that does not exist; a null menu
  // is skipped both here and in add below.
  for (QMenu* m : {menuKeys, specKeys, search, tray})
    if (m) m->clear();
  const QIcon icon = specialKeywordIcon();
  for (const QString& keyword : SpecialKeywordEntries(ViewLevel)) {
    // add takes the keyword by reference, but the connected lambda copies both keyword and the
    // member-function pointer, so each action keeps its own keyword after this iteration ends.
    auto add = [&](QMenu* menu, auto handler) {
      if (menu == nullptr) return;
      QAction* a = entry(menu, keyword);
      a->setIcon(icon);
      QObject::connect(a, &QAction::triggered, w, qvo::command([w, keyword, handler] { (w->*handler)(keyword); }));
    };
    add(menuKeys, &TFormMain::SpecialKeysMenuClick);
    add(specKeys, &TFormMain::SpecialKeysMenuClick);
    add(search, &TFormMain::SearchMenuClick);
    add(tray, &TFormMain::SearchMenuClick);
  }
}

void BuildVolumesMenu() {
  TSearchPanel* p = FormMain->searchPanel();
  fillFilterMenu(p->JvArrowButtonVolumes, p->PopupMenuVolumes, FilterEntries(FilterList::Volumes, ViewLevel));
}

void BuildCategoriesMenu() {
  TSearchPanel* p = FormMain->searchPanel();
  fillFilterMenu(p->JvArrowButtonCategories, p->PopupMenuCategories, FilterEntries(FilterList::Categories, ViewLevel));
}

void BuildOrganismesMenus() {
  TSearchPanel* p = FormMain->searchPanel();
  const QStringList organisations = FilterEntries(FilterList::Organismes, ViewLevel);
  fillFilterMenu(p->JvArrowButtonOrg, p->PopupMenuOrganismes, organisations);
  fillFilterMenu(p->JvArrowButtonOrgTo, p->PopupMenuOrganismesTo, organisations);
}

void BuildYearsMenu() {
  TSearchPanel* p = FormMain->searchPanel();
  fillFilterMenu(p->JvArrowButtonAnnee, p->PopupMenuAnnee, FilterEntries(FilterList::Years, ViewLevel));
}

void BuildBoxCodesMenu() {
  TSearchPanel* p = FormMain->searchPanel();
  fillFilterMenu(p->JvArrowButtonBox, p->PopupMenuBoxCode, FilterEntries(FilterList::BoxCodes, ViewLevel));
}

// Keyword menus first, then the filter menus in the order the search panel shows them.
void BuildAllSearchMenus() {
  BuildSpecialKeywordsMenus();
  BuildVolumesMenu();
  BuildCategoriesMenu();
  BuildOrganismesMenus();
  BuildYearsMenu();
  BuildBoxCodesMenu();
}
