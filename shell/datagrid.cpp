/*
 * Shows a statement's rows read-only through a ColumnsModel built from the given column specs, and
 * keeps the grid's current row and the statement's current record in step in both directions. Grid
 * rows count from 0 and record numbers from 1, so row 4 is record 5. Column widths come from each
 * column's divisor and are set again on every resize, with the widest column shrunk when the
 * shares overflow the visible room. The palette gives the tinted alternate rows and a selection
 * that looks the same with or without focus.
 */
#include "shell/datagrid.h"

#include "store/statement.h"
#include "store/statementmodel.h"

#include <QHeaderView>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>

TDataGrid::TDataGrid(const QString& name, qvo::StatementModel* source, const QList<GridColumnShare>& columns,
                     const QColor& alternateRows, QWidget* parent)
    : QTableView(parent), statement_(source->statement()) {
  setObjectName(name);
  QList<qvo::GridColumn> specs;
  for (const GridColumnShare& c : columns) {
    specs << c.column;
    // divisors_ is kept parallel to the specs: divisor c sets the width of column c.
    divisors_ << c.divisor;
  }
  model_ = new qvo::ColumnsModel(source, specs, this);
  setModel(model_);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setAlternatingRowColors(true);
  setWordWrap(false);
  setTabKeyNavigation(false);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  verticalHeader()->hide();
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  QPalette p = palette();
  p.setColor(QPalette::AlternateBase, alternateRows);
  // The selected row shows as clearly when the grid has not the focus.
  p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
  p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
  setPalette(p);

  // The grid follows the statement's current row, and the statement the grid's.
  connect(statement_, &qvo::Statement::scrolled, this, &TDataGrid::followStatement);
  // A reset leaves no current row, so the statement's record is selected again if it has one
  // (RecNo above 0).
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    if (statement_->RecNo() > 0) followStatement(statement_->RecNo());
  });
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
    // Only a row the statement does not already hold is sent to it, so the two links do not echo
    // each other.
    if (current.isValid() && statement_->Active() && current.row() + 1 != statement_->RecNo())
      statement_->SetRecNo(current.row() + 1);
  });
}

void TDataGrid::followStatement(int recNo) {
  // Record numbers of 0 or past the model's last row (a model not yet filled) change nothing.
  if (recNo <= 0 || recNo > model_->rowCount()) return;
  const QModelIndex current = currentIndex();
  // A row that is already current is not set again, which would raise currentRowChanged once more.
  if (current.isValid() && current.row() == recNo - 1) return;
  // The column the user was in is kept; with no current index the first column is used.
  const int column = current.isValid() ? current.column() : 0;
  selectionModel()->setCurrentIndex(model_->index(recNo - 1, column),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TDataGrid::applyColumnWidths() {
  const double width = this->width();
  QList<int> widths;
  int total = 0;
  // A width of 600 with divisors 2, 4 and 4 gives 300, 150 and 150, a total of 600.
  for (double divisor : divisors_) total += widths.emplace_back(qRound(width / divisor));
  // Shares that add up to more than the grid shows beside its scroll bar are
  // paid by the widest column, so that no column (the last one above all)
  // ends out of sight with its title cut.
  const int room = this->width() - 2 * frameWidth() - verticalScrollBar()->sizeHint().width();
  if (total > room && !widths.isEmpty()) {
    int& widest = *std::max_element(widths.begin(), widths.end());
    // The widest column, 300, becomes max(150, 282) = 282; it never loses more than half its
    // width, so a large excess can still overflow.
    widest = qMax(widest / 2, widest - (total - room));
  }
  for (int c = 0; c < widths.size(); ++c) setColumnWidth(c, widths[c]);
}

void TDataGrid::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  applyColumnWidths();
}

void TDataGrid::setBackground(const QColor& colour) {
  QPalette p = palette();
  p.setColor(QPalette::Base, colour);
  setPalette(p);
}

QColor TDataGrid::background() const { return palette().color(QPalette::Base); }
