/*
 * Builds the main window: the search panel, the results and files panels side by side, the subject
 * panes below them, and coloured level strips above and below. It routes the controls, popup
 * entries and function keys to TFormMain handlers, each of which calls its command. The data
 * module reports back through resultsOpened, currentSubjectChanged and resultsClosed, which refill
 * the panels from the current row. Closing the window normally hides it to the tray; only a
 * pending shutdown disconnects the data and quits.
 */
#include "shell/formmain.h"

#include "doctext/documentmatches.h"
#include "doctext/textindex.h"

#include "platform/uncaught.h"
#include "search/searcher.h"
#include "shell/baselightswatch.h"
#include "shell/commands.h"
#include "shell/filespanel.h"
#include "shell/firstuse.h"
#include "shell/functionkeys.h"
#include "shell/ledlight.h"
#include "shell/mainmenus.h"
#include "shell/qvoapp.h"
#include "shell/resultsgrid.h"
#include "shell/searchpanel.h"
#include "shell/subjectpanes.h"
#include "store/config.h"
#include "subjects/subjects.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

// Read by free functions such as the menu builders; the destructor clears it only while it still
// points at this window.
TFormMain* FormMain = nullptr;

namespace {

// The sizes of the results and the files panel, kept with the window's other settings.
const QString kResultsFilesSizesKey = QStringLiteral("MainWindow/ResultsFilesSizes");

// The results grid's background while the followed view is on.
const QColor kFollowed(0xFF, 0xFF, 0xD9);

// The colour of the level strips: red, orange, light green.
QColor levelColour(int level) {
  // Any level other than 1 and 2 gets light green, including level 3, which is set at
  // construction.
  switch (level) {
    case 1: return QColor(0xFF, 0x00, 0x00);
    case 2: return QColor(0xFF, 0x80, 0x00);
    default: return QColor(0x80, 0xFF, 0x00);
  }
}

QWidget* strip(const QString& name, QWidget* parent) {
  auto* w = new QWidget(parent);
  w->setObjectName(name);
  // Each strip is 4 pixels high and fills its background, so the Window colour set by
  // setLevelColour shows as a coloured bar.
  w->setFixedHeight(4);
  w->setAutoFillBackground(true);
  return w;
}

}  // namespace

// Order matters: the menu widgets are copied out first because layOut moves ToolBar1 into the
// layout. The view is registered with the data module only after the panels exist and are
// connected, so callbacks find them.
TFormMain::TFormMain(QvoApp& app, TDataModule1& data, QWidget* parent) : QMainWindow(parent), app_(app), data_(data) {
  setObjectName(QStringLiteral("FormMain"));
  setWindowTitle(QStringLiteral("Quarvo"));
  menus_ = new TMainMenus(*this);
  ToolBar1 = menus_->ToolBar1;
  CmdQvoBaseDirectoryMenu = menus_->CmdQvoBaseDirectoryMenu;
  CmdQuitMenu = menus_->CmdQuitMenu;
  LabelCom = menus_->LabelCom;
  JvLEDCom = menus_->JvLEDCom;
  LabelArch = menus_->LabelArch;
  JvLEDArch = menus_->JvLEDArch;
  layOut();
  connectControls();
  bindFunctionKeys();
  showViewLevel(3);
  resize(1180, 780);
  data_.setResultsView(this);
  FormCreate();
}

// Each reference is cleared only if it still points here, so a later window or data module keeps
// its own registration.
TFormMain::~TFormMain() {
  if (::FormMain == this) ::FormMain = nullptr;
  if (DataModule1 == &data_) data_.setResultsView(nullptr);
}

TResultsGrid* TFormMain::resultsGrid() const { return PanelResults->JvDBGrid1; }

void TFormMain::layOut() {
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("PanelCentral"));
  PanelSearch = new TSearchPanel(central);
  EditKeyWord = PanelSearch->EditKeyWord;
  LabelCountResults = PanelSearch->LabelCountResults;
  PanelSec1 = strip(QStringLiteral("PanelSec1"), central);
  PanelSec2 = strip(QStringLiteral("PanelSec2"), central);

  PanelMain = new QWidget(central);
  PanelMain->setObjectName(QStringLiteral("PanelMain"));
  // These panels are made without a parent; adding them to the splitters below reparents them.
  PanelResults = new TResultsPanel(data_);
  PanelFiles = new TFilesPanel;
  PanelPanes = new TSubjectPanes(data_);
  auto* upper = new QSplitter(Qt::Horizontal);
  upper->setObjectName(QStringLiteral("SplitterResults"));
  upper->addWidget(PanelResults);
  upper->addWidget(PanelFiles);
  // Extra width goes three parts to the results and one to the files panel; 840 and 300 are the
  // sizes until saved ones are restored in showEvent.
  upper->setStretchFactor(0, 3);
  upper->setStretchFactor(1, 1);
  upper->setSizes({840, 300});
  SplitterMain = new QSplitter(Qt::Vertical, PanelMain);
  SplitterMain->setObjectName(QStringLiteral("SplitterMain"));
  SplitterMain->addWidget(upper);
  SplitterMain->addWidget(PanelPanes);
  SplitterMain->setStretchFactor(0, 3);
  SplitterMain->setStretchFactor(1, 2);
  SplitterMain->setSizes({430, 280});
  // On every drag the grid columns are laid out again and both widths are written under the saved
  // key; showEvent reads them back once.
  connect(upper, &QSplitter::splitterMoved, this, [this, upper] {
    relayoutGrids();
    QSettings saved(QStringLiteral("Quarvo"), QStringLiteral("Quarvo"));
    saved.setValue(kResultsFilesSizesKey, QVariantList{upper->sizes().value(0), upper->sizes().value(1)});
  });
  SplitterResults = upper;
  auto* mainLayout = new QVBoxLayout(PanelMain);
  mainLayout->setContentsMargins(0, 0, 0, 0);
  mainLayout->addWidget(SplitterMain);

  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(PanelSearch);
  ToolBar1->setParent(central);
  layout->addWidget(ToolBar1);
  layout->addWidget(PanelSec1);
  layout->addWidget(PanelMain, 1);
  layout->addWidget(PanelSec2);
  setCentralWidget(central);
}

void TFormMain::connectControls() {
  // Every control routed here runs its no-argument handler wrapped in qvo::command.
  auto route = [this](auto* sender, auto signal, void (TFormMain::*handler)()) {
    connect(sender, signal, this, qvo::command([this, handler] { (this->*handler)(); }));
  };
  TSearchPanel* s = PanelSearch;
  route(s->CmdRechercher, &QPushButton::clicked, &TFormMain::CmdRechercherClick);
  route(s->CmdClearKeyword, &QPushButton::clicked, &TFormMain::CmdClearKeywordClick);
  route(s->CmdSpeedButtonClear, &QPushButton::clicked, &TFormMain::CmdSpeedButtonClearClick);
  route(s->CheckBoxDeep, &QCheckBox::clicked, &TFormMain::CheckBoxDeepClick);
  route(s->CheckBoxText, &QCheckBox::clicked, &TFormMain::CheckBoxTextClick);

  TResultsGrid* grid = resultsGrid();
  route(grid, &QAbstractItemView::doubleClicked, &TFormMain::CmdOpenSujetMenuClick);
  grid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid, &QWidget::customContextMenuRequested, this,
          [this, grid](const QPoint& at) { menus_->PopupMenuMain->popup(grid->viewport()->mapToGlobal(at)); });

  TSubjectPanes* p = PanelPanes;
  route(p->JvListBoxUrls, &QAbstractItemView::doubleClicked, &TFormMain::CmdGoUrlPopUpClick);
  p->JvListBoxUrls->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(p->JvListBoxUrls, &QWidget::customContextMenuRequested, this, [this, p](const QPoint& at) {
    menus_->PopupMenuUrls->popup(p->JvListBoxUrls->viewport()->mapToGlobal(at));
  });
  p->JvDBGridTasks->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(p->JvDBGridTasks, &QWidget::customContextMenuRequested, this, [this, p](const QPoint& at) {
    menus_->PopupMenuTasks->popup(p->JvDBGridTasks->viewport()->mapToGlobal(at));
  });
  route(p->CmdAddUrlTool, &QAction::triggered, &TFormMain::CmdAddUrlMenuClick);
  route(p->CmdCopyUrlTool, &QAction::triggered, &TFormMain::CmdCopyUrlPopUpClick);
  route(p->CmdEditAddKeysTool, &QAction::triggered, &TFormMain::CmdEditAddKeysMenuClick);
  route(p->CmdUpdateKeywordsTool, &QAction::triggered, &TFormMain::CmdUpdateKeywordsMenuClick);
  route(p->CmdClearKeywordsTool, &QAction::triggered, &TFormMain::CmdClearKeywordsMenuClick);
  route(p->CmdExtensionsFichiersTool, &QAction::triggered, &TFormMain::CmdExtensionsFichiersMenuClick);
  route(p->CmdNewTaskTool, &QAction::triggered, &TFormMain::CmdNewTaskMenuClick);
  route(p->CmdEditTaskTool, &QAction::triggered, &TFormMain::CmdEditTaskMenuClick);
  route(p->CmdDeleteTaskTool, &QAction::triggered, &TFormMain::CmdDeleteTaskMenuClick);
  route(p->CmdDisableTaskTool, &QAction::triggered, &TFormMain::CmdDisableTaskMenuClick);
  route(p->CmdEnableTaskTool, &QAction::triggered, &TFormMain::CmdEnableTaskMenuClick);
  route(p->CmdEditNotesTool, &QAction::triggered, &TFormMain::Editnotes1Click);

  TFilesPanel* f = PanelFiles;
  route(f->JvFileListBox1, &QListWidget::itemDoubleClicked, &TFormMain::JvFileListBox1DblClick);
  route(f->CmdParentFolderTool, &QAction::triggered, &TFormMain::CmdParentFolderToolClick);
  route(f->CmdCopyFilesTool, &QAction::triggered, &TFormMain::CmdCopyFilesToolClick);
  route(f->CmdPasteCopyFilesTool, &QAction::triggered, &TFormMain::CmdPasteCopyFilesToolClick);
  route(f->CmdPasteMoveFilesTool, &QAction::triggered, &TFormMain::CmdPasteMoveFilesToolClick);
  route(f->CmdDeleteFilesTool, &QAction::triggered, &TFormMain::CmdDeleteFilesToolClick);
  route(f->CmdRenameFileTool, &QAction::triggered, &TFormMain::CmdRenameFileToolClick);
  route(f->CmdNewFolderTool, &QAction::triggered, &TFormMain::CmdNewFolderToolClick);
  route(f->CmdNewMemoTool, &QAction::triggered, &TFormMain::CmdNewMemoToolClick);
  route(f->CmdScanTool, &QAction::triggered, &TFormMain::CmdScanToolClick);
  route(f->CmdAddToKeywordsPopUp, &QAction::triggered, &TFormMain::CmdAddToKeywordsPopUpClick);
  // The popup entries reach the same handlers as the matching toolbar actions.
  route(f->CmdCopyFilesPopUp, &QAction::triggered, &TFormMain::CmdCopyFilesToolClick);
  route(f->CmdPasteCopyFilesPopUp, &QAction::triggered, &TFormMain::CmdPasteCopyFilesToolClick);
  route(f->CmdPasteMoveFilesPopUp, &QAction::triggered, &TFormMain::CmdPasteMoveFilesToolClick);
  route(f->CmdDeleteFilesPopUp, &QAction::triggered, &TFormMain::CmdDeleteFilesToolClick);
  route(f->CmdRenameFilePopUp, &QAction::triggered, &TFormMain::CmdRenameFileToolClick);
  route(f->CmdNewFolderPopUp, &QAction::triggered, &TFormMain::CmdNewFolderToolClick);
  route(f->CmdNewMemoPopUp, &QAction::triggered, &TFormMain::CmdNewMemoToolClick);
  route(f->CmdScanPopUp, &QAction::triggered, &TFormMain::CmdScanToolClick);
  route(f->CmdViewWikisTool, &QPushButton::clicked, &TFormMain::CmdViewWikisMenuClick);
  route(f->CmdOpenWikiTool, &QPushButton::clicked, &TFormMain::CmdOpenWikiToolClick);
}

void TFormMain::bindFunctionKeys() {
  keys_ = new TFunctionKeys(this);
  auto bind = [this](int key, bool ctrl, void (TFormMain::*handler)()) {
    // Key handlers are wrapped in qvo::guarded rather than qvo::command.
    keys_->bind(key, ctrl, [this, handler] { qvo::guarded([this, handler] { (this->*handler)(); }); });
  };
  bind(Qt::Key_F2, false, &TFormMain::CmdEditerSujetMenuClick);
  bind(Qt::Key_F3, false, &TFormMain::CmdViewDeletedSubjectsMenuClick);
  bind(Qt::Key_F4, false, &TFormMain::CmdViewFollowedUPRecordsMenuClick);
  bind(Qt::Key_F5, false, &TFormMain::CmdViewLevel1MenuClick);
  bind(Qt::Key_F6, false, &TFormMain::CmdViewLevel2MenuClick);
  bind(Qt::Key_F7, false, &TFormMain::CmdViewLevel3MenuClick);
  // The same key can carry two handlers: F7 alone and Ctrl+F7 are told apart by the ctrl flag.
  bind(Qt::Key_F7, true, &TFormMain::CmdNewFolderToolClick);
  bind(Qt::Key_F8, false, &TFormMain::CmdSecureAllKey);
  bind(Qt::Key_F9, false, &TFormMain::CmdClearKeywordClick);
  bind(Qt::Key_F9, true, &TFormMain::CmdSpeedButtonClearClick);
  bind(Qt::Key_F11, false, &TFormMain::CmdLockQVOMenuClick);
  bind(Qt::Key_F12, false, &TFormMain::CmdShowSecretDataMenuClick);
  // Keys are bound only to the widgets passed to watch: the search boxes, the grid, the panes'
  // targets and the file list.
  for (QWidget* w : PanelSearch->boxes()) keys_->watch(w);
  keys_->watch(resultsGrid());
  for (QWidget* w : PanelPanes->keyTargets()) keys_->watch(w);
  keys_->watch(PanelFiles->JvFileListBox1);
  // The popup keys are watched on exactly the four widgets that open context menus above.
  auto* popupKeys = new TPopupKeys(this);
  for (QWidget* w : {static_cast<QWidget*>(resultsGrid()), static_cast<QWidget*>(PanelPanes->JvListBoxUrls),
                     static_cast<QWidget*>(PanelPanes->JvDBGridTasks), static_cast<QWidget*>(PanelFiles->JvFileListBox1)})
    popupKeys->watch(w);
}

// Every handler calls its command.
#define QVO_DEFINE_HANDLER(handler, call) \
  void TFormMain::handler() { call; }
// Expands the handler list, giving each handler a body that is just its call.
QVO_MAIN_HANDLERS(QVO_DEFINE_HANDLER)
#undef QVO_DEFINE_HANDLER

void TFormMain::FilterMenuClick(QPushButton* button, const QString& value) { ChooseFilter(button, value); }
void TFormMain::SearchMenuClick(const QString& keyword) { SearchSpecialKeyword(keyword); }
void TFormMain::SpecialKeysMenuClick(const QString& keyword) { AddSpecialKeywordToSubject(keyword); }

void TFormMain::FormCreate() {
  // Files dropped from a file manager land in the subject's folder.
  setAcceptDrops(true);
  // The files panel starts empty, with no label text.
  PanelFiles->showNothing(QString());
  if (QScreen* screen = QApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void TFormMain::FormShow() {
  setWindowTitle(QStringLiteral("Quarvo ") + VersionText());
  // Shown again from the tray with results (a search from the tray's menu),
  // the counter keeps telling how many rows the grid holds.
  if (!data_.Recherche->Active()) LabelCountResults->clear();
  EditKeyWord->setFocus();
}

void TFormMain::showEvent(QShowEvent* event) {
  // Done only on the first show, once the window is laid out. Both saved widths must be positive;
  // otherwise the 840 and 300 from layOut stay.
  if (!sizesRestored_) {
    // The width the results and the files panel were left with, given once
    // the window is laid out so that the sizes are taken as they were.
    sizesRestored_ = true;
    const QVariantList sizes =
        QSettings(QStringLiteral("Quarvo"), QStringLiteral("Quarvo")).value(kResultsFilesSizesKey).toList();
    if (sizes.size() == 2 && sizes[0].toInt() > 0 && sizes[1].toInt() > 0) {
      SplitterResults->setSizes({sizes[0].toInt(), sizes[1].toInt()});
      relayoutGrids();
    }
  }
  QMainWindow::showEvent(event);
  // FormShow runs only for shows the program asks for; spontaneous ones from the window system
  // skip it.
  if (!event->spontaneous()) FormShow();
}

void TFormMain::closeEvent(QCloseEvent* event) {
  // Without a pending shutdown the close is refused and the window goes to the tray; with one, the
  // data module is disconnected before the application quits.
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
  // Minimising hides the window only while the program is in the tray; otherwise it stays
  // minimised as usual.
  if (event->type() == QEvent::WindowStateChange && isMinimized() && app_.inTray())
    hide();  // minimising puts the program in the tray
}

void TFormMain::dragEnterEvent(QDragEnterEvent* event) {
  // Only drags carrying URLs are accepted.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TFormMain::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  // Only local files are kept; copy is true only while Ctrl is held. DropFiles runs even if no
  // path remains.
  const bool copy = event->modifiers().testFlag(Qt::ControlModifier);
  event->acceptProposedAction();
  qvo::guarded([&] { DropFiles(paths, copy); });
}

void TFormMain::ShowBaseLights() {
  // Each base's label and LED are shown or hidden together, and the LED's on state follows the
  // configuration.
  const BaseLights l = QvoConfig->baseLights();
  menus_->lightComLabel->setVisible(l.comVisible);
  menus_->lightComLed->setVisible(l.comVisible);
  JvLEDCom->setOn(l.comOn);
  menus_->lightArchLabel->setVisible(l.archVisible);
  menus_->lightArchLed->setVisible(l.archVisible);
  JvLEDArch->setOn(l.archOn);
}

void TFormMain::FollowBaseLights() {
  // The watch is created on the first call; later calls do nothing.
  if (baseLightsWatch_ == nullptr) baseLightsWatch_ = new BaseLightsWatch([this] { ShowBaseLights(); }, this);
}

// The menu entry and the tool button are checked together, and the tooltip names the view a click
// will switch to.
void TFormMain::showTrashView(bool on) {
  menus_->CmdViewDeletedSubjectsMenu->setChecked(on);
  menus_->CmdViewDeletedSubjects->setChecked(on);
  menus_->PanelTrashMode->setVisible(on);
  menus_->CmdEmptyTrashTool->setVisible(on);
  PanelSearch->setTrashLook(on);
  menus_->CmdViewDeletedSubjects->setToolTip(on ? QStringLiteral("View Undeleted subjects") : QStringLiteral("View Trash"));
}

void TFormMain::showFollowedView(bool on) {
  menus_->CmdViewFollowedUPRecordsMenu->setChecked(on);
  menus_->CmdSuivi->setChecked(on);
  // Turning the view off restores the default base colour of the palette.
  resultsGrid()->setBackground(on ? kFollowed : QPalette().color(QPalette::Base));
  menus_->CmdSuivi->setToolTip(on ? QStringLiteral("View Not followed subjects") : QStringLiteral("View Followed subjects"));
}

// Called after the results/files split changes, whether by a drag or by a restore.
void TFormMain::relayoutGrids() {
  resultsGrid()->applyColumnWidths();
  PanelPanes->applyTaskColumnWidths();
}

void TFormMain::setLevelColour(const QColor& colour) {
  for (QWidget* s : {PanelSec1, PanelSec2}) {
    QPalette p = s->palette();
    p.setColor(QPalette::Window, colour);
    s->setPalette(p);
  }
}

void TFormMain::showViewLevel(int level) {
  // Exactly one level entry is checked for levels 1 to 3; any other level checks none and is
  // coloured light green.
  menus_->CmdViewLevel1Menu->setChecked(level == 1);
  menus_->CmdViewLevel2Menu->setChecked(level == 2);
  menus_->CmdViewLevel3Menu->setChecked(level == 3);
  const QColor colour = levelColour(level);
  setLevelColour(colour);
  menus_->JvLEDSLStatus->setOnColor(colour);
  menus_->JvLEDSLStatus->setOn(true);
  menus_->LabelSLStatus->setText(QString::number(level));
}

// ---------------------------------------------------------------- results

void TFormMain::resultsOpened(int count) {
  // For example, 12 gives "12 records found"; the grid's sort is forgotten because the rows are
  // new.
  LabelCountResults->setText(QString::number(count) + QStringLiteral(" records found"));
  resultsGrid()->forgetSort();
}

// Refreshes every panel from the current results row: it clears the panes, reopens the task list
// for this subject, shows the text fields, adds matches for deep or text search, then lists the
// subject's folder.
void TFormMain::currentSubjectChanged() {
  const qvo::Statement& r = *data_.Recherche;
  auto text = [&r](const char* field) { return r.FieldByName(QString::fromUtf8(field)).asString(); };
  PanelPanes->JvMemoMatch->clear();
  PanelPanes->DocumentMatches->clearMatches();
  PanelPanes->JvListBoxUrls->clear();
  // The subject's tasks.
  qvo::Statement& tasks = *data_.liste_taches;
  // The task query is closed before its subject id is rebound and it is opened again.
  tasks.Close();
  tasks.ParamByName(QStringLiteral("vid_sujet")) = r.FieldByName(QStringLiteral("id")).asInt64();
  tasks.Open();
  PanelPanes->showSubject(text("urls"), text("mots_cles_supp"), text("detail_contenu"), text("notes"));
  PanelResults->showSubjectLabels(text("categorie"), text("organisme"), text("organisme_to"));
  PanelFiles->showWikiName(text("wiki_name"));
  // Matching lines are shown only during a deep search with a searcher present.
  if (DeepSearch && Searcher) PanelPanes->showMatchingLines(MatchingLines(text("detail_contenu"), Searcher->keywords));
  // Document matches need a text search, a searcher and a non-empty index file path; the index is
  // opened anew on each row change.
  if (TextSearch && Searcher && !DocumentIndexFile.isEmpty()) {
    qvo::doctext::TextIndex index;
    const qint64 id = r.FieldByName(QStringLiteral("id")).asInt64();
    const QString folder = SubjectFolderPath(id);
    // A subject without a folder, or an index that fails to open, shows no document matches.
    if (folder != kNoFolder && index.open(DocumentIndexFile, true))
      PanelPanes->DocumentMatches->showMatches(
          folder, index.documentsMatching(id, QStringList(Searcher->keywords.begin(), Searcher->keywords.end())));
  }
  // The subject's folder in the files panel.
  const SubjectFiles files = ShowSubjectFiles();
  // An empty folder means there is nothing to list: the panel shows the label instead, for
  // instance "Not found".
  if (files.folder.isEmpty())
    PanelFiles->showNothing(files.label);
  else
    PanelFiles->showFolder(files.folder);
}

// Empties every panel that currentSubjectChanged fills and closes the task query.
void TFormMain::resultsClosed() {
  LabelCountResults->clear();
  PanelPanes->clear();
  data_.liste_taches->Close();
  PanelResults->showSubjectLabels({}, {}, {});
  PanelFiles->showWikiName({});
  PanelFiles->showNothing(QString());
}
