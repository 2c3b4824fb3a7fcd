/*
 * Builds the files panel: a toolbar and a context menu, the file list beside a preview pane in a
 * splitter, the folder name and a wiki strip. showFolder sets folder_, watches it and lists it
 * through reread; a change reported by the watcher restarts a 100 ms single-shot timer that
 * relists while keeping the selection and the current entry. In thumbnail mode each listing starts
 * a background ThumbnailJob, and a generation counter makes results of an earlier listing be
 * dropped. An empty folder_ means nothing is listed, which is the state that showNothing sets.
 * Preview visibility, thumbnail mode and splitter sizes are kept in QSettings.
 */
#include "shell/filespanel.h"

#include "shell/toolicons.h"

#include "preview/previewjobs.h"
#include "preview/previewpane.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFileIconProvider>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The object name is given apart from the caption, so the action can be found by name whatever its
// caption says.
QAction* menuItem(QMenu* menu, const QString& name, const QString& caption) {
  QAction* a = menu->addAction(caption);
  a->setObjectName(name);
  return a;
}

// The side of a thumbnail, in pixels.
constexpr int kThumbnailSide = 96;

// A new QSettings each call; since C++17 the copy is elided, so a non-copyable object can be
// returned by value.
QSettings settings() { return QSettings(QStringLiteral("Quarvo"), QStringLiteral("Quarvo")); }
const QString kPreviewKey = QStringLiteral("FilesPanel/Preview");
const QString kPreviewSizesKey = QStringLiteral("FilesPanel/PreviewSizes");
const QString kThumbnailsKey = QStringLiteral("FilesPanel/Thumbnails");

}  // namespace

TFilesPanel::TFilesPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PanelFiles"));
  const QColor blue(0x4A, 0x7E, 0xBB), green(0x3C, 0x9D, 0x4E), orange(0xE0, 0x8A, 0x1E), grey(0x80, 0x80, 0x80);

  ToolBarFiles = new QToolBar(this);
  ToolBarFiles->setObjectName(QStringLiteral("ToolBarFiles"));
  ToolBarFiles->setIconSize(QSize(16, 16));
  ToolBarFiles->setMovable(false);
  // The name goes on both the action and its toolbar button, so either one can be found by the
  // same name.
  auto tool = [this](const char* name, const char* hint, const QIcon& icon) {
    QAction* a = ToolBarFiles->addAction(icon, QString::fromUtf8(hint));
    a->setObjectName(QString::fromUtf8(name));
    a->setToolTip(QString::fromUtf8(hint));
    if (QWidget* button = ToolBarFiles->widgetForAction(a)) button->setObjectName(QString::fromUtf8(name));
    return a;
  };
  CmdParentFolderTool = tool("CmdParentFolderTool", "Parent folder", style()->standardIcon(QStyle::SP_FileDialogToParent));
  CmdCopyFilesTool = tool("CmdCopyFilesTool", "Copy", letterIcon(QStringLiteral("C"), blue));
  CmdPasteCopyFilesTool = tool("CmdPasteCopyFilesTool", "Paste (copy files)", letterIcon(QStringLiteral("P"), green));
  CmdPasteMoveFilesTool = tool("CmdPasteMoveFilesTool", "Paste (move files)", letterIcon(QStringLiteral("M"), green));
  CmdDeleteFilesTool = tool("CmdDeleteFilesTool", "Delete", letterIcon(QStringLiteral("X"), orange));
  CmdRenameFileTool = tool("CmdRenameFileTool", "Rename", letterIcon(QStringLiteral("R"), blue));
  CmdNewFolderTool = tool("CmdNewFolderTool", "New folder", style()->standardIcon(QStyle::SP_FileDialogNewFolder));
  CmdNewMemoTool = tool("CmdNewMemoTool", "New memo", letterIcon(QStringLiteral("T"), grey));
  CmdScanTool = tool("CmdScanTool", "Scan...", letterIcon(QStringLiteral("S"), grey));
  ToolBarFiles->addSeparator();
  CmdPreviewTool = tool("CmdPreviewTool", "Preview", style()->standardIcon(QStyle::SP_FileDialogContentsView));
  CmdThumbnailsTool = tool("CmdThumbnailsTool", "Thumbnails", style()->standardIcon(QStyle::SP_FileDialogListView));

  JvFileListBox1 = new QListWidget(this);
  JvFileListBox1->setObjectName(QStringLiteral("JvFileListBox1"));
  JvFileListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  JvFileListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
  PopupMenuFiles = new QMenu(this);
  PopupMenuFiles->setObjectName(QStringLiteral("PopupMenuFiles"));
  CmdAddToKeywordsPopUp = menuItem(PopupMenuFiles, QStringLiteral("CmdAddToKeywordsPopUp"), QStringLiteral("Add to keywords"));
  PopupMenuFiles->addSeparator();
  CmdCopyFilesPopUp = menuItem(PopupMenuFiles, QStringLiteral("CmdCopyFilesPopUp"), QStringLiteral("Copy"));
  CmdPasteCopyFilesPopUp = menuItem(PopupMenuFiles, QStringLiteral("CmdPasteCopyFilesPopUp"), QStringLiteral("Paste (Copy)"));
  CmdPasteMoveFilesPopUp = menuItem(PopupMenuFiles, QStringLiteral("CmdPasteMoveFilesPopUp"), QStringLiteral("Paste (Move)"));
  PopupMenuFiles->addSeparator();
  CmdDeleteFilesPopUp = menuItem(PopupMenuFiles, QStringLiteral("CmdDeleteFilesPopUp"), QStringLiteral("Delete..."));
  CmdRenameFilePopUp = menuItem(PopupMenuFiles, QStringLiteral("CmdRenameFilePopUp"), QStringLiteral("Rename..."));
  PopupMenuFiles->addSeparator();
  CmdNewFolderPopUp = menuItem(PopupMenuFiles, QStringLiteral("CmdNewFolderPopUp"), QStringLiteral("New folder..."));
  CmdNewMemoPopUp = menuItem(PopupMenuFiles, QStringLiteral("CmdNewMemoPopUp"), QStringLiteral("New memo..."));
  CmdScanPopUp = menuItem(PopupMenuFiles, QStringLiteral("CmdScanPopUp"), QStringLiteral("Scan..."));
  PopupMenuFiles->addSeparator();
  CmdPreviewPopUp = menuItem(PopupMenuFiles, QStringLiteral("CmdPreviewPopUp"), QStringLiteral("Preview"));
  CmdThumbnailsPopUp = menuItem(PopupMenuFiles, QStringLiteral("CmdThumbnailsPopUp"), QStringLiteral("Thumbnails"));
  // Each toolbar action has a popup twin; the setters below keep the checked state of both in
  // step.
  for (QAction* a : {CmdPreviewTool, CmdThumbnailsTool, CmdPreviewPopUp, CmdThumbnailsPopUp}) a->setCheckable(true);
  connect(JvFileListBox1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenuFiles->popup(JvFileListBox1->viewport()->mapToGlobal(at)); });
  connect(JvFileListBox1, &QListWidget::currentRowChanged, this, [this] {
    updateHints();
    previewCurrent();
  });
  // The list's own icon size is kept so that leaving thumbnail mode can put it back.
  listIconSize_ = JvFileListBox1->iconSize();

  // The list at the left, the preview at the right.
  SplitterPreview = new QSplitter(Qt::Horizontal, this);
  SplitterPreview->setObjectName(QStringLiteral("SplitterPreview"));
  // Neither pane can be dragged down to nothing, so the sizes that are saved stay positive.
  SplitterPreview->setChildrenCollapsible(false);
  // Created without a parent; adding it to the splitter gives it one.
  PanelPreview = new TPreviewPane;
  SplitterPreview->addWidget(JvFileListBox1);
  SplitterPreview->addWidget(PanelPreview);
  // The preview gets twice the extra width the list gets.
  SplitterPreview->setStretchFactor(0, 1);
  SplitterPreview->setStretchFactor(1, 2);
  connect(SplitterPreview, &QSplitter::splitterMoved, this, [this] { saveSettings(); });
  // The tool and the popup item both reach the same setter, whichever one is clicked.
  connect(CmdPreviewTool, &QAction::toggled, this, &TFilesPanel::setPreviewShown);
  connect(CmdPreviewPopUp, &QAction::toggled, this, &TFilesPanel::setPreviewShown);
  connect(CmdThumbnailsTool, &QAction::toggled, this, &TFilesPanel::setThumbnailsShown);
  connect(CmdThumbnailsPopUp, &QAction::toggled, this, &TFilesPanel::setThumbnailsShown);

  PanelFolderName = new QWidget(this);
  PanelFolderName->setObjectName(QStringLiteral("PanelFolderName"));
  LabelFolderName = new QLabel(PanelFolderName);
  LabelFolderName->setObjectName(QStringLiteral("LabelFolderName"));
  // Plain text: a folder name that looks like markup shows exactly as it is.
  LabelFolderName->setTextFormat(Qt::PlainText);
  LabelFolderName->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // A long path does not force the panel wider.
  LabelFolderName->setMinimumWidth(1);
  auto* nameLayout = new QHBoxLayout(PanelFolderName);
  nameLayout->setContentsMargins(4, 2, 4, 2);
  nameLayout->addWidget(LabelFolderName, 1);

  // The wiki strip.
  auto* wiki = new QWidget(this);
  wiki->setObjectName(QStringLiteral("PanelWiki"));
  CmdViewWikisTool = new QPushButton(QStringLiteral("View Wikis manager"), wiki);
  CmdViewWikisTool->setObjectName(QStringLiteral("CmdViewWikisTool"));
  CmdViewWikisTool->setToolTip(QStringLiteral("View Wikis manager"));
  CmdOpenWikiTool = new QPushButton(QStringLiteral("Open Wiki"), wiki);
  CmdOpenWikiTool->setObjectName(QStringLiteral("CmdOpenWikiTool"));
  CmdOpenWikiTool->setToolTip(QStringLiteral("Open Wiki"));
  for (QPushButton* b : {CmdViewWikisTool, CmdOpenWikiTool}) b->setAutoDefault(false);
  LabelWikiName = new QLabel(wiki);
  LabelWikiName->setObjectName(QStringLiteral("LabelWikiName"));
  LabelWikiName->setTextFormat(Qt::PlainText);
  auto* wikiLayout = new QHBoxLayout(wiki);
  wikiLayout->setContentsMargins(2, 2, 2, 2);
  wikiLayout->addWidget(CmdViewWikisTool);
  wikiLayout->addWidget(CmdOpenWikiTool);
  wikiLayout->addWidget(LabelWikiName, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(ToolBarFiles);
  layout->addWidget(SplitterPreview, 1);
  layout->addWidget(PanelFolderName);
  layout->addWidget(wiki);
  // The listed folder is watched: entries another program adds or removes
  // show at once, and a burst of changes (a copy of many files) is listed
  // once.
  watcher_ = new QFileSystemWatcher(this);
  relist_ = new QTimer(this);
  relist_->setSingleShot(true);
  // start() restarts a running timer, so a burst of changes is listed once, 100 ms after the last
  // change.
  relist_->setInterval(100);
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this](const QString& path) {
    // A signal for another path, such as a folder just left, is ignored.
    if (!folder_.isEmpty() && path == folder_) relist_->start();
  });
  connect(relist_, &QTimer::timeout, this, [this] {
    if (!folder_.isEmpty()) rereadKeepingSelection();
  });
  // Nothing listed at first: no entries, no folder name, no hint.
  showNothing(QString());

  const QSettings saved = settings();
  const QVariantList sizes = saved.value(kPreviewSizesKey).toList();
  // Saved sizes are used only as two positive values; otherwise the default 120 and 240 gives a
  // 1:2 split.
  if (sizes.size() == 2 && sizes[0].toInt() > 0 && sizes[1].toInt() > 0)
    SplitterPreview->setSizes({sizes[0].toInt(), sizes[1].toInt()});
  else
    SplitterPreview->setSizes({120, 240});
  const bool preview = saved.value(kPreviewKey, false).toBool();
  const bool thumbnails = saved.value(kThumbnailsKey, false).toBool();
  // Visibility is set before the actions are checked: their toggled signals reach setPreviewShown,
  // which then finds nothing to change and saves nothing.
  PanelPreview->setVisible(preview);
  for (QAction* a : {CmdPreviewTool, CmdPreviewPopUp}) a->setChecked(preview);
  // Goes through the setter so the view mode matches the saved choice; with folder_ still empty,
  // nothing is listed.
  setThumbnailsShown(thumbnails);
}

TFilesPanel::~TFilesPanel() {
  // Thumbnail workers still under way (the current one and any told to
  // stop) must end before the list they were made for.
  thumbnailJob_ = nullptr;
  for (qvo::preview::ThumbnailJob* job : findChildren<qvo::preview::ThumbnailJob*>()) {
    job->cancel();
    job->wait();
  }
}

bool TFilesPanel::previewShown() const { return !PanelPreview->isHidden(); }

void TFilesPanel::setPreviewShown(bool shown) {
  for (QAction* a : {CmdPreviewTool, CmdPreviewPopUp}) {
    // Blocked so that setChecked does not come back here through toggled; both twins take the new
    // state whichever was clicked.
    const QSignalBlocker quiet(a);
    a->setChecked(shown);
  }
  // Once the twins are in step, an unchanged state has nothing more to do.
  if (shown == previewShown()) return;
  PanelPreview->setVisible(shown);
  // Previews the current entry once the pane shows, or clears it when hidden.
  previewCurrent();
  saveSettings();
}

void TFilesPanel::setThumbnailsShown(bool shown) {
  for (QAction* a : {CmdThumbnailsTool, CmdThumbnailsPopUp}) {
    const QSignalBlocker quiet(a);
    a->setChecked(shown);
  }
  if (shown == thumbnails_) return;
  thumbnails_ = shown;
  if (shown) {
    JvFileListBox1->setViewMode(QListView::IconMode);
    JvFileListBox1->setIconSize(QSize(kThumbnailSide, kThumbnailSide));
    // Each cell is 124 by 132 pixels, leaving room around the 96-pixel icon for the wrapped name.
    JvFileListBox1->setGridSize(QSize(kThumbnailSide + 28, kThumbnailSide + 36));
    JvFileListBox1->setResizeMode(QListView::Adjust);
    JvFileListBox1->setWordWrap(true);
  } else {
    JvFileListBox1->setViewMode(QListView::ListMode);
    JvFileListBox1->setIconSize(listIconSize_);
    // An empty size turns the fixed grid off.
    JvFileListBox1->setGridSize(QSize());
    JvFileListBox1->setWordWrap(false);
  }
  // Icons in place: the entries never move by dragging.
  JvFileListBox1->setMovement(QListView::Static);
  saveSettings();
  // The entries again, with the icons of the mode.
  const int row = JvFileListBox1->currentRow();
  if (!folder_.isEmpty()) {
    reread();
    if (row >= 0 && row < JvFileListBox1->count()) JvFileListBox1->setCurrentRow(row);
  }
}

void TFilesPanel::saveSettings() const {
  QSettings saved = settings();
  saved.setValue(kPreviewKey, previewShown());
  saved.setValue(kThumbnailsKey, thumbnails_);
  const QList<int> sizes = SplitterPreview->sizes();
  // A hidden splitter widget reports a size of 0, so sizes are saved only while the preview shows
  // and both are positive.
  if (previewShown() && sizes.size() == 2 && sizes[0] > 0 && sizes[1] > 0)
    saved.setValue(kPreviewSizesKey, QVariantList{sizes[0], sizes[1]});
}

void TFilesPanel::previewCurrent() {
  const QListWidgetItem* item = JvFileListBox1->currentItem();
  // An empty pane when the preview is hidden, nothing is listed or no entry is current.
  if (!previewShown() || folder_.isEmpty() || !item) {
    PanelPreview->showNothing();
    return;
  }
  const QString path = QDir(folder_).filePath(item->text());
  // Folders are not previewed.
  if (QFileInfo(path).isDir()) {
    PanelPreview->showNothing();
    return;
  }
  // The same file is not loaded again, for instance after a relist that kept it current.
  if (path != PanelPreview->shownPath()) PanelPreview->showFile(path);
}

void TFilesPanel::stopThumbnails() {
  // Raising the generation makes the results an old job has already queued be dropped. The job is
  // cancelled but not waited for; its finished handler deletes it.
  ++thumbnailGeneration_;
  if (thumbnailJob_) {
    thumbnailJob_->cancel();
    thumbnailJob_ = nullptr;
  }
}

void TFilesPanel::startThumbnails() {
  stopThumbnails();
  // The old job is always stopped first, even when no new one follows.
  if (!thumbnails_ || folder_.isEmpty()) return;
  QStringList paths;
  QList<int> rows;
  const QDir folder(folder_);
  // rows maps the job's indexes to list rows, since folders are skipped: for the list [dirA, f1,
  // f2] the paths are f1 and f2 with rows 1 and 2, so index 1 goes to row 2.
  for (int row = 0; row < JvFileListBox1->count(); ++row) {
    const QString path = folder.filePath(JvFileListBox1->item(row)->text());
    if (QFileInfo(path).isFile()) {
      paths << path;
      rows << row;
    }
  }
  if (paths.isEmpty()) return;
  // Parented to the panel so that the destructor can find it.
  auto* job = new qvo::preview::ThumbnailJob(paths, kThumbnailSide, qvo::preview::ThumbnailCache(), this);
  const quint64 generation = thumbnailGeneration_;
  connect(job, &qvo::preview::ThumbnailJob::thumbnail, this,
          [this, generation, rows](int index, const QString&, const QImage& image) {
            // A thumbnail of a list shown before is dropped.
            if (generation != thumbnailGeneration_ || index < 0 || index >= rows.size()) return;
            if (QListWidgetItem* item = JvFileListBox1->item(rows[index])) item->setIcon(QIcon(QPixmap::fromImage(image)));
          });
  // Only clears the pointer if no newer job has taken its place.
  connect(job, &QThread::finished, this, [this, job] {
    if (thumbnailJob_ == job) thumbnailJob_ = nullptr;
    job->deleteLater();
  });
  thumbnailJob_ = job;
  job->start(QThread::LowPriority);
}

void TFilesPanel::watch(const QString& folder) {
  const QStringList watched = watcher_->directories();
  // The same single folder is already watched.
  if (watched == QStringList{folder}) return;
  if (!watched.isEmpty()) watcher_->removePaths(watched);
  // A folder that cannot be watched (gone, or no watch left) is still
  // listed; it follows the disk when shown again.
  if (!folder.isEmpty()) watcher_->addPath(folder);
}

void TFilesPanel::showFolder(const QString& folder) {
  folder_ = folder;
  watch(folder_);
  // A relist still pending for the previous folder is dropped, since reread lists the new one now.
  relist_->stop();
  reread();
}

void TFilesPanel::rereadKeepingSelection() {
  // Names are taken before reread clears the list.
  const QStringList selected = selectedEntries();
  const QListWidgetItem* current = JvFileListBox1->currentItem();
  const QString currentName = current ? current->text() : QString();
  {
    // The selection is put back as it was: no preview of a passing state.
    const QSignalBlocker quiet(JvFileListBox1);
    reread();
    // A current entry that went leaves none current.
    JvFileListBox1->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
    for (int row = 0; row < JvFileListBox1->count(); ++row) {
      QListWidgetItem* item = JvFileListBox1->item(row);
      // Names are compared exactly, so an entry with blanks around its name does not match the
      // same name without them.
      if (item->text() == currentName) JvFileListBox1->setCurrentItem(item, QItemSelectionModel::NoUpdate);
    }
    for (int row = 0; row < JvFileListBox1->count(); ++row) {
      QListWidgetItem* item = JvFileListBox1->item(row);
      // Every entry selected before that is still there is selected again; every other entry is
      // unselected.
      item->setSelected(selected.contains(item->text()));
    }
  }
  // Signals were blocked during the rebuild, so the hint and the preview are updated once here.
  updateHints();
  previewCurrent();
}

QStringList TFilesPanel::selectedEntries() const {
  QStringList names;
  for (int row = 0; row < JvFileListBox1->count(); ++row)
    if (JvFileListBox1->item(row)->isSelected()) names << JvFileListBox1->item(row)->text();
  return names;
}

void TFilesPanel::showNothing(const QString& label) {
  // The label can show a message in place of a folder name; at start it is empty.
  folder_.clear();
  watch(QString());
  relist_->stop();
  // Stops the job and makes its pending thumbnails be dropped.
  stopThumbnails();
  JvFileListBox1->clear();
  JvFileListBox1->setToolTip(QString());
  LabelFolderName->setText(label);
  LabelFolderName->setToolTip(QString());
}

void TFilesPanel::reread() {
  JvFileListBox1->clear();
  if (!folder_.isEmpty()) {
    static const QFileIconProvider icons;
    // Folders, then files, each by name; hidden ones too. Pipes, sockets and
    // devices are no entries of a subject.
    const QFileInfoList all = QDir(folder_).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& info : all)
      if (info.isDir()) JvFileListBox1->addItem(new QListWidgetItem(icons.icon(QFileIconProvider::Folder), info.fileName()));
    for (const QFileInfo& info : all)
      if (!info.isDir() && (info.isFile() || info.isSymLink()))
        JvFileListBox1->addItem(new QListWidgetItem(icons.icon(info), info.fileName()));
  }
  // With folder_ empty this also clears any message left by showNothing.
  LabelFolderName->setText(folder_);
  LabelFolderName->setToolTip(folder_);
  updateHints();
  // Every listing starts its own thumbnails, which also stops those of the listing before.
  startThumbnails();
}

QStringList TFilesPanel::entries() const {
  QStringList out;
  for (int i = 0; i < JvFileListBox1->count(); ++i) out << JvFileListBox1->item(i)->text();
  return out;
}

void TFilesPanel::updateHints() {
  const QListWidgetItem* item = JvFileListBox1->currentItem();
  // The tooltip shows the current entry's full name, which the list may cut off.
  JvFileListBox1->setToolTip(item ? item->text() : QString());
}

void TFilesPanel::showWikiName(const QString& name) { LabelWikiName->setText(name); }
