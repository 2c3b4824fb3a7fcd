// A read-only grid over a statement: whole-row selection that stays visible
// without focus, rows tinted alternately, each column as wide as the grid's
// width divided by its share, re-applied whenever the grid is resized. The
// grid's current row and the statement's current row follow each other.
#pragma once

#include "store/columnsmodel.h"

#include <QTableView>

namespace qvo {
class Statement;
class StatementModel;
}

struct GridColumnShare {
  qvo::GridColumn column;
  double divisor;  // width = grid width / divisor
};

class TDataGrid : public QTableView {
  Q_OBJECT
 public:
  TDataGrid(const QString& name, qvo::StatementModel* source, const QList<GridColumnShare>& columns,
            const QColor& alternateRows, QWidget* parent = nullptr);

  qvo::ColumnsModel* columnsModel() const { return model_; }
  // Sets each column's width from the grid's width and its share.
  void applyColumnWidths();
  // The background of the rows that are not tinted.
  void setBackground(const QColor& colour);
  QColor background() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void followStatement(int recNo);

  qvo::Statement* statement_;
  qvo::ColumnsModel* model_;
  QList<double> divisors_;
};
