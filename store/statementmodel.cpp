/*
 * Shows a statement's fetched rows as a flat Qt table. Counts come from the statement and cells
 * from its ResultSet. The opened, reordered and closed signals each reset the model, so attached
 * views fetch everything again.
 */
#include "store/statementmodel.h"

#include "store/statement.h"

namespace qvo {

StatementModel::StatementModel(Statement* statement, QObject* parent)
    : QAbstractTableModel(parent), statement_(statement) {
  // Opening, closing and sorting replace every row, so the views start over.
  connect(statement_, &Statement::opened, this, [this] {
    beginResetModel();
    endResetModel();
  });
  connect(statement_, &Statement::reordered, this, [this] {
    beginResetModel();
    endResetModel();
  });
  connect(statement_, &Statement::closed, this, [this] {
    beginResetModel();
    endResetModel();
  });
}

int StatementModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : statement_->RecordCount();
}

int StatementModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : statement_->FieldCount();
}

QVariant StatementModel::data(const QModelIndex& index, int role) const {
  // RecordCount and FieldCount are zero while the statement is closed, so every index then falls
  // through to an empty value.
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  if (role == Qt::DisplayRole) return statement_->rows().text(index.row(), index.column());
  if (role == Qt::EditRole) return statement_->rows().value(index.row(), index.column());
  return {};
}

QVariant StatementModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) return section < columnCount() ? statement_->FieldName(section) : QVariant();
  // Vertical headers number rows from 1, as RecNo does: section 0 shows 1.
  return section + 1;
}

int StatementModel::fieldColumn(const QString& name) const {
  // A closed statement answers -1 without asking its ResultSet.
  return statement_->Active() ? statement_->rows().columnIndex(name) : -1;
}

}  // namespace qvo
