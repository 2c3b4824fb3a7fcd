// The files panel at the right of the results: the listed folder's entries,
// the preview area beside them, the folder label, the file tools and the
// list's menu, and the wiki strip at its bottom. The file commands themselves
// are routed, not done, here.
#pragma once

#include <QWidget>

class QAction;
class QFileSystemWatcher;
class QTimer;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QSplitter;
class QToolBar;
class TPreviewPane;
namespace qvo::preview {
class ThumbnailJob;
}

class TFilesPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TFilesPanel(QWidget* parent = nullptr);
  ~TFilesPanel() override;

  // Lists a folder: sub-folders first, then files, each by name; hidden
  // entries included, pipes, sockets and devices never.
  void showFolder(const QString& folder);
  // Nothing listed; the folder label shows the text ("Not found" or empty).
  void showNothing(const QString& label);
  // Lists the folder again.
  void reread();
  // Lists it again with the same entries selected and current, those that
  // are still there: what another program adds or removes in the listed
  // folder shows this way as soon as the folder changes.
  void rereadKeepingSelection();
  // The names of the selected entries, in list order.
  QStringList selectedEntries() const;
  const QString& listedFolder() const { return folder_; }
  // The entry names, as listed.
  QStringList entries() const;
  void showWikiName(const QString& name);

  // The preview area beside the list, and the list shown as thumbnails; both
  // remembered in the settings, with the sizes of the list and the area.
  void setPreviewShown(bool shown);
  bool previewShown() const;
  void setThumbnailsShown(bool shown);
  bool thumbnailsShown() const { return thumbnails_; }
  // The thumbnails under way; none when they are all shown.
  qvo::preview::ThumbnailJob* thumbnailJob() const { return thumbnailJob_; }

  QListWidget* JvFileListBox1;
  QSplitter* SplitterPreview;
  TPreviewPane* PanelPreview;
  QAction* CmdPreviewTool;
  QAction* CmdThumbnailsTool;
  QAction* CmdPreviewPopUp;
  QAction* CmdThumbnailsPopUp;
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
  void previewCurrent();
  void startThumbnails();
  void stopThumbnails();
  void saveSettings() const;
  void watch(const QString& folder);
  QString folder_;
  QFileSystemWatcher* watcher_;
  QTimer* relist_;
  bool thumbnails_ = false;
  QSize listIconSize_;
  qvo::preview::ThumbnailJob* thumbnailJob_ = nullptr;
  quint64 thumbnailGeneration_ = 0;
};
