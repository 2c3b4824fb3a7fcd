#include "shell/filespanel.h"

#include "shell/toolicons.h"

#include <QDir>
#include <QFileIconProvider>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QAction* menuItem(QMenu* menu, const QString& name, const QString& caption) {
  QAction* a = menu->addAction(caption);
  a->setObjectName(name);
  return a;
}

}  // namespace

TFilesPanel::TFilesPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PanelFiles"));
  const QColor blue(0x4A, 0x7E, 0xBB), green(0x3C, 0x9D, 0x4E), orange(0xE0, 0x8A, 0x1E), grey(0x80, 0x80, 0x80);

  ToolBarFiles = new QToolBar(this);
  ToolBarFiles->setObjectName(QStringLiteral("ToolBarFiles"));
  ToolBarFiles->setIconSize(QSize(16, 16));
  ToolBarFiles->setMovable(false);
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
  connect(JvFileListBox1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenuFiles->popup(JvFileListBox1->viewport()->mapToGlobal(at)); });
  connect(JvFileListBox1, &QListWidget::currentRowChanged, this, [this] { updateHints(); });

  PanelFolderName = new QWidget(this);
  PanelFolderName->setObjectName(QStringLiteral("PanelFolderName"));
  LabelFolderName = new QLabel(PanelFolderName);
  LabelFolderName->setObjectName(QStringLiteral("LabelFolderName"));
  LabelFolderName->setTextFormat(Qt::PlainText);
  LabelFolderName->setTextInteractionFlags(Qt::TextSelectableByMouse);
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
  layout->addWidget(JvFileListBox1, 1);
  layout->addWidget(PanelFolderName);
  layout->addWidget(wiki);
  // Nothing listed at first: no entries, no folder name, no hint.
  showNothing(QString());
}

void TFilesPanel::showFolder(const QString& folder) {
  folder_ = folder;
  reread();
}

void TFilesPanel::showNothing(const QString& label) {
  folder_.clear();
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
  LabelFolderName->setText(folder_);
  LabelFolderName->setToolTip(folder_);
  updateHints();
}

QStringList TFilesPanel::entries() const {
  QStringList out;
  for (int i = 0; i < JvFileListBox1->count(); ++i) out << JvFileListBox1->item(i)->text();
  return out;
}

void TFilesPanel::updateHints() {
  const QListWidgetItem* item = JvFileListBox1->currentItem();
  JvFileListBox1->setToolTip(item ? item->text() : QString());
}

void TFilesPanel::showWikiName(const QString& name) { LabelWikiName->setText(name); }
