/*
 * Builds the main window's menu bar, tool bar and pop-up menus, in that order, when constructed.
 * Each item is a named QAction whose triggered signal calls one TFormMain handler through a member
 * pointer wrapped by qvo::command; the handlers do the work. This class only creates the actions,
 * labels and lights and keeps the ones the window later checks, shows or hides. Many commands are
 * connected in more than one place: the same handler sits behind a menu item, a tool button and a
 * pop-up item.
 */
#include "shell/mainmenus.h"

#include "platform/uncaught.h"
#include "shell/formmain.h"
#include "shell/ledlight.h"
#include "shell/toolicons.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace {

using Handler = void (TFormMain::*)();

// The sub-menu gets an object name so it can be found by name. The & in the caption marks its Alt
// letter.
QMenu* submenu(QMenu* parent, const QString& name, const QString& caption) {
  QMenu* m = parent->addMenu(caption);
  m->setObjectName(name);
  return m;
}

}  // namespace

// Parenting to the window means this object is deleted with the window. w_ is the window every
// handler is called on.
TMainMenus::TMainMenus(TFormMain& window) : QObject(&window), w_(window) {
  setObjectName(QStringLiteral("MainMenus"));
  buildMainMenu();
  buildToolBar();
  buildPopupMenus();
}

void TMainMenus::buildMainMenu() {
  // A QMainWindow's menuBar() creates its bar on the first call and returns that same bar
  // afterwards, so these menus go into the window's own bar.
  MainMenu1 = w_.menuBar();
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  auto top = [this](const char* name, const char* caption) {
    QMenu* m = MainMenu1->addMenu(QString::fromUtf8(caption));
    m->setObjectName(QString::fromUtf8(name));
    return m;
  };
  // item adds a named action and connects triggered to the handler. The window is the connection's
  // context, so the connection ends when the window is destroyed.
  auto item = [this](QMenu* menu, const char* name, const char* caption, Handler handler) {
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromUtf8(name));
    // The member pointer is captured by value, so each action calls the handler it was built with.
    // (w_.*handler)() calls that member function on the window.
    connect(a, &QAction::triggered, &w_, qvo::command([this, handler] { (w_.*handler)(); }));
    return a;
  };

  // Each menu opens with Alt and its first letter.
  MenuSystem = top("MenuSystem", "&System");
  QMenu* backup = submenu(MenuSystem, QStringLiteral("MenuBackup"), QStringLiteral("&Backup"));
  item(backup, "CmdQvoBdBackupMenu", "Quarvo DB Backup...", &TFormMain::CmdQvoBdBackupMenuClick);
  QMenu* configuration = submenu(MenuSystem, QStringLiteral("MenuConfiguration"), QStringLiteral("&Configuration"));
  // Kept as a member because the window also holds a field of this name for this action.
  CmdQvoBaseDirectoryMenu =
      item(configuration, "CmdQvoBaseDirectoryMenu", "Quarvo Directories Paths...", &TFormMain::CmdQvoBaseDirectoryMenuClick);
  item(configuration, "CmdExtensionsFichiersMenu", "Files Extensions Knowledge...", &TFormMain::CmdExtensionsFichiersMenuClick);
  item(configuration, "CmdPasswordMenu", "Password...", &TFormMain::CmdPasswordMenuClick);
  item(MenuSystem, "CmdRebuildDocumentIndexMenu", "Rebuild document index", &TFormMain::CmdRebuildDocumentIndexMenuClick);
  MenuSystem->addSeparator();
  item(MenuSystem, "CmdLockQVOMenu", "Lock Quarvo", &TFormMain::CmdLockQVOMenuClick);
  MenuSystem->addSeparator();
  // Kept for the window as well. Closing the main window does not end the program, since main
  // turns off quit on last window closed; this item is the menu's way to end it.
  CmdQuitMenu = item(MenuSystem, "CmdQuitMenu", "Quit", &TFormMain::CmdQuitMenuClick);

  MenuSubject = top("MenuSubject", "&Subject");
  item(MenuSubject, "CmdCatalogAutoMenu", "Catalog subjects auto...", &TFormMain::CmdCatalogAutoMenuClick);
  MenuSubject->addSeparator();
  item(MenuSubject, "CmdNouveauSujetMenu", "New...", &TFormMain::CmdNouveauSujetMenuClick);
  item(MenuSubject, "CmdNewFromMenu", "New from...", &TFormMain::CmdNewFromMenuClick);
  item(MenuSubject, "CmdEditerSujetMenu", "Edit...", &TFormMain::CmdEditerSujetMenuClick);
  item(MenuSubject, "CmdDeleteSubjectMenu", "Delete...", &TFormMain::CmdDeleteSubjectMenuClick);
  item(MenuSubject, "CmdRestoreSubjectMenu", "Restore...", &TFormMain::CmdRestoreSubjectMenuClick);
  item(MenuSubject, "CmdCreateFolderMenu", "Create folder...", &TFormMain::CmdCreateFolderMenuClick);
  MenuSubject->addSeparator();
  item(MenuSubject, "CmdEditAddKeysMenu", "Edit additional keywords...", &TFormMain::CmdEditAddKeysMenuClick);
  item(MenuSubject, "Editnotes1", "Edit notes...", &TFormMain::Editnotes1Click);
  item(MenuSubject, "CmdAddUrlMenu", "Add URL...", &TFormMain::CmdAddUrlMenuClick);
  MenuSubject->addSeparator();
  item(MenuSubject, "CmdUpdateKeywordsMenu", "Update files keywords", &TFormMain::CmdUpdateKeywordsMenuClick);
  item(MenuSubject, "CmdClearKeywordsMenu", "Clear files keywords...", &TFormMain::CmdClearKeywordsMenuClick);
  MenuSubject->addSeparator();
  item(MenuSubject, "CmdOpenSujetMenu", "Open Folder", &TFormMain::CmdOpenSujetMenuClick);
  MenuSubject->addSeparator();
  item(MenuSubject, "CmdActiverSuiviMenu", "Enable follow up", &TFormMain::CmdActiverSuiviMenuClick);
  item(MenuSubject, "CmdDesactiverSuiviMenu", "Disable follow up", &TFormMain::CmdDesactiverSuiviMenuClick);
  MenuSubject->addSeparator();
  // The three items map to the level handlers: Prv calls level 1, Fam level 2, Free level 3. The
  // pop-up menu repeats the same mapping.
  item(MenuSubject, "CmdSetSecurityLevel1_Menu", "Set as Prv", &TFormMain::CmdSetSecurityLevel1_MenuClick);
  item(MenuSubject, "CmdSetSecurityLevel2_Menu", "Set as Fam", &TFormMain::CmdSetSecurityLevel2_MenuClick);
  item(MenuSubject, "CmdSetSecurityLevel3_Menu", "Set as Free", &TFormMain::CmdSetSecurityLevel3_MenuClick);
  MenuSubject->addSeparator();
  item(MenuSubject, "CmdCopySelectedSubjectToUserFolderMenu", "Export to user folder...",
       &TFormMain::CmdCopySelectedSubjectToUserFolderMenuClick);
  item(MenuSubject, "CmdImportFilesForSelectedSubjectMenu", "Import files from user folder...",
       &TFormMain::CmdImportFilesForSelectedSubjectMenuClick);
  MenuSubject->addSeparator();
  item(MenuSubject, "CmdCopySubjectToCurrentVolumeMenu", "Copy to current volume...",
       &TFormMain::CmdCopySubjectToCurrentVolumeMenuClick);
  MenuSubject->addSeparator();
  item(MenuSubject, "CmdShowSecretDataMenu", "Show SD...", &TFormMain::CmdShowSecretDataMenuClick);
  MenuSubject->addSeparator();
  item(MenuSubject, "CmdopyWikiLinkToClipborardMenu", "Copy Wiki Link To Clipborard",
       &TFormMain::CmdopyWikiLinkToClipborardMenuClick);
  item(MenuSubject, "CmdDetachWikiMenu", "Detach linked Wiki...", &TFormMain::CmdDetachWikiMenuClick);

  MenuResults = top("MenuResults", "&Results");
  item(MenuResults, "CmdCopyAllToUserFolderMenu", "Export to user folder...", &TFormMain::CmdCopyAllToUserFolderMenuClick);
  item(MenuResults, "CmdImportFilesForAllFromUserFolderMenu", "Import files from user folder...",
       &TFormMain::CmdImportFilesForAllFromUserFolderMenuClick);

  MenuTasks = top("MenuTasks", "&Tasks");
  item(MenuTasks, "CmdNewTaskMenu", "New task...", &TFormMain::CmdNewTaskMenuClick);
  item(MenuTasks, "CmdEditTaskMenu", "Edit task...", &TFormMain::CmdEditTaskMenuClick);
  item(MenuTasks, "CmdDeleteTaskMenu", "Delete task...", &TFormMain::CmdDeleteTaskMenuClick);
  MenuTasks->addSeparator();
  item(MenuTasks, "CmdDisableTaskMenu", "Set as done", &TFormMain::CmdDisableTaskMenuClick);
  item(MenuTasks, "CmdEnableTaskMenu", "Set as undone", &TFormMain::CmdEnableTaskMenuClick);

  MenuView = top("MenuView", "&View");
  item(MenuView, "CmdViewRecordsStatisticsMenu", "Subjects statistics...", &TFormMain::CmdViewRecordsStatisticsMenuClick);
  MenuView->addSeparator();
  // The followed and trash items are kept so the window can set their check to match the view that
  // is on.
  CmdViewFollowedUPRecordsMenu =
      item(MenuView, "CmdViewFollowedUPRecordsMenu", "Followed subjects", &TFormMain::CmdViewFollowedUPRecordsMenuClick);
  CmdViewDeletedSubjectsMenu = item(MenuView, "CmdViewDeletedSubjectsMenu", "Trash", &TFormMain::CmdViewDeletedSubjectsMenuClick);
  // Being checkable, each item flips its check when triggered, before the handler runs.
  for (QAction* a : {CmdViewFollowedUPRecordsMenu, CmdViewDeletedSubjectsMenu}) a->setCheckable(true);
  MenuView->addSeparator();
  item(MenuView, "CmdViewCategoriesMenu", "Categories...", &TFormMain::CmdViewCategoriesMenuClick);
  item(MenuView, "CmdViewOrganizationsMenu", "Organizations...", &TFormMain::CmdViewOrganizationsMenuClick);
  item(MenuView, "CmdViewVolumesMenu", "Volumes...", &TFormMain::CmdViewVolumesMenuClick);
  item(MenuView, "CmdViewBoxesMenu", "Boxes...", &TFormMain::CmdViewBoxesMenuClick);
  item(MenuView, "CmdViewSpecialKeysMenu", "Special keywords...", &TFormMain::CmdViewSpecialKeysMenuClick);
  item(MenuView, "CmdViewPlacesMenu", "Places...", &TFormMain::CmdViewPlacesMenuClick);
  MenuView->addSeparator();
  QMenu* allTasks = submenu(MenuView, QStringLiteral("MenuAllTasksToDo"), QStringLiteral("&All Tasks To Do"));
  item(allTasks, "CmdViewReportImportanceMenu", "By Importance", &TFormMain::CmdViewReportImportanceMenuClick);
  item(allTasks, "CmdViewReportPlaceMenu", "By Place", &TFormMain::CmdViewReportPlaceMenuClick);
  MenuView->addSeparator();
  item(MenuView, "CmdViewWikisMenu", "Wikis manager...", &TFormMain::CmdViewWikisMenuClick);

  MenuFiles = top("MenuFiles", "&Files");
  QMenu* common = submenu(MenuFiles, QStringLiteral("MenuCommonBase"), QStringLiteral("&Common Base"));
  item(common, "CmdArchiveCurrentVolumeMenu", "Archive current volume...", &TFormMain::CmdArchiveCurrentVolumeMenuClick);
  item(common, "CmdCommonBaseSizeMenu", "Size...", &TFormMain::CmdCommonBaseSizeMenuClick);
  QMenu* archive = submenu(MenuFiles, QStringLiteral("MenuArchiveBase"), QStringLiteral("&Archive Base"));
  item(archive, "CmdArchiveInfosMenu", "Check Archive...", &TFormMain::CmdArchiveInfosMenuClick);
  QMenu* trash = submenu(MenuFiles, QStringLiteral("MenuTrash"), QStringLiteral("&Trash"));
  item(trash, "CmdEmptyTrashMenu", "Empty trash files...", &TFormMain::CmdEmptyTrashMenuClick);
  item(trash, "CmdViewTrashSizeMenu", "Size...", &TFormMain::CmdViewTrashSizeMenuClick);

  // The level menu exists and works but is never visible.
  MenuLevel = top("MenuLevel", "Level");
  // Only the menu's entry in the bar is hidden; the items inside are still enabled and connected,
  // and they can still be checked.
  MenuLevel->menuAction()->setVisible(false);
  CmdViewLevel1Menu = item(MenuLevel, "CmdViewLevel1Menu", "1", &TFormMain::CmdViewLevel1MenuClick);
  CmdViewLevel2Menu = item(MenuLevel, "CmdViewLevel2Menu", "2", &TFormMain::CmdViewLevel2MenuClick);
  CmdViewLevel3Menu = item(MenuLevel, "CmdViewLevel3Menu", "3", &TFormMain::CmdViewLevel3MenuClick);
  // The action group makes the three levels exclusive: checking one unchecks the other two. The
  // group is owned by this object.
  auto* levels = new QActionGroup(this);
  for (QAction* a : {CmdViewLevel1Menu, CmdViewLevel2Menu, CmdViewLevel3Menu}) {
    a->setCheckable(true);
    levels->addAction(a);
  }
  // setChecked emits toggled but not triggered, so this start state runs no level handler.
  CmdViewLevel3Menu->setChecked(true);

  MenuHelp = top("MenuHelp", "&Help");
  QAction* manual = item(MenuHelp, "CmdUserManualMenu", "User manual...", &TFormMain::CmdUserManualMenuClick);
  // With window context, F1 works while the main window is active, whichever child has the focus.
  manual->setShortcut(QKeySequence(Qt::Key_F1));
  manual->setShortcutContext(Qt::WindowShortcut);
  item(MenuHelp, "CmdViewShortcutsMenu", "Shortcuts...", &TFormMain::CmdViewShortcutsMenuClick);
  MenuHelp->addSeparator();
  item(MenuHelp, "CmdAboutQVOMenu", "About Quarvo...", &TFormMain::CmdAboutQVOMenuClick);
}

void TMainMenus::buildToolBar() {
  // The bar is only parented to the window here; nothing in this file adds it to the window's
  // layout.
  ToolBar1 = new QToolBar(QStringLiteral("ToolBar1"), &w_);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setMovable(false);
  ToolBar1->setIconSize(QSize(24, 24));
  // These are the RGB colours of the letter icons, one colour per group of tools.
  const QColor blue(0x4A, 0x7E, 0xBB), green(0x3C, 0x9D, 0x4E), orange(0xE0, 0x8A, 0x1E), grey(0x80, 0x80, 0x80),
      purple(0x7B, 0x5E, 0xA7), yellow(0xF2, 0xD0, 0x3B), red(0xC8, 0x3C, 0x3C);
  // tool adds an action whose hint serves as both its text and its tool tip. The button the bar
  // makes for the action takes the same object name, so both can be found by that name. A null
  // handler leaves the action unconnected.
  auto tool = [this](const char* name, const char* hint, const QIcon& icon, Handler handler) {
    QAction* a = ToolBar1->addAction(icon, QString::fromUtf8(hint));
    a->setObjectName(QString::fromUtf8(name));
    a->setToolTip(QString::fromUtf8(hint));
    // widgetForAction is checked for null before the button is renamed.
    if (QWidget* button = ToolBar1->widgetForAction(a)) button->setObjectName(QString::fromUtf8(name));
    if (handler) connect(a, &QAction::triggered, &w_, qvo::command([this, handler] { (w_.*handler)(); }));
    return a;
  };
  QStyle* style = QApplication::style();
  // Back and Forward have no menu item: Alt with the arrows reaches them from the keyboard.
  QAction* back = tool("CmdPreviousTool", "Back", style->standardIcon(QStyle::SP_ArrowBack), &TFormMain::CmdPreviousToolClick);
  // Alt+Left runs Back and Alt+Right runs Forward. Window context makes them work while the main
  // window is active.
  back->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
  QAction* forward = tool("CmdNextTool", "Forward", style->standardIcon(QStyle::SP_ArrowForward), &TFormMain::CmdNextToolClick);
  forward->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
  for (QAction* a : {back, forward}) a->setShortcutContext(Qt::WindowShortcut);
  ToolBar1->addSeparator();
  // The tools from here on reuse the menu handlers: New subject is the same command as Subject,
  // New.
  tool("CmdNouveauTool", "New subject", letterIcon(QStringLiteral("N"), green), &TFormMain::CmdNouveauSujetMenuClick);
  tool("CmdNewFromTool", "New subject from selected...", letterIcon(QStringLiteral("Nf"), green),
       &TFormMain::CmdNewFromMenuClick);
  tool("CmdEditRecord", "Edit subject", letterIcon(QStringLiteral("E"), blue), &TFormMain::CmdEditerSujetMenuClick);
  tool("CmdDeleteSubject", "Delete subject", letterIcon(QStringLiteral("X"), red), &TFormMain::CmdDeleteSubjectMenuClick);
  tool("CmdEnregistrementAuto", "Catalog Subjects Auto", letterIcon(QStringLiteral("A"), purple),
       &TFormMain::CmdCatalogAutoMenuClick);
  tool("CmdRecordStatistics", "View subjects statistics", letterIcon(QStringLiteral("St"), grey),
       &TFormMain::CmdViewRecordsStatisticsMenuClick);
  ToolBar1->addSeparator();
  CmdViewDeletedSubjects = tool("CmdViewDeletedSubjects", "View Deleted subjects", style->standardIcon(QStyle::SP_TrashIcon),
                                &TFormMain::CmdViewDeletedSubjectsMenuClick);
  CmdSuivi = tool("CmdSuivi", "View Followed subjects", letterIcon(QStringLiteral("F"), yellow),
                  &TFormMain::CmdViewFollowedUPRecordsMenuClick);
  // Checkable, so the buttons show pressed while their view is on; the window keeps them in step
  // with the matching View menu items.
  for (QAction* a : {CmdViewDeletedSubjects, CmdSuivi}) a->setCheckable(true);
  ToolBar1->addSeparator();
  tool("CmdListeCategories", "View categories", letterIcon(QStringLiteral("Ca"), blue), &TFormMain::CmdViewCategoriesMenuClick);
  tool("CmdListeOrganismes", "View organizations", letterIcon(QStringLiteral("Or"), blue),
       &TFormMain::CmdViewOrganizationsMenuClick);
  tool("CmdVolumes", "View volumes", letterIcon(QStringLiteral("Vo"), blue), &TFormMain::CmdViewVolumesMenuClick);
  tool("CmdConteneurs", "View boxes", letterIcon(QStringLiteral("Bx"), blue), &TFormMain::CmdViewBoxesMenuClick);
  tool("CmdViewSpecialKeysTools", "View special keywords", specialKeywordIcon(), &TFormMain::CmdViewSpecialKeysMenuClick);
  tool("CmdViewPlacesTool", "View tasks places", letterIcon(QStringLiteral("Pl"), blue), &TFormMain::CmdViewPlacesMenuClick);
  // The task lists: a drop-down of the two reports.
  QAction* tasks = tool("CmdViewTasksListTool", "View All Tasks To Do", letterIcon(QStringLiteral("T"), green), nullptr);
  auto* reports = new QMenu(&w_);
  reports->setObjectName(QStringLiteral("PopupMenuTasksReports"));
  QAction* byImportance = reports->addAction(QStringLiteral("View Tasks By Importance"));
  byImportance->setObjectName(QStringLiteral("CmdViewTasksByImportanceTool"));
  // Each report item calls the same handler as the matching item under All Tasks To Do.
  connect(byImportance, &QAction::triggered, &w_,
          qvo::command([this] { w_.CmdViewReportImportanceMenuClick(); }));
  QAction* byPlace = reports->addAction(QStringLiteral("View Tasks By Place"));
  byPlace->setObjectName(QStringLiteral("CmdViewTasksByPlaceTool"));
  connect(byPlace, &QAction::triggered, &w_, qvo::command([this] { w_.CmdViewReportPlaceMenuClick(); }));
  tasks->setMenu(reports);
  // InstantPopup opens the menu on any click. Otherwise the main part of the button would trigger
  // the action, which has no handler.
  if (auto* button = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(tasks)))
    button->setPopupMode(QToolButton::InstantPopup);
  ToolBar1->addSeparator();
  tool("CmdCopyAllToFolder", "Export these results to user folder", letterIcon(QStringLiteral("Ex"), purple),
       &TFormMain::CmdCopyAllToUserFolderMenuClick);
  tool("CmdImportFilesFromFolder1", "Import files for these results from user folder", letterIcon(QStringLiteral("Im"), purple),
       &TFormMain::CmdImportFilesForAllFromUserFolderMenuClick);
  ToolBar1->addSeparator();
  tool("CmdCommonBaseSizeTool", "Common Base size", letterIcon(QStringLiteral("Cs"), grey), &TFormMain::CmdCommonBaseSizeMenuClick);
  tool("CmdArchiveInfosTool", "Check Archive", letterIcon(QStringLiteral("Ck"), grey), &TFormMain::CmdArchiveInfosMenuClick);
  tool("CmdViewTrashSizeTool", "Trash size", letterIcon(QStringLiteral("Ts"), grey), &TFormMain::CmdViewTrashSizeMenuClick);
  // Backup and Lock call the same handlers as their System menu items.
  tool("CmdToolQvoDbBackup", "Quarvo DB Backup", letterIcon(QStringLiteral("Bk"), orange), &TFormMain::CmdQvoBdBackupMenuClick);
  tool("CmdLockQVOTool", "Lock Quarvo", letterIcon(QStringLiteral("L"), red), &TFormMain::CmdLockQVOMenuClick);
  ToolBar1->addSeparator();

  // The base lights, then what only the trash view shows.
  LabelCom = new QLabel(QStringLiteral("Com"), ToolBar1);
  LabelCom->setObjectName(QStringLiteral("LabelCom"));
  JvLEDCom = new LedLight(ToolBar1);
  JvLEDCom->setObjectName(QStringLiteral("JvLEDCom"));
  LabelArch = new QLabel(QStringLiteral("Arch"), ToolBar1);
  LabelArch->setObjectName(QStringLiteral("LabelArch"));
  JvLEDArch = new LedLight(ToolBar1);
  JvLEDArch->setObjectName(QStringLiteral("JvLEDArch"));
  // addWidget returns a QAction for each widget, kept in lightComLabel and the others. A widget
  // placed on a tool bar is shown or hidden through that action, not through the widget itself.
  lightComLabel = ToolBar1->addWidget(LabelCom);
  lightComLed = ToolBar1->addWidget(JvLEDCom);
  lightArchLabel = ToolBar1->addWidget(LabelArch);
  lightArchLed = ToolBar1->addWidget(JvLEDArch);
  // A label with a filled grey background and white text marks that the trash view is on.
  auto* trashPanel = new QLabel(QStringLiteral("Trash"), ToolBar1);
  trashPanel->setObjectName(QStringLiteral("PanelTrashMode"));
  trashPanel->setAlignment(Qt::AlignCenter);
  trashPanel->setMinimumWidth(64);
  trashPanel->setAutoFillBackground(true);
  QPalette p = trashPanel->palette();
  // A tool bar paints its widgets' background with the button colour.
  for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button}) p.setColor(role, QColor(0x72, 0x72, 0x72));
  // White text is set for both text roles, to match the grey set for both background roles.
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText}) p.setColor(role, Qt::white);
  trashPanel->setPalette(p);
  // Like the lights, the panel is shown and hidden through the action addWidget returns.
  PanelTrashMode = ToolBar1->addWidget(trashPanel);
  CmdEmptyTrashTool = tool("CmdEmptyTrashTool", "Empty Trash", style->standardIcon(QStyle::SP_TrashIcon),
                           &TFormMain::CmdEmptyTrashMenuClick);
  // With its text beside the icon, this button spells out "Empty Trash" instead of showing only
  // the icon.
  CmdEmptyTrashTool->setText(QStringLiteral("Empty Trash"));
  if (auto* button = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(CmdEmptyTrashTool)))
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // Both start hidden, through their actions, so they stay out of the bar until the trash view
  // shows them.
  PanelTrashMode->setVisible(false);
  CmdEmptyTrashTool->setVisible(false);

  // The level light and its label live in a panel that is never shown.
  auto* levelPanel = new QWidget(ToolBar1);
  // The panel is a child of the bar but is never added to it, and it is hidden. The light and
  // label exist only so the view level can be set on them.
  levelPanel->setObjectName(QStringLiteral("PanelSLStatus"));
  JvLEDSLStatus = new LedLight(levelPanel);
  JvLEDSLStatus->setObjectName(QStringLiteral("JvLEDSLStatus"));
  LabelSLStatus = new QLabel(levelPanel);
  LabelSLStatus->setObjectName(QStringLiteral("LabelSLStatus"));
  levelPanel->hide();
}

void TMainMenus::buildPopupMenus() {
  // This is the same item helper as in buildMainMenu.
  auto item = [this](QMenu* menu, const char* name, const char* caption, Handler handler) {
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromUtf8(name));
    connect(a, &QAction::triggered, &w_, qvo::command([this, handler] { (w_.*handler)(); }));
    return a;
  };
  // The pop-up menus are parented to the window, so they are deleted with it.
  PopupMenuMain = new QMenu(&w_);
  PopupMenuMain->setObjectName(QStringLiteral("PopupMenuMain"));
  QMenu* m = PopupMenuMain;
  item(m, "CmdSearchLikeThisPopUp", "Search like this", &TFormMain::CmdSearchLikeThisPopUpClick);
  // MenuKeys is created empty here.
  MenuKeys = m->addMenu(QStringLiteral("Add special keywords"));
  MenuKeys->setObjectName(QStringLiteral("MenuKeys"));
  MenuKeys->setIcon(specialKeywordIcon());
  // Pop-up items reuse the main-menu handlers, so a command does the same from either place. Only
  // Search like this and the URL Go and Copy items have handlers of their own.
  item(m, "CmdNewTaskPopUp", "New task...", &TFormMain::CmdNewTaskMenuClick);
  m->addSeparator();
  item(m, "CmdActiverSuiviPopUp", "Enable follow up", &TFormMain::CmdActiverSuiviMenuClick);
  item(m, "CmdDesactiverSuiviPopUp", "Disable follow up", &TFormMain::CmdDesactiverSuiviMenuClick);
  m->addSeparator();
  item(m, "CmdSetSecurityLevel1_PopUp", "Set as Prv", &TFormMain::CmdSetSecurityLevel1_MenuClick);
  item(m, "CmdSetSecurityLevel2_PopUp", "Set as Fam", &TFormMain::CmdSetSecurityLevel2_MenuClick);
  item(m, "CmdSetSecurityLevel3_PopUp", "Set as Free", &TFormMain::CmdSetSecurityLevel3_MenuClick);
  m->addSeparator();
  item(m, "CmdOpenSujetPopUp", "Open Folder", &TFormMain::CmdOpenSujetMenuClick);
  m->addSeparator();
  item(m, "CmdNewFromPopUp", "New from...", &TFormMain::CmdNewFromMenuClick);
  item(m, "CmdEditerSujetPopUp", "Edit...", &TFormMain::CmdEditerSujetMenuClick);
  item(m, "CmdDeleteSubjectPopUp", "Delete...", &TFormMain::CmdDeleteSubjectMenuClick);
  item(m, "CmdRestoreSubjectPopUp", "Restore...", &TFormMain::CmdRestoreSubjectMenuClick);
  item(m, "CmdCreateFolderPopUp", "Create folder...", &TFormMain::CmdCreateFolderMenuClick);
  m->addSeparator();
  item(m, "CmdUpdateKeywordsPopUp", "Update files keywords", &TFormMain::CmdUpdateKeywordsMenuClick);
  item(m, "CmdClearKeywordsPopUp", "Clear files keywords...", &TFormMain::CmdClearKeywordsMenuClick);
  m->addSeparator();
  item(m, "CmdCopySelectedSubjectToUserFolderPopUp", "Export to user folder...",
       &TFormMain::CmdCopySelectedSubjectToUserFolderMenuClick);
  item(m, "CmdImportFilesForSelectedSubjectPopUp", "Import files from user folder...",
       &TFormMain::CmdImportFilesForSelectedSubjectMenuClick);
  m->addSeparator();
  item(m, "CmdCopySubjectToCurrentVolumePopUp", "Copy to current volume...",
       &TFormMain::CmdCopySubjectToCurrentVolumeMenuClick);
  m->addSeparator();
  item(m, "CmdShowSecretDataPopUp", "Show SD...", &TFormMain::CmdShowSecretDataMenuClick);
  m->addSeparator();
  item(m, "CmdopyWikiLinkToClipborardPopUp", "Copy wiki link to Clipboard", &TFormMain::CmdopyWikiLinkToClipborardMenuClick);
  item(m, "CmdDetachWikiPopUp", "Detach linked Wiki...", &TFormMain::CmdDetachWikiMenuClick);

  // The URL list menu: open, add or copy a URL.
  PopupMenuUrls = new QMenu(&w_);
  PopupMenuUrls->setObjectName(QStringLiteral("PopupMenuUrls"));
  item(PopupMenuUrls, "CmdGoUrlPopUp", "Go", &TFormMain::CmdGoUrlPopUpClick);
  item(PopupMenuUrls, "CmdAddUrlPopUp", "Add URL...", &TFormMain::CmdAddUrlMenuClick);
  item(PopupMenuUrls, "CmdCopyUrlPopUp", "Copy URL", &TFormMain::CmdCopyUrlPopUpClick);

  PopupMenuTasks = new QMenu(&w_);
  PopupMenuTasks->setObjectName(QStringLiteral("PopupMenuTasks"));
  // The tasks pop-up repeats the Tasks menu items and calls the same handlers.
  item(PopupMenuTasks, "CmdNewTaskTasksPopUp", "New task...", &TFormMain::CmdNewTaskMenuClick);
  item(PopupMenuTasks, "CmdEditTaskTasksPopUp", "Edit task...", &TFormMain::CmdEditTaskMenuClick);
  item(PopupMenuTasks, "CmdDeleteTaskTasksPopUp", "Delete task...", &TFormMain::CmdDeleteTaskMenuClick);
  PopupMenuTasks->addSeparator();
  item(PopupMenuTasks, "CmdDisableTaskTasksPopUp", "Set as done", &TFormMain::CmdDisableTaskMenuClick);
  item(PopupMenuTasks, "CmdEnableTaskTasksPopUp", "Set as undone", &TFormMain::CmdEnableTaskMenuClick);
}
