// The subjects statistics window: one row per volume with its subjects
// counted by level, in all and under follow-up. The level columns are told
// apart by colour.
#pragma once

#include "store/statementmodel.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QDialog>
#include <QList>
#include <QPointer>

class QPushButton;
class QTableView;

// The grid's columns over the statistics statement's fields.
class RecordsStatisticsModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  struct Column {
    QString title;
    QString field;
    QColor colour;  // invalid: the grid's own
  };
  static const QList<Column>& columns();

  explicit RecordsStatisticsModel(QObject* parent = nullptr);
  void setSource(qvo::StatementModel* source);
  qvo::StatementModel* source() const { return source_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  QPointer<qvo::StatementModel> source_;
  QList<QMetaObject::Connection> links_;
};

class TFormRecordsStatistics : public QDialog {
  Q_OBJECT
 public:
  explicit TFormRecordsStatistics(qvo::StatementModel* source, QWidget* parent = nullptr);
  ~TFormRecordsStatistics() override;

  // The data source the grid shows (ds_record_statistics of the data module).
  void setSource(qvo::StatementModel* source) { model_->setSource(source); }
  RecordsStatisticsModel* model() const { return model_; }

  QTableView* DBGridStatistics;
  QPushButton* ButtonClose;

 private:
  RecordsStatisticsModel* model_;
};

// The program's statistics window while it exists.
extern TFormRecordsStatistics* FormRecordsStatistics;
