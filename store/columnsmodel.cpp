/*
 * Shows chosen fields of a StatementModel as a grid, with the grid's own titles and alignments.
 * Grid columns are matched to source columns by field name, once at construction and again inside
 * each source reset, so views never read a stale match. A field the source lacks reads as empty
 * text.
 */
#include "store/columnsmodel.h"

#include "store/statementmodel.h"

namespace qvo {

ColumnsModel::ColumnsModel(StatementModel* source, QList<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), source_(source), columns_(std::move(columns)) {
  // The source's reset is passed through so the match can be redone before views read again.
  connect(source_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
  connect(source_, &QAbstractItemModel::modelReset, this, [this] {
    resolveFields();
    endResetModel();
  });
  resolveFields();
}

void ColumnsModel::resolveFields() {
  sourceColumns_.clear();
  for (const GridColumn& c : columns_) sourceColumns_ << source_->fieldColumn(c.field);
}

int ColumnsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : source_->rowCount(); }

int ColumnsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant ColumnsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  const GridColumn& column = columns_[index.column()];
  const int field = sourceColumns_[index.column()];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
      if (field < 0) return QString();
      const QString text = source_->data(source_->index(index.row(), field)).toString();
      // Any nonzero number, such as 1 or -1, shows the check mark. A 0, an empty text or a text
      // that is not a number shows nothing.
      if (column.yesNo) return text.toLongLong() != 0 ? QStringLiteral("\u2714") : QString();
      return text;
    }
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(column.alignment | Qt::AlignVCenter);
    default:
      return {};
  }
}

QVariant ColumnsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  if (role == Qt::DisplayRole) return columns_[section].title;
  return {};
}

}  // namespace qvo
