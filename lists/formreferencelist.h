// The family of reference-list windows: a read-only grid over the table's
// list statement, one or two input boxes (and a level list for the tables
// with a level), and "Add", "Update", "Delete" and "Close". Moving in the
// grid fills the inputs (through the data module's after-scroll handlers).
// Each member of the family (referencewindows.h) gives its table, captions,
// inputs and failure text.
#pragma once

#include "shell/datagrid.h"
#include "store/datamodule.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qvo {
class ReferenceList;
}

class TFormReferenceList : public QDialog, public ReferenceListView {
  Q_OBJECT
 public:
  enum class LetterCase { AsTyped, Upper, Lower };
  struct Input {
    const char* objectName;
    const char* label;
    LetterCase letterCase = LetterCase::AsTyped;
    int maxLength = 0;  // 0: no limit
  };
  struct Setup {
    ReferenceTable table;
    const char* objectName;
    const char* caption;
    QList<GridColumnShare> columns;
    Input name;
    Input meaning;  // objectName nullptr: none
    const char* deleteFailure;
    const char* note = nullptr;  // a line of text above the grid
  };

  TFormReferenceList(TDataModule1& data, const Setup& setup, QWidget* parent = nullptr);
  ~TFormReferenceList() override;

  // The level items: "1 : Private", "2 : Fam", "3 : Free".
  static const QStringList& levelItems();

  // ReferenceListView: the list's current row copied into the inputs.
  void showListRow(const ReferenceRow& row) override;

  void CmdAddClick();
  void CmdUpdateClick();
  void CmdDeleteClick();

  // Set by the program: the menus and lists a change of this table refreshes.
  std::function<void()> refreshAfterChange;

  TDataGrid* DBGridList;
  QLineEdit* nameBox;
  QLineEdit* meaningBox = nullptr;
  QComboBox* ComboBoxSL = nullptr;
  QPushButton* ButtonAdd;
  QPushButton* ButtonUpdate;
  QPushButton* ButtonDelete;
  QPushButton* ButtonClose;

 protected:
  // The window opens no larger than the screen it opens on.
  void showEvent(QShowEvent* event) override;
  qvo::ReferenceList& list() { return *list_; }
  TDataModule1& data() { return data_; }

 private:
  ReferenceRow values() const;
  // False, with a message naming the box to fill (and the focus on it), for
  // an input the list cannot take.
  bool checkInputs(const ReferenceRow& v);
  void fail(const char* text);
  void refresh();

  TDataModule1& data_;
  std::unique_ptr<qvo::ReferenceList> list_;
  QString nameLabel_;
  QString meaningLabel_;
  const char* deleteFailure_;
};

// Keeps the letters of a box in one case as they are typed or set.
void forceLetterCase(QLineEdit* box, TFormReferenceList::LetterCase letterCase);
