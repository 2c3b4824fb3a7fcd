// The files panel at the right of the results: the listed folder's entries,
// the folder label, the file tools and the list's menu, and the wiki strip
// at its bottom. The file commands themselves are routed, not done, here.
#pragma once

#include <QWidget>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QToolBar;

class TFilesPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TFilesPanel(QWidget* parent = nullptr);

  // Lists a folder: sub-folders first, then files, each by name; hidden
  // entries included, pipes, sockets and devices never.
  void showFolder(const QString& folder);
  // Nothing listed; the folder label shows the text ("Not found" or empty).
  void showNothing(const QString& label);
  // Lists the folder again.
  void reread();
  const QString& listedFolder() const { return folder_; }
  // The entry names, as listed.
  QStringList entries() const;
  void showWikiName(const QString& name);

  QListWidget* JvFileListBox1;
  QWidget* PanelFolderName;
  QLabel* LabelFolderName;
  QToolBar* ToolBarFiles;
  QMenu* PopupMenuFiles;
  QAction* CmdParentFolderTool;
  QAction* CmdCopyFilesTool;
  QAction* CmdPasteCopyFilesTool;
  QAction* CmdPasteMoveFilesTool;
  QAction* CmdDeleteFilesTool;
  QAction* CmdRenameFileTool;
  QAction* CmdNewFolderTool;
  QAction* CmdNewMemoTool;
  QAction* CmdScanTool;
  QAction* CmdAddToKeywordsPopUp;
  QAction* CmdCopyFilesPopUp;
  QAction* CmdPasteCopyFilesPopUp;
  QAction* CmdPasteMoveFilesPopUp;
  QAction* CmdDeleteFilesPopUp;
  QAction* CmdRenameFilePopUp;
  QAction* CmdNewFolderPopUp;
  QAction* CmdNewMemoPopUp;
  QAction* CmdScanPopUp;
  // The wiki strip.
  QPushButton* CmdViewWikisTool;
  QPushButton* CmdOpenWikiTool;
  QLabel* LabelWikiName;

 private:
  void updateHints();
  QString folder_;
};
