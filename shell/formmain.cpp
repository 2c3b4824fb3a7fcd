#include "shell/formmain.h"

#include "platform/uncaught.h"
#include "shell/firstuse.h"
#include "shell/formpathsconfig.h"
#include "shell/ledlight.h"
#include "shell/qvoapp.h"
#include "store/config.h"
#include "store/datamodule.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

TFormMain* FormMain = nullptr;

TFormMain::TFormMain(QvoApp& app, QWidget* parent) : QMainWindow(parent), app_(app) {
  setObjectName(QStringLiteral("FormMain"));
  setWindowTitle(QStringLiteral("Quarvo"));

  MenuSystem = menuBar()->addMenu(QStringLiteral("System"));
  MenuConfiguration = MenuSystem->addMenu(QStringLiteral("Configuration"));
  CmdQvoBaseDirectoryMenu = MenuConfiguration->addAction(QStringLiteral("Quarvo Directories Paths..."));
  CmdQvoBaseDirectoryMenu->setObjectName(QStringLiteral("CmdQvoBaseDirectoryMenu"));
  connect(CmdQvoBaseDirectoryMenu, &QAction::triggered, this, qvo::command([this] { CmdQvoBaseDirectoryMenuClick(); }));
  MenuSystem->addSeparator();
  CmdQuitMenu = MenuSystem->addAction(QStringLiteral("Quit"));
  CmdQuitMenu->setObjectName(QStringLiteral("CmdQuitMenu"));
  connect(CmdQuitMenu, &QAction::triggered, &app_, qvo::command([this] { app_.CmdQuitMenuClick(); }));

  ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setMovable(false);
  LabelCom = new QLabel(QStringLiteral("Com"), this);
  JvLEDCom = new LedLight(this);
  LabelArch = new QLabel(QStringLiteral("Arch"), this);
  JvLEDArch = new LedLight(this);
  lightComLabel_ = ToolBar1->addWidget(LabelCom);
  lightComLed_ = ToolBar1->addWidget(JvLEDCom);
  lightArchLabel_ = ToolBar1->addWidget(LabelArch);
  lightArchLed_ = ToolBar1->addWidget(JvLEDArch);

  auto* central = new QWidget(this);
  PanelSearch = new QWidget(central);
  PanelSearch->setObjectName(QStringLiteral("PanelSearch"));
  EditKeyWord = new QLineEdit(PanelSearch);
  EditKeyWord->setObjectName(QStringLiteral("EditKeyWord"));
  LabelCountResults = new QLabel(PanelSearch);
  LabelCountResults->setObjectName(QStringLiteral("LabelCountResults"));
  auto* search = new QHBoxLayout(PanelSearch);
  search->addWidget(EditKeyWord, 1);
  search->addWidget(LabelCountResults);
  auto* layout = new QVBoxLayout(central);
  layout->addWidget(PanelSearch);
  layout->addStretch(1);
  setCentralWidget(central);
  resize(1100, 720);
  FormCreate();
}

TFormMain::~TFormMain() {
  if (::FormMain == this) ::FormMain = nullptr;
}

void TFormMain::FormCreate() {
  // Files dropped from a file manager land in the subject's folder.
  setAcceptDrops(true);
  if (QScreen* screen = QApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void TFormMain::FormShow() {
  setWindowTitle(QStringLiteral("Quarvo ") + VersionText());
  LabelCountResults->clear();
  EditKeyWord->setFocus();
}

void TFormMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TFormMain::closeEvent(QCloseEvent* event) {
  if (!app_.ShutdownPending) {
    event->ignore();
    app_.HideToTray();
    return;
  }
  if (app_.DataModule) app_.DataModule->Disconnect();
  event->accept();
  QCoreApplication::quit();
}

void TFormMain::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && isMinimized() && app_.inTray())
    hide();  // minimising puts the program in the tray
}

void TFormMain::ShowBaseLights() {
  const BaseLights l = QvoConfig->baseLights();
  lightComLabel_->setVisible(l.comVisible);
  lightComLed_->setVisible(l.comVisible);
  JvLEDCom->setOn(l.comOn);
  lightArchLabel_->setVisible(l.archVisible);
  lightArchLed_->setVisible(l.archVisible);
  JvLEDArch->setOn(l.archOn);
}

void TFormMain::CmdQvoBaseDirectoryMenuClick() {
  if (app_.FormPathsConfig) QvoConfig->EditPaths(*app_.FormPathsConfig);
  ShowBaseLights();
}
