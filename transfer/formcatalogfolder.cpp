/*
 * Runs the cataloguing window: a drive list, a folder tree cut down to that drive's branch, two
 * tickable lists of the chosen folder's entries, and the fields every new subject shares.
 * setFolder is the central path: it finds the folder's drive, updates the label, selects the
 * folder's row in the tree and refills both lists. showDrive re-roots the tree and raises
 * settingFolder_, so row changes made by the program never come back through the tree's handler
 * into setFolder. input() gathers the widgets for CheckCatalogInput, and an accepted click fills a
 * TCataloguer and hands it to StartCataloguer. Each show from the program rebinds the combos and
 * clears the fields, and each close returns to the home folder.
 */
#include "transfer/formcatalogfolder.h"

#include "platform/dialogs.h"
#include "platform/drives.h"
#include "platform/filetree.h"
#include "platform/processguard.h"
#include "platform/services.h"
#include "platform/uncaught.h"
#include "platform/windowfit.h"
#include "shell/commands.h"
#include "shell/formmain.h"
#include "store/collation.h"
#include "store/config.h"
#include "store/datamodule.h"
#include "transfer/cataloguer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSortFilterProxyModel>
#include <QToolButton>
#include <QTreeView>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

// The one window of this kind; the destructor empties it only while it still points at that
// window.
TFormCatalogFolder* FormCatalogFolder = nullptr;

namespace {

// The folder tree shows one drive: its top folder, the folders above it
// (the way down to it) and everything below it.
class DriveBranch : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  // invalidateFilter makes every row pass filterAcceptsRow again against the new drive.
  void setDrive(const QString& drive) {
    drive_ = drive;
    invalidateFilter();
  }

 protected:
  // An empty drive or "/" keeps every row. Otherwise a row is kept when it is the drive, lies
  // under it, or is one of its ancestors. For drive "/media/usb": "/", "/media" and
  // "/media/usb/docs" are kept, but "/home" and "/media/usb2" are not. The added '/' is what keeps
  // a sibling whose name only starts with the drive's out.
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    if (drive_.isEmpty() || drive_ == u"/") return true;
    // buildTree always sets a QFileSystemModel as the source, so the cast holds.
    const auto* model = static_cast<const QFileSystemModel*>(sourceModel());
    const QString path = model->filePath(model->index(row, 0, parent));
    return path == drive_ || path.startsWith(drive_ + u'/') || drive_.startsWith(path.endsWith(u'/') ? path : path + u'/');
  }

 private:
  QString drive_;
};

// A search combo: typed text completed from the list, never added to it.
QComboBox* searchCombo(QWidget* parent, const char* name) {
  // NoInsert keeps Enter from adding the typed text as a new item. The minimum length sets the
  // width to about 18 characters.
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QString::fromLatin1(name));
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setMinimumContentsLength(18);
  return combo;
}

// The "..." button beside a field; the constructor connects each one to the window that edits that
// field's list.
QToolButton* editorButton(QWidget* parent, const char* name) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(QStringLiteral("..."));
  return button;
}

// A field whose text is kept in capitals as it is typed.
QLineEdit* upperCaseEdit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  // setText raises textChanged again, and the equality test ends that second pass. The cursor is
  // put back at its old place, clamped to the new length, because setText would move it to the
  // end.
  QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
    const QString upper = text.toUpper();
    if (upper == text) return;
    const int at = edit->cursorPosition();
    edit->setText(upper);
    edit->setCursorPosition(qMin(at, int(upper.size())));
  });
  return edit;
}

// Zero margins keep the field and its button aligned with the other rows of a form. Only the field
// stretches.
QWidget* withButton(QWidget* field, QToolButton* button, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(field, 1);
  row->addWidget(button);
  return box;
}

// Rebinding keeps whatever the user typed. No row is chosen and the old text is put back, so
// showing a list never picks its first entry. A null model leaves the combo as it is, and a field
// the model lacks leaves the shown column unchanged.
void bindList(QComboBox* combo, qvo::StatementModel* model, const QString& field) {
  if (model == nullptr) return;
  const QString text = combo->currentText();
  if (combo->model() != model) combo->setModel(model);
  const int column = model->fieldColumn(field);
  if (column >= 0) combo->setModelColumn(column);
  combo->setCurrentIndex(-1);
  combo->setEditText(text);
}

// The lines of a memo as its text holds them; a final line break ends the
// last line rather than starting another.
QStringList memoLines(const QString& text) {
  // Without this test an empty memo would give one empty line, since splitting "" yields [""]. For
  // "a\r\nb\r\n" the split gives ["a\r", "b\r", ""]; the last item is dropped and the CRs are
  // chopped, giving ["a", "b"]. For "a\n\n" the result is ["a", ""].
  if (text.isEmpty()) return {};
  QStringList lines = text.split(u'\n');
  if (lines.last().isEmpty()) lines.removeLast();
  for (QString& line : lines)
    if (line.endsWith(u'\r')) line.chop(1);
  return lines;
}

// The ticked items' texts, in the order the list shows them.
QStringList tickedNames(const QListWidget* list) {
  QStringList names;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->checkState() == Qt::Checked) names << list->item(i)->text();
  return names;
}

// An empty field goes to the cataloguer as a null variant rather than an empty string.
QVariant textOrNull(const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); }

}  // namespace

TFormCatalogFolder::TFormCatalogFolder(TDataModule1& data, QWidget* parent)
    : QDialog(parent), data_(data) {
  setObjectName(QStringLiteral("FormCatalogFolder"));
  setWindowTitle(QStringLiteral("Catalog subjects in user folder"));

  // The drive and its folders.
  JvDriveCombo1 = new QComboBox(this);
  JvDriveCombo1->setObjectName(QStringLiteral("JvDriveCombo1"));
  // Creates JvDirectoryListBox1, which the left column's layout uses further down.
  buildTree();
  LabelFolder = new QLabel(this);
  LabelFolder->setObjectName(QStringLiteral("LabelFolder"));
  LabelFolder->setTextFormat(Qt::PlainText);
  // An ignored horizontal size policy lets a long path be cut off rather than widen the window.
  LabelFolder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  LabelFolder->setMinimumWidth(1);

  // The entries that become subjects.
  auto* groupFolders = new QGroupBox(QStringLiteral(" Folders List - Subjects "), this);
  ListeDossiers = new QListWidget(groupFolders);
  ListeDossiers->setObjectName(QStringLiteral("ListeDossiers"));
  CheckBoxSelectFolders = new QCheckBox(QStringLiteral("Select / Unselect all folders"), groupFolders);
  CheckBoxSelectFolders->setObjectName(QStringLiteral("CheckBoxSelectFolders"));
  ListeFichiers = new QListWidget(groupFolders);
  ListeFichiers->setObjectName(QStringLiteral("ListeFichiers"));
  CheckBoxSelectFiles = new QCheckBox(QStringLiteral("Select / Unselect all files"), groupFolders);
  CheckBoxSelectFiles->setObjectName(QStringLiteral("CheckBoxSelectFiles"));
  auto* entries = new QVBoxLayout(groupFolders);
  entries->addWidget(ListeDossiers, 1);
  entries->addWidget(CheckBoxSelectFolders);
  entries->addWidget(ListeFichiers, 1);
  entries->addWidget(CheckBoxSelectFiles);

  // What every new subject shares.
  ComboCategorie = searchCombo(this, "ComboCategorie");
  CmdCategories = editorButton(this, "CmdCategories");
  ComboOrganisme = searchCombo(this, "ComboOrganisme");
  CmdOrganismes = editorButton(this, "CmdOrganismes");
  ComboOrganismeTo = searchCombo(this, "ComboOrganismeTo");
  EditYear = new QLineEdit(this);
  EditYear->setObjectName(QStringLiteral("EditYear"));
  EditYear->setMaxLength(4);
  ComboSecurite = new QComboBox(this);
  ComboSecurite->setObjectName(QStringLiteral("ComboSecurite"));
  // The cataloguer receives the chosen index plus one, so these three items stand for 1, 2 and 3.
  ComboSecurite->addItems({QStringLiteral("1 : Private"), QStringLiteral("2 : Fam"), QStringLiteral("3 : Free")});
  CheckBoxSuivi = new QCheckBox(QStringLiteral("Follow up"), this);
  CheckBoxSuivi->setObjectName(QStringLiteral("CheckBoxSuivi"));
  ComboBoxMethod = new QComboBox(this);
  ComboBoxMethod->setObjectName(QStringLiteral("ComboBoxMethod"));
  // The chosen index is compared with kMethodCopyFiles to decide whether files are copied.
  ComboBoxMethod->addItems({QStringLiteral("Copy Files"), QStringLiteral("Don't Copy, catalog only")});
  MemoAppendKeywords = new QPlainTextEdit(this);
  MemoAppendKeywords->setObjectName(QStringLiteral("MemoAppendKeywords"));
  MemoAppendKeywords->setTabChangesFocus(true);
  CheckBoxAppendContent = new QCheckBox(QStringLiteral("Append filenames to Files Keywords"), this);
  CheckBoxAppendContent->setObjectName(QStringLiteral("CheckBoxAppendContent"));

  auto* groupLocation = new QGroupBox(QStringLiteral(" Related objects location "), this);
  EditBoxCode = searchCombo(groupLocation, "EditBoxCode");
  CmdBoxes = editorButton(groupLocation, "CmdBoxes");
  EditFolio = upperCaseEdit(groupLocation, "EditFolio");
  EditDvdNum = upperCaseEdit(groupLocation, "EditDvdNum");
  EditEndDvdNum = upperCaseEdit(groupLocation, "EditEndDvdNum");
  CmdClear = new QPushButton(QStringLiteral("Clear"), groupLocation);
  CmdClear->setObjectName(QStringLiteral("CmdClear"));
  // Without auto-default, pressing Enter in a field of the dialog does not press this button.
  CmdClear->setAutoDefault(false);
  auto* location = new QFormLayout(groupLocation);
  location->addRow(QStringLiteral("Box Code :"), withButton(EditBoxCode, CmdBoxes, groupLocation));
  location->addRow(QStringLiteral("Folio :"), EditFolio);
  location->addRow(QStringLiteral("Start DVD N° :"), EditDvdNum);
  location->addRow(QStringLiteral("End DVD N° :"), EditEndDvdNum);
  location->addRow(QString(), CmdClear);

  auto* fields = new QFormLayout;
  fields->addRow(QStringLiteral("Category :"), withButton(ComboCategorie, CmdCategories, this));
  fields->addRow(QStringLiteral("Author :"), withButton(ComboOrganisme, CmdOrganismes, this));
  fields->addRow(QStringLiteral("Intended to :"), ComboOrganismeTo);
  fields->addRow(QStringLiteral("Year :"), EditYear);
  fields->addRow(QStringLiteral("Privacy :"), ComboSecurite);
  fields->addRow(QString(), CheckBoxSuivi);
  fields->addRow(QStringLiteral("Method :"), ComboBoxMethod);
  fields->addRow(QStringLiteral("Additional Keywords :"), MemoAppendKeywords);
  fields->addRow(QString(), CheckBoxAppendContent);

  CmdAddSubjects = new QPushButton(QStringLiteral("Add subjects"), this);
  CmdAddSubjects->setObjectName(QStringLiteral("CmdAddSubjects"));
  CmdAddSubjects->setAutoDefault(false);
  CmdClearAll = new QPushButton(QStringLiteral("Clear all"), this);
  CmdClearAll->setObjectName(QStringLiteral("CmdClearAll"));
  CmdClearAll->setAutoDefault(false);
  CmdOK = new QPushButton(QStringLiteral("&Close"), this);
  CmdOK->setObjectName(QStringLiteral("CmdOK"));
  CmdOK->setAutoDefault(false);

  auto* left = new QVBoxLayout;
  left->addWidget(JvDriveCombo1);
  left->addWidget(JvDirectoryListBox1, 1);
  left->addWidget(LabelFolder);
  auto* right = new QVBoxLayout;
  right->addLayout(fields);
  right->addWidget(groupLocation);
  right->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addLayout(left, 3);
  top->addWidget(groupFolders, 3);
  top->addLayout(right, 4);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(CmdAddSubjects);
  buttons->addStretch(1);
  buttons->addWidget(CmdClearAll);
  buttons->addWidget(CmdOK);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(buttons);
  resize(1040, 560);

  using qvo::command;
  // activated fires only on the user's choice, so fillDrives setting the current item never
  // triggers a drive change.
  connect(JvDriveCombo1, &QComboBox::activated, this, command([this] { setDrive(JvDriveCombo1->currentText()); }));
  // clicked rather than toggled: when FillEntryLists calls setChecked(false), the lists' ticks are
  // left alone.
  connect(CheckBoxSelectFolders, &QCheckBox::clicked, this, [this](bool on) { selectAll(ListeDossiers, on); });
  connect(CheckBoxSelectFiles, &QCheckBox::clicked, this, [this](bool on) { selectAll(ListeFichiers, on); });
  connect(CmdAddSubjects, &QPushButton::clicked, this, command([this] { CmdAddSubjectsClick(); }));
  connect(CmdClear, &QPushButton::clicked, this, command([this] { CmdClearClick(); }));
  connect(CmdClearAll, &QPushButton::clicked, this, command([this] { CmdClearAllClick(); }));
  connect(CmdOK, &QPushButton::clicked, this, [this] { close(); });
  connect(CmdCategories, &QToolButton::clicked, this, command([] { ViewCategories(); }));
  connect(CmdOrganismes, &QToolButton::clicked, this, command([] { ViewOrganizations(); }));
  connect(CmdBoxes, &QToolButton::clicked, this, command([] { ViewBoxes(); }));

  // Comes last because setFolder writes to the label, the tree and both lists, which must all
  // exist by then.
  resetToHomeFolder();
}

TFormCatalogFolder::~TFormCatalogFolder() {
  if (::FormCatalogFolder == this) ::FormCatalogFolder = nullptr;
}

void TFormCatalogFolder::buildTree() {
  folderModel_ = new QFileSystemModel(this);
  // Hidden folders are offered; a link is never entered, as in every walk of
  // the program.
  folderModel_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
  folderModel_->setReadOnly(true);
  // Starts the model at the file-system root; showDrive later gives it the chosen drive's path.
  folderModel_->setRootPath(QStringLiteral("/"));
  driveBranch_ = new DriveBranch(this);
  driveBranch_->setSourceModel(folderModel_);
  driveBranch_->setSortCaseSensitivity(Qt::CaseInsensitive);
  // Keeps rows sorted case-insensitively on the name column, including rows the model loads later.
  driveBranch_->sort(0);
  JvDirectoryListBox1 = new QTreeView(this);
  JvDirectoryListBox1->setObjectName(QStringLiteral("JvDirectoryListBox1"));
  JvDirectoryListBox1->setModel(driveBranch_);
  JvDirectoryListBox1->setHeaderHidden(true);
  // Only the name column stays; size, type and date are hidden.
  for (int c = 1; c < folderModel_->columnCount(); ++c) JvDirectoryListBox1->hideColumn(c);
  JvDirectoryListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
  PopupMenuFolders = new QMenu(this);
  PopupMenuFolders->setObjectName(QStringLiteral("PopupMenuFolders"));
  QAction* here = PopupMenuFolders->addAction(QStringLiteral("Add subjects in this folder"));
  here->setObjectName(QStringLiteral("CmdAddSubjectsInFolder"));
  connect(here, &QAction::triggered, this, qvo::command([this] { CmdAddSubjectsClick(); }));
  connect(JvDirectoryListBox1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { folderTreeMenu(at); });
  // Ignored while the program moves the row itself. An invalid index gives an empty path, and
  // that, like the folder already chosen, changes nothing.
  connect(JvDirectoryListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
          qvo::command([this] {
            if (settingFolder_) return;
            const QString chosen = treeFolder(JvDirectoryListBox1->currentIndex());
            if (!chosen.isEmpty() && chosen != folder_) setFolder(chosen);
          }));
}

// The view's index belongs to the proxy, so it is mapped to the source model before its path is
// asked for. An invalid index gives an empty string.
QString TFormCatalogFolder::treeFolder(const QModelIndex& index) const {
  if (!index.isValid()) return {};
  return folderModel_->filePath(driveBranch_->mapToSource(index));
}

// A right click on a row first makes it current, which chooses that folder through currentChanged,
// so the menu's "Add subjects" acts on it. A click on empty space keeps the current folder.
void TFormCatalogFolder::folderTreeMenu(const QPoint& at) {
  const QModelIndex index = JvDirectoryListBox1->indexAt(at);
  if (index.isValid()) JvDirectoryListBox1->setCurrentIndex(index);
  PopupMenuFolders->popup(JvDirectoryListBox1->viewport()->mapToGlobal(at));
}

// The shown drive is added when the mount list lacks it, "/" for example, so findText can select
// it. With no drive yet, findText returns -1 and no item is selected.
void TFormCatalogFolder::fillDrives() {
  const QString shown = drive_;
  QStringList drives = qvo::userDrives(qvo::mountTable());
  if (!shown.isEmpty() && !drives.contains(shown)) drives << shown;
  JvDriveCombo1->clear();
  JvDriveCombo1->addItems(drives);
  JvDriveCombo1->setCurrentIndex(JvDriveCombo1->findText(shown));
}

void TFormCatalogFolder::showDrive(const QString& drive) {
  // The tree's current folder may leave the shown branch meanwhile: that is
  // no choice of the user's.
  const bool wasSetting = settingFolder_;
  settingFolder_ = true;
  const auto restore = qScopeGuard([&] { settingFolder_ = wasSetting; });
  drive_ = drive;
  fillDrives();
  static_cast<DriveBranch*>(driveBranch_)->setDrive(drive_);
  folderModel_->setRootPath(drive_);
  // The tree is rooted at the drive's parent, so the drive itself is its one top row. For
  // "/media/usb" the root is "/media". For "/" the invalid index shows the whole model.
  const QString above = drive_ == u"/" ? QString() : QFileInfo(drive_).path();
  JvDirectoryListBox1->setRootIndex(above.isEmpty() ? QModelIndex()
                                                    : driveBranch_->mapFromSource(folderModel_->index(above)));
}

void TFormCatalogFolder::setDrive(const QString& drive) {
  // cleanPath drops a trailing slash ("/media/usb/" becomes "/media/usb"), so the path matches the
  // filter's prefix tests and the drive list. The drive's own top folder is then chosen.
  showDrive(drive.isEmpty() ? QStringLiteral("/") : QDir::cleanPath(drive));
  setFolder(drive_);
}

void TFormCatalogFolder::resetToHomeFolder() {
  // absoluteFilePath is what reaches setFolder. When the home folder is not a readable directory,
  // the drive part of the program folder is shown instead.
  const QFileInfo home(QDir::homePath());
  if (home.isDir() && home.isReadable())
    setFolder(home.absoluteFilePath());
  else
    setDrive(qvo::drivePart(qvo::programFolder(), qvo::mountTable()));  // no home to show: the program's drive
}

void TFormCatalogFolder::setFolder(const QString& path) {
  const QString chosen = QDir::cleanPath(path);
  QString drive = qvo::drivePart(chosen, qvo::mountTable());
  // "/" stands for any path that drivePart gives no drive for.
  if (drive.isEmpty()) drive = QStringLiteral("/");
  // A folder reached through a link lies on the drive the link leads to; the
  // tree keeps showing the drive it is written under.
  const bool writtenUnder = drive == u"/" || chosen == drive || chosen.startsWith(drive + u'/');
  if (writtenUnder && drive != drive_) showDrive(drive);
  folder_ = chosen;
  LabelFolder->setText(folder_);
  showFolderInTree();
  FillEntryLists();
}

// Raising the flag keeps setCurrentIndex from coming back into setFolder. When the folder has no
// row in the filtered tree, for example on another drive, the tree's selection stays where it was.
void TFormCatalogFolder::showFolderInTree() {
  settingFolder_ = true;
  const QModelIndex index = driveBranch_->mapFromSource(folderModel_->index(folder_));
  if (index.isValid()) {
    JvDirectoryListBox1->setCurrentIndex(index);
    JvDirectoryListBox1->scrollTo(index);
  }
  settingFolder_ = false;
}

void TFormCatalogFolder::FillEntryLists() {
  ListeDossiers->clear();
  ListeFichiers->clear();
  std::vector<qvo::FolderEntry> entries;
  // An empty folder counts as read. A failed listing clears folderRead_, which input() passes on
  // to the checks.
  folderRead_ = folder_.isEmpty() || qvo::listFolder(QFile::encodeName(folder_), entries, qvo::FollowRoot::Yes);
  // Sub-folders (hidden ones too) in one list, every other entry, links
  // included, in the other; special files are never offered. Both lists in
  // the catalogue's order, as a person reads them, and nothing ticked until
  // the user says which entries become subjects. Each item keeps the name's
  // bytes, so a name that is not valid UTF-8 is known as such.
  struct Name {
    QString text;
    QByteArray bytes;
    bool isFolder;
  };
  std::vector<Name> names;
  names.reserve(entries.size());
  for (const qvo::FolderEntry& e : entries)
    names.push_back({QFile::decodeName(e.name), e.name, e.kind == qvo::EntryKind::Folder});
  // stable_sort keeps the listing's own order among names that the catalogue order treats as
  // equal.
  std::stable_sort(names.begin(), names.end(),
                   [](const Name& a, const Name& b) { return qvo::compareCatalogueText(a.text, b.text) < 0; });
  for (const Name& name : names) {
    auto* item = new QListWidgetItem(name.text);
    item->setData(Qt::UserRole, name.bytes);
    const bool isFolder = name.isFolder;
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    (isFolder ? ListeDossiers : ListeFichiers)->addItem(item);
  }
  // setChecked does not emit clicked, so the lists' ticks are not touched here.
  CheckBoxSelectFolders->setChecked(false);
  CheckBoxSelectFiles->setChecked(false);
}

void TFormCatalogFolder::selectAll(QListWidget* list, bool checked) {
  for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

qvo::CatalogInput TFormCatalogFolder::input() const {
  qvo::CatalogInput in;
  in.category = ComboCategorie->currentText();
  in.author = ComboOrganisme->currentText();
  in.addressee = ComboOrganismeTo->currentText();
  in.folder = folder_;
  in.folderRead = folderRead_;
  // After Clear all this index, like the method's, is -1.
  in.privacy = ComboSecurite->currentIndex();
  in.year = EditYear->text();
  in.method = ComboBoxMethod->currentIndex();
  in.boxCode = EditBoxCode->currentText();
  in.folio = EditFolio->text();
  in.startDvd = EditDvdNum->text();
  in.endDvd = EditEndDvdNum->text();
  in.folderNames = tickedNames(ListeDossiers);
  in.fileNames = tickedNames(ListeFichiers);
  // The name as the list shows it must lead back to the same entry.
  for (const QListWidget* list : {ListeDossiers, ListeFichiers})
    for (int i = 0; i < list->count() && in.undecodableName.isEmpty(); ++i) {
      const QListWidgetItem* item = list->item(i);
      if (item->checkState() == Qt::Checked &&
          QFile::encodeName(item->text()) != item->data(Qt::UserRole).toByteArray())
        in.undecodableName = item->text();
    }
  qvo::Connection& db = data_.ADOConnection1;
  // When the connection is closed, the listed flags keep the values CatalogInput starts with. An
  // empty value always counts as listed.
  if (db.isOpen()) {
    using qvo::CatalogList;
    in.categoryListed = in.category.isEmpty() || qvo::IsListed(db, CatalogList::Categories, in.category);
    in.authorListed = in.author.isEmpty() || qvo::IsListed(db, CatalogList::Organizations, in.author);
    in.addresseeListed = in.addressee.isEmpty() || qvo::IsListed(db, CatalogList::Organizations, in.addressee);
    in.boxCodeListed = in.boxCode.isEmpty() || qvo::IsListed(db, CatalogList::Boxes, in.boxCode);
  }
  return in;
}

void TFormCatalogFolder::CmdAddSubjectsClick() {
  // The order matters: the checks come first, then the writability test only when files are
  // copied, then the one-process test. Only after all three are the search keys cleared and the
  // cataloguer built.
  const qvo::CatalogInput in = input();
  const QString refusal = qvo::CheckCatalogInput(in, QvoConfig ? QvoConfig->commonBasePath : QString());
  if (!refusal.isEmpty()) {
    qvo::ShowMessage(refusal);
    return;
  }
  const bool copy = in.method == qvo::kMethodCopyFiles;
  if (copy && !CheckCommonBaseWritable()) return;
  if (!qvo::NoProcessRunning()) return;

  // The new subjects are found by a new search: the old one is cleared.
  if (::FormMain) ClearAllSearchKeys();
  auto* cataloguer = new TCataloguer;
  cataloguer->FolderNames = in.folderNames;
  cataloguer->FileNames = in.fileNames;
  cataloguer->RootFolder = in.folder;
  cataloguer->AdditionalKeywords = memoLines(MemoAppendKeywords->toPlainText());
  // Turns the combo's index 0 to 2 into the stored privacy 1 to 3.
  cataloguer->Security = in.privacy + 1;
  cataloguer->FollowUp = CheckBoxSuivi->isChecked();
  cataloguer->Category = in.category;
  cataloguer->Organization = in.author;
  cataloguer->OrganizationTo = in.addressee;
  // Gives 0 when the year is empty or not a number.
  cataloguer->Year = in.year.toInt();
  cataloguer->BoxCode = textOrNull(in.boxCode);
  cataloguer->Folio = textOrNull(in.folio);
  cataloguer->StartDvd = textOrNull(in.startDvd);
  cataloguer->EndDvd = textOrNull(in.endDvd);
  cataloguer->AppendFileNames = CheckBoxAppendContent->isChecked();
  cataloguer->CopyFiles = copy;
  cataloguer->CommonBasePath = QvoConfig ? QvoConfig->commonBasePath : QString();
  qvo::StartCataloguer(cataloguer);
}

// Empties only the location group and leaves the focus on the box code.
void TFormCatalogFolder::CmdClearClick() {
  EditBoxCode->setCurrentIndex(-1);
  EditBoxCode->clearEditText();
  EditFolio->clear();
  EditDvdNum->clear();
  EditEndDvdNum->clear();
  EditBoxCode->setFocus();
}

// Leaves the folder and its ticked entries as they are. Privacy and method end with no item
// chosen.
void TFormCatalogFolder::CmdClearAllClick() {
  for (QComboBox* combo : {ComboCategorie, ComboOrganisme, ComboOrganismeTo, EditBoxCode}) {
    combo->setCurrentIndex(-1);
    combo->clearEditText();
  }
  EditYear->clear();
  ComboSecurite->setCurrentIndex(-1);
  CheckBoxSuivi->setChecked(false);
  ComboBoxMethod->setCurrentIndex(-1);
  MemoAppendKeywords->clear();
  CheckBoxAppendContent->setChecked(false);
  EditFolio->clear();
  EditDvdNum->clear();
  EditEndDvdNum->clear();
  ComboCategorie->setFocus();
}

// A spontaneous show, one raised by the window system, skips fitting, rebinding and clearing; only
// the program's show() does them.
void TFormCatalogFolder::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) qvo::fitToScreen(*this);
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  // The lists may have changed since the window was last shown.
  bindList(ComboCategorie, data_.ds_liste_categories, QStringLiteral("categorie"));
  bindList(ComboOrganisme, data_.ds_liste_organismes, QStringLiteral("organisme"));
  bindList(ComboOrganismeTo, data_.ds_liste_organismes_to, QStringLiteral("organisme"));
  bindList(EditBoxCode, data_.ds_conteneurs, QStringLiteral("code_conteneur"));
  // Every show from the program starts with empty fields and a fresh reading of the chosen folder.
  qvo::guarded([this] {
    CmdClearAllClick();
    FillEntryLists();
  });
}

// Closing resets the window to the home folder, so the next show starts there.
void TFormCatalogFolder::done(int result) {
  QDialog::done(result);
  qvo::guarded([this] { resetToHomeFolder(); });
}
