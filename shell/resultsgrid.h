// The results grid JvDBGrid1 over the subject query, with the current
// subject's category, author and addressee below it. A click on a column
// title sorts the fetched rows; each search forgets the sorted column.
#pragma once

#include "search/columnsort.h"
#include "shell/datagrid.h"

#include <QWidget>

class QLabel;
class TDataModule1;

class TResultsGrid : public TDataGrid {
  Q_OBJECT
 public:
  TResultsGrid(TDataModule1& data, QWidget* parent = nullptr);
  // The grid's sorted column, as the last clicks left it.
  const ColumnSort& sort() const { return sort_; }
  // A new search: no column is sorted any more.
  void forgetSort();
  // A click on the title of a column.
  void sortByColumn(int column);

 private:
  TDataModule1& data_;
  ColumnSort sort_;
};

class TResultsPanel : public QWidget {
  Q_OBJECT
 public:
  TResultsPanel(TDataModule1& data, QWidget* parent = nullptr);
  // The current subject's category, author and addressee; empty without one.
  void showSubjectLabels(const QString& category, const QString& author, const QString& addressee);

  TResultsGrid* JvDBGrid1;
  QLabel* LabelCategorie;
  QLabel* LabelOrganisme;
  QLabel* LabelOrganismeTo;
};
