// A read-only table model over a statement's rows, so that Qt views can show a
// static result. The model follows the statement: it resets when the statement
// opens or closes.
#pragma once

#include <QAbstractTableModel>

namespace qvo {

class Statement;

class StatementModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit StatementModel(Statement* statement, QObject* parent = nullptr);

  Statement* statement() const { return statement_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  // The column holding a field, by name; -1 when there is none.
  int fieldColumn(const QString& name) const;

 private:
  Statement* statement_;
};

}  // namespace qvo
