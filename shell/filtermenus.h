// The menu builders: the six filter menus of the search panel and the four
// special-keyword menus. Each empties its menus and fills them anew from the
// catalogue; a filter button keeps its caption, even when its value is gone.
// Commands that change what a menu lists call its builder again.
#pragma once

// The four special-keyword menus: the grid pop-up's "Add special keywords",
// the additional keywords pane's drop-down, the search panel's and the tray's
// "Search" menus.
void BuildSpecialKeywordsMenus();
void BuildVolumesMenu();
void BuildCategoriesMenu();
// The author and the addressee menus.
void BuildOrganismesMenus();
void BuildYearsMenu();
void BuildBoxCodesMenu();
// Every menu, in the start-up order.
void BuildAllSearchMenus();
