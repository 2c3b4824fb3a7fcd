/*
 * Shows the statistics statement as a read-only grid. RecordsStatisticsModel maps a fixed list of
 * columns onto fields of a qvo::StatementModel by field name, and forwards the source's reset
 * signals so the grid follows the statement opening or closing. TFormRecordsStatistics builds the
 * table view over that model, adds a close button, and holds the global pointer while it lives.
 */
#include "lists/formrecordsstatistics.h"

#include "platform/closablewindow.h"
#include "store/statementmodel.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

// Set by the first window built and cleared only by that same window's destructor; a second window
// leaves it alone.
TFormRecordsStatistics* FormRecordsStatistics = nullptr;

// Function-local static, built once on the first call and shared by every model. Each entry pairs
// a header title with the source field it reads. The order here is the column order, and column 0
// is the one data() aligns left.
const QList<RecordsStatisticsModel::Column>& RecordsStatisticsModel::columns() {
  static const QList<Column> c = {
      {QStringLiteral("Volume"), QStringLiteral("volume"), QColor()},
      {QStringLiteral("Prv"), QStringLiteral("Prv"), QColor(0xFF, 0x00, 0x00)},
      {QStringLiteral("Fam"), QStringLiteral("Fam"), QColor(0xFF, 0x80, 0x00)},
      {QStringLiteral("Free"), QStringLiteral("Free"), QColor(0x00, 0x80, 0x00)},
      {QStringLiteral("Total"), QStringLiteral("total_folders"), QColor(0x00, 0x00, 0x8B)},
      {QStringLiteral("Followed"), QStringLiteral("Suivi"), QColor()},
  };
  return c;
}

RecordsStatisticsModel::RecordsStatisticsModel(QObject* parent) : QAbstractTableModel(parent) {}

// The old source's connections are dropped and the new ones made inside one reset, so views see a
// single change. Passing the same source again does nothing; a null source gives an empty grid.
void RecordsStatisticsModel::setSource(qvo::StatementModel* source) {
  if (source == source_) return;
  beginResetModel();
  for (const QMetaObject::Connection& link : links_) disconnect(link);
  links_.clear();
  source_ = source;
  if (source_) {
    // The statement opening or closing replaces every row.
    links_ << connect(source_, &QAbstractItemModel::modelAboutToBeReset, this, &RecordsStatisticsModel::beginResetModel);
    // Both halves are forwarded so the begin/end pairing stays intact. Only resets are forwarded,
    // so the grid announces no other row change.
    links_ << connect(source_, &QAbstractItemModel::modelReset, this, &RecordsStatisticsModel::endResetModel);
  }
  endResetModel();
}

int RecordsStatisticsModel::rowCount(const QModelIndex& parent) const {
  // source_ is a QPointer, so a deleted statement model reads as null here and the grid shows no
  // rows.
  return parent.isValid() || !source_ ? 0 : source_->rowCount();
}

int RecordsStatisticsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(columns().size());
}

QVariant RecordsStatisticsModel::data(const QModelIndex& index, int role) const {
  // The bounds check goes through rowCount(), which is 0 without a source, so source_ is non-null
  // past this line.
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  const Column& column = columns()[index.column()];
  switch (role) {
    case Qt::DisplayRole: {
      // The field is looked up by name on every call. A name the statement lacks gives -1 and an
      // empty cell rather than another column's data.
      const int field = source_->fieldColumn(column.field);
      return field < 0 ? QVariant() : source_->data(source_->index(index.row(), field), Qt::DisplayRole);
    }
    case Qt::ForegroundRole:
      // An invalid colour leaves the text colour to the view's default.
      return column.colour.isValid() ? QVariant(column.colour) : QVariant();
    case Qt::TextAlignmentRole:
      return index.column() == 0 ? QVariant(int(Qt::AlignLeft | Qt::AlignVCenter))
                                 : QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
    default:
      return {};
  }
}

QVariant RecordsStatisticsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Only the horizontal header carries titles; vertical sections get nothing.
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  const Column& column = columns()[section];
  if (role == Qt::DisplayRole) return column.title;
  if (role == Qt::ForegroundRole && column.colour.isValid()) return column.colour;
  return {};
}

// The model is parented to the dialog and dies with it. The source may be null here and be given
// later through setSource.
TFormRecordsStatistics::TFormRecordsStatistics(qvo::StatementModel* source, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormRecordsStatistics"));
  setWindowTitle(QStringLiteral("Subjects statistics"));
  model_ = new RecordsStatisticsModel(this);
  model_->setSource(source);
  DBGridStatistics = new QTableView(this);
  DBGridStatistics->setObjectName(QStringLiteral("DBGridStatistics"));
  DBGridStatistics->setModel(model_);
  DBGridStatistics->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGridStatistics->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGridStatistics->setSelectionMode(QAbstractItemView::SingleSelection);
  DBGridStatistics->verticalHeader()->hide();
  DBGridStatistics->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  ButtonClose = qvo::layOutWithCloseButton(this, DBGridStatistics);
  resize(520, 360);
  if (FormRecordsStatistics == nullptr) FormRecordsStatistics = this;
}

TFormRecordsStatistics::~TFormRecordsStatistics() {
  if (FormRecordsStatistics == this) FormRecordsStatistics = nullptr;
}
