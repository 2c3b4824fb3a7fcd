// The wiki manager window: the list of wikis and the commands on them. The
// list follows the statement Wikis: its selected row is the statement's
// current row, which the commands read.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QIcon>
#include <QList>

class QPushButton;
class QTableView;
class QToolButton;

namespace qvo {
class Statement;
}

// The list's two columns, "Wiki" and "Created on", each row with the icon its
// image_id names in the window's own image list.
class WikisListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  WikisListModel(qvo::Statement* wikis, QList<QIcon> images, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  qvo::Statement* wikis_;
  QList<QIcon> images_;
};

class TFormWikis : public QDialog {
  Q_OBJECT
 public:
  explicit TFormWikis(QWidget* parent = nullptr);
  ~TFormWikis() override;

  // Binds the list to the statement Wikis (once the data module exists).
  void BindData();
  // Shows the statement's current row as the selected one.
  void SelectCurrentWiki();

  QTableView* ListViewWikis;
  QToolButton* BtnCreateWiki;
  QToolButton* BtnRenameWiki;
  QToolButton* BtnDeleteWiki;
  QToolButton* BtnOpenWiki;
  QToolButton* BtnAttachWiki;
  QPushButton* BtnClose;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ListViewWikisCurrentChanged(const QModelIndex& current);
  void BtnAttachWikiClick();

  WikisListModel* model_ = nullptr;
  bool following_ = false;
};

// The manager window while the program runs.
extern TFormWikis* FormWikis;
