// The main window. The search panel, results, panes and files panel grow here
// region by region; each region is a class of its own.
#pragma once

#include <QMainWindow>

class LedLight;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QToolBar;
class QvoApp;

class TFormMain : public QMainWindow {
  Q_OBJECT
 public:
  explicit TFormMain(QvoApp& app, QWidget* parent = nullptr);
  ~TFormMain() override;

  // Refreshes the "Com" and "Arch" lights of the toolbar.
  void ShowBaseLights();

  // Menus
  QMenu* MenuSystem;
  QMenu* MenuConfiguration;
  QAction* CmdQvoBaseDirectoryMenu;
  QAction* CmdQuitMenu;

  // Search panel
  QWidget* PanelSearch;
  QLineEdit* EditKeyWord;
  QLabel* LabelCountResults;

  // Toolbar and its base lights
  QToolBar* ToolBar1;
  QLabel* LabelCom;
  LedLight* JvLEDCom;
  QLabel* LabelArch;
  LedLight* JvLEDArch;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void FormCreate();
  void FormShow();
  void CmdQvoBaseDirectoryMenuClick();

  QvoApp& app_;
  QAction* lightComLabel_ = nullptr;
  QAction* lightComLed_ = nullptr;
  QAction* lightArchLabel_ = nullptr;
  QAction* lightArchLed_ = nullptr;
};

extern TFormMain* FormMain;
