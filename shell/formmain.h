// The main window: from top to bottom the search panel, the tool bar, a
// level strip, the working area (results with their labels, the files panel
// with the wiki strip, the subject panes) and a second level strip. Each
// region is a class of its own; this class lays them out, routes every
// control to its handler and shows the search results as they change.
#pragma once

#include "shell/formmainhandlers.h"
#include "store/datamodule.h"

#include <QMainWindow>

class BaseLightsWatch;
class LedLight;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QToolBar;
class QvoApp;
class TDataModule1;
class TFilesPanel;
class TFunctionKeys;
class TMainMenus;
class TResultsPanel;
class TResultsGrid;
class TSearchPanel;
class TSubjectPanes;

class TFormMain : public QMainWindow, public SearchResultsView {
  Q_OBJECT
 public:
  TFormMain(QvoApp& app, TDataModule1& data, QWidget* parent = nullptr);
  ~TFormMain() override;

  QvoApp& app() const { return app_; }

  // Refreshes the "Com" and "Arch" lights of the toolbar.
  void ShowBaseLights();
  // From now on the lights follow the disks (mounts and base folders).
  void FollowBaseLights();
  BaseLightsWatch* baseLightsWatch() const { return baseLightsWatch_; }
  // The views: the menu item checked, the tool button pressed, and their looks.
  void showTrashView(bool on);
  void showFollowedView(bool on);
  // Lays the results and tasks grids out anew (column widths from their shares).
  void relayoutGrids();
  // The colour of the two level strips.
  void setLevelColour(const QColor& colour);
  // The view level shown: the Level menu's check, the strips' colour, the
  // hidden level light and its label.
  void showViewLevel(int level);

  // Handlers: each calls one command (formmainhandlers.h).
#define QVO_DECLARE_HANDLER(handler, call) void handler();
  QVO_MAIN_HANDLERS(QVO_DECLARE_HANDLER)
#undef QVO_DECLARE_HANDLER
  void FilterMenuClick(QPushButton* button, const QString& value);
  void SearchMenuClick(const QString& keyword);
  void SpecialKeysMenuClick(const QString& keyword);

  // Regions.
  TMainMenus* menus() const { return menus_; }
  TSearchPanel* searchPanel() const { return PanelSearch; }
  TResultsPanel* resultsPanel() const { return PanelResults; }
  TResultsGrid* resultsGrid() const;
  TSubjectPanes* panes() const { return PanelPanes; }
  TFilesPanel* filesPanel() const { return PanelFiles; }

  TSearchPanel* PanelSearch;
  TResultsPanel* PanelResults;
  TSubjectPanes* PanelPanes;
  TFilesPanel* PanelFiles;
  QWidget* PanelSec1;
  QWidget* PanelSec2;
  QWidget* PanelMain;
  QSplitter* SplitterMain;
  // Between the results and the files panel; its sizes are remembered.
  QSplitter* SplitterResults;

  // The parts of the regions that other code reaches by name.
  QLineEdit* EditKeyWord;
  QLabel* LabelCountResults;
  QToolBar* ToolBar1;
  QAction* CmdQvoBaseDirectoryMenu;
  QAction* CmdQuitMenu;
  QLabel* LabelCom;
  LedLight* JvLEDCom;
  QLabel* LabelArch;
  LedLight* JvLEDArch;

  // SearchResultsView: the handlers of Recherche end here.
  void resultsOpened(int count) override;
  void currentSubjectChanged() override;
  void resultsClosed() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void FormCreate();
  void FormShow();
  void layOut();
  void connectControls();
  void bindFunctionKeys();

  QvoApp& app_;
  TDataModule1& data_;
  TMainMenus* menus_;
  TFunctionKeys* keys_ = nullptr;
  BaseLightsWatch* baseLightsWatch_ = nullptr;
  bool sizesRestored_ = false;
};

extern TFormMain* FormMain;
