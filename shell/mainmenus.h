// The main window's menu bar, tool bar and pop-up menus, each item named as
// its component and connected to its handler of TFormMain.
#pragma once

#include <QObject>

class LedLight;
class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QMenuBar;
class QToolBar;
class QToolButton;
class TFormMain;

class TMainMenus : public QObject {
  Q_OBJECT
 public:
  explicit TMainMenus(TFormMain& window);

  QMenuBar* MainMenu1;
  QMenu* MenuSystem;
  QMenu* MenuSubject;
  QMenu* MenuResults;
  QMenu* MenuTasks;
  QMenu* MenuView;
  QMenu* MenuFiles;
  QMenu* MenuLevel;  // hidden: reached through the function keys
  QMenu* MenuHelp;
  QAction* CmdQvoBaseDirectoryMenu;
  QAction* CmdQuitMenu;
  QAction* CmdViewFollowedUPRecordsMenu;
  QAction* CmdViewDeletedSubjectsMenu;
  QAction* CmdViewLevel1Menu;
  QAction* CmdViewLevel2Menu;
  QAction* CmdViewLevel3Menu;

  QToolBar* ToolBar1;
  QAction* CmdViewDeletedSubjects;  // toggle button
  QAction* CmdSuivi;                // toggle button
  QAction* CmdEmptyTrashTool;       // shown in the trash view only
  QAction* PanelTrashMode;          // the "Trash" panel, shown in the trash view only
  QLabel* LabelCom;
  LedLight* JvLEDCom;
  QLabel* LabelArch;
  LedLight* JvLEDArch;
  QAction* lightComLabel;
  QAction* lightComLed;
  QAction* lightArchLabel;
  QAction* lightArchLed;
  // The level light and label: kept up to date, never shown.
  LedLight* JvLEDSLStatus;
  QLabel* LabelSLStatus;

  QMenu* PopupMenuMain;  // results grid
  QMenu* MenuKeys;       // its "Add special keywords" submenu
  QMenu* PopupMenuUrls;
  QMenu* PopupMenuTasks;

 private:
  void buildMainMenu();
  void buildToolBar();
  void buildPopupMenus();

  TFormMain& w_;
};
