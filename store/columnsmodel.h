// A grid's columns over a statement's data source: some of its fields, in
// the grid's order, with the grid's titles and alignments. Every cell's hint
// is its full text; yes/no fields read as a check mark.
#pragma once

#include <QAbstractTableModel>
#include <QList>

namespace qvo {

class StatementModel;

struct GridColumn {
  QString title;
  QString field;
  Qt::Alignment alignment = Qt::AlignLeft;
  bool yesNo = false;  // Jet yes/no: shown as a check mark when true
};

class ColumnsModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  ColumnsModel(StatementModel* source, QList<GridColumn> columns, QObject* parent = nullptr);

  const QList<GridColumn>& columns() const { return columns_; }
  StatementModel* source() const { return source_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  void resolveFields();

  StatementModel* source_;
  QList<GridColumn> columns_;
  QList<int> sourceColumns_;  // the source column of each grid column; -1 when absent
};

}  // namespace qvo
