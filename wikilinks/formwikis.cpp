/*
 * Shows the wiki manager window and its table model. WikisListModel reads its cells straight from
 * the Wikis statement and resets itself whenever that statement opens or closes. TFormWikis builds
 * the list and the tool buttons, and sends each button to its command through qvo::command.
 * Binding to the data waits for BindData, which showEvent and SelectCurrentWiki call, because the
 * data module may not exist yet when the window is built. The list's selection and the statement's
 * current row follow each other both ways, and following_ stops each side's change from echoing
 * back.
 */
#include "wikilinks/formwikis.h"

#include "platform/uncaught.h"
#include "store/datamodule.h"
#include "store/statement.h"
#include "wikilinks/wikimanager.h"

#include <QApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

TFormWikis* FormWikis = nullptr;

// rowCount reads RecordCount live, so the view must be reset whenever the statement replaces its
// rows; opening and closing are the only changes it is told about.
WikisListModel::WikisListModel(qvo::Statement* wikis, QList<QIcon> images, QObject* parent)
    : QAbstractTableModel(parent), wikis_(wikis), images_(std::move(images)) {
  const auto reset = [this] {
    beginResetModel();
    endResetModel();
  };
  connect(wikis_, &qvo::Statement::opened, this, reset);
  connect(wikis_, &qvo::Statement::closed, this, reset);
}

int WikisListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : wikis_->RecordCount(); }

int WikisListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant WikisListModel::data(const QModelIndex& index, int role) const {
  // A row at or past RecordCount yields nothing, which covers a view that asks before the reset
  // has reached it.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const qvo::ResultSet& rows = wikis_->rows();
  if (index.column() == 0) {
    if (role == Qt::DisplayRole) return rows.text(index.row(), rows.columnIndex(u"wiki_name"));
    if (role == Qt::DecorationRole) {
      const int col = rows.columnIndex(u"image_id");
      // A missing image_id column or a null value falls back to image 0. An id outside the list,
      // such as 3 against the one icon built in BindData, shows no icon.
      const qint64 image = col < 0 || rows.isNull(index.row(), col) ? 0 : rows.integer(index.row(), col);
      return image >= 0 && image < images_.size() ? QVariant(images_[qsizetype(image)]) : QVariant();
    }
  } else if (index.column() == 1 && role == Qt::DisplayRole) {
    // Only the first ten characters are parsed, as an ISO date of the form YYYY-MM-DD, so a stored
    // time after the date is ignored. Text that does not parse is shown as stored.
    const QString text = rows.text(index.row(), rows.columnIndex(u"created_on"));
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    return date.isValid() ? QLocale::system().toString(date, QLocale::ShortFormat) : text;
  }
  return {};
}

QVariant WikisListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return section == 0 ? QStringLiteral("Wiki") : QStringLiteral("Created on");
}

namespace {

// The icon comes from the parent's style, and the hint serves both as tooltip and as accessible
// name.
QToolButton* toolButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon, const QString& hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setIcon(parent->style()->standardIcon(icon));
  b->setIconSize(QSize(24, 24));
  b->setToolTip(hint);
  b->setAccessibleName(hint);
  b->setAutoRaise(true);
  return b;
}

}  // namespace

TFormWikis::TFormWikis(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormWikis"));
  setWindowTitle(QStringLiteral("Wikis manager"));

  ListViewWikis = new QTableView(this);
  ListViewWikis->setObjectName(QStringLiteral("ListViewWikis"));
  ListViewWikis->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListViewWikis->setSelectionMode(QAbstractItemView::SingleSelection);
  ListViewWikis->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListViewWikis->verticalHeader()->hide();
  ListViewWikis->horizontalHeader()->setStretchLastSection(true);
  ListViewWikis->setShowGrid(false);
  // The selection stays visible when the list loses the focus.
  QPalette palette = ListViewWikis->palette();
  palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText, palette.color(QPalette::Active, QPalette::HighlightedText));
  ListViewWikis->setPalette(palette);

  BtnCreateWiki = toolButton(this, "BtnCreateWiki", QStyle::SP_FileDialogNewFolder, QStringLiteral("Create new Wiki"));
  BtnRenameWiki = toolButton(this, "BtnRenameWiki", QStyle::SP_FileDialogContentsView, QStringLiteral("Rename selected Wiki"));
  BtnDeleteWiki = toolButton(this, "BtnDeleteWiki", QStyle::SP_TrashIcon, QStringLiteral("Delete selected Wiki"));
  BtnOpenWiki = toolButton(this, "BtnOpenWiki", QStyle::SP_DialogOpenButton, QStringLiteral("Open selected Wiki"));
  BtnAttachWiki = toolButton(this, "BtnAttachWiki", QStyle::SP_DialogApplyButton, QStringLiteral("Attach Wiki to selected subject"));
  BtnClose = new QPushButton(QStringLiteral("Close"), this);
  BtnClose->setObjectName(QStringLiteral("BtnClose"));

  auto* buttons = new QHBoxLayout;
  for (QToolButton* b : {BtnCreateWiki, BtnRenameWiki, BtnDeleteWiki, BtnOpenWiki, BtnAttachWiki}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(BtnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ListViewWikis);
  layout->addLayout(buttons);
  resize(480, 360);

  // A double-click runs the same command as the Open button.
  connect(BtnCreateWiki, &QToolButton::clicked, this, qvo::command(&qvo::CreateNewWiki));
  connect(BtnRenameWiki, &QToolButton::clicked, this, qvo::command(&qvo::RenameSelectedWiki));
  connect(BtnDeleteWiki, &QToolButton::clicked, this, qvo::command(&qvo::DeleteSelectedWiki));
  connect(BtnOpenWiki, &QToolButton::clicked, this, qvo::command(&qvo::OpenSelectedWiki));
  // Attach goes through a member so that the dialog can close with accept once the attach
  // succeeded.
  connect(BtnAttachWiki, &QToolButton::clicked, this, qvo::command([this] { BtnAttachWikiClick(); }));
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
  connect(ListViewWikis, &QTableView::doubleClicked, this, qvo::command(&qvo::OpenSelectedWiki));
}

TFormWikis::~TFormWikis() {
  // The global is cleared only when it points at this window, so destroying any other instance
  // leaves it alone.
  if (FormWikis == this) FormWikis = nullptr;
}

void TFormWikis::BindData() {
  // The window is made before the data module; it binds to the list's
  // statement when first needed.
  if (model_ != nullptr || DataModule1 == nullptr) return;
  // The window's own image list: image 0 is the wiki.
  const QList<QIcon> images{style()->standardIcon(QStyle::SP_FileDialogDetailedView)};
  // A non-null model_ marks the window as bound, and the model belongs to the window.
  model_ = new WikisListModel(DataModule1->Wikis, images, this);
  ListViewWikis->setModel(model_);
  ListViewWikis->setColumnWidth(0, 260);
  // selectionModel exists only after setModel, so this connection has to follow it.
  connect(ListViewWikis->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { ListViewWikisCurrentChanged(current); });
  // The statement's current row is the list's selection, whoever moved it.
  connect(DataModule1->Wikis, &qvo::Statement::scrolled, this, [this] { SelectCurrentWiki(); });
  connect(DataModule1->Wikis, &qvo::Statement::opened, this, [this] { SelectCurrentWiki(); });
}

void TFormWikis::showEvent(QShowEvent* event) {
  BindData();
  SelectCurrentWiki();
  QDialog::showEvent(event);
}

void TFormWikis::SelectCurrentWiki() {
  BindData();
  if (model_ == nullptr) return;
  qvo::Statement& wikis = *DataModule1->Wikis;
  // While following_ is set, the change started in the list itself, and selecting again would
  // loop. An empty statement has no row to show.
  if (following_ || wikis.IsEmpty()) return;
  following_ = true;
  // RecNo counts from 1 and model rows from 0, so RecNo 3 becomes row 2.
  const QModelIndex index = model_->index(wikis.RecNo() - 1, 0);
  ListViewWikis->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  ListViewWikis->scrollTo(index);
  following_ = false;
}

void TFormWikis::ListViewWikisCurrentChanged(const QModelIndex& current) {
  if (following_ || !current.isValid()) return;
  following_ = true;
  // Row 2 becomes SetRecNo(3). The scrolled signal this raises reaches SelectCurrentWiki while
  // following_ is still set, so it returns at once.
  qvo::guarded([&] { DataModule1->Wikis->SetRecNo(current.row() + 1); });
  following_ = false;
}

void TFormWikis::BtnAttachWikiClick() {
  // A false result, for no results or no wikis, keeps the window open.
  if (qvo::AttachSelectedWiki()) accept();
}
