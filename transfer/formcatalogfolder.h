// The cataloguing window: a folder chosen on one of the drives, its
// sub-folders and files ticked as the subjects to make, and the metadata they
// all share. "Add subjects" checks the input and starts the cataloguer; the
// window stays open meanwhile, taking no input while the progress and copy
// windows are shown.
#pragma once

#include "transfer/catalogchecks.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSortFilterProxyModel;
class QToolButton;
class QTreeView;
class TDataModule1;

class TFormCatalogFolder : public QDialog {
  Q_OBJECT
 public:
  explicit TFormCatalogFolder(TDataModule1& data, QWidget* parent = nullptr);
  ~TFormCatalogFolder() override;

  // The chosen folder: the folder tree's current folder.
  const QString& folder() const { return folder_; }
  // Chooses a folder (its drive taken in the drive list) and fills the entry
  // lists from it.
  void setFolder(const QString& path);
  // Chooses a drive: the folder tree shows it, its top folder chosen.
  void setDrive(const QString& drive);
  // The user's home folder, chosen when the window is made and each time it
  // closes: where a newcomer's papers are, not the system's folders. Without
  // a home folder it can read, the drive that holds the program.
  void resetToHomeFolder();

  // Empties both lists and fills them with the chosen folder's sub-folders
  // and files, in the order the file system gives them, all ticked.
  void FillEntryLists();
  // The values of the window, as the checks read them.
  qvo::CatalogInput input() const;

  void CmdAddSubjectsClick();
  void CmdClearClick();
  void CmdClearAllClick();

  QComboBox* JvDriveCombo1;
  QTreeView* JvDirectoryListBox1;
  QMenu* PopupMenuFolders;
  QListWidget* ListeDossiers;
  QListWidget* ListeFichiers;
  QCheckBox* CheckBoxSelectFolders;
  QCheckBox* CheckBoxSelectFiles;
  QPushButton* CmdAddSubjects;
  QLabel* LabelFolder;
  QComboBox* ComboCategorie;
  QToolButton* CmdCategories;
  QComboBox* ComboOrganisme;
  QToolButton* CmdOrganismes;
  QComboBox* ComboOrganismeTo;
  QLineEdit* EditYear;
  QComboBox* ComboSecurite;
  QCheckBox* CheckBoxSuivi;
  QComboBox* ComboBoxMethod;
  QPlainTextEdit* MemoAppendKeywords;
  QCheckBox* CheckBoxAppendContent;
  QComboBox* EditBoxCode;
  QToolButton* CmdBoxes;
  QLineEdit* EditFolio;
  QLineEdit* EditDvdNum;
  QLineEdit* EditEndDvdNum;
  QPushButton* CmdClear;
  QPushButton* CmdClearAll;
  QPushButton* CmdOK;

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void buildTree();
  // The drive list and the folder tree on that drive; the folder unchanged.
  void showDrive(const QString& drive);
  void fillDrives();
  void showFolderInTree();
  void folderTreeMenu(const QPoint& at);
  void selectAll(QListWidget* list, bool checked);
  QString treeFolder(const QModelIndex& index) const;

  TDataModule1& data_;
  QFileSystemModel* folderModel_;
  QSortFilterProxyModel* driveBranch_;
  QString drive_;
  QString folder_;
  bool folderRead_ = true;
  bool settingFolder_ = false;
};

extern TFormCatalogFolder* FormCatalogFolder;
