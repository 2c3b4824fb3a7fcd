// The end-user license agreement, shown at first use.
#pragma once

#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

class TFormEULA : public QDialog {
  Q_OBJECT
 public:
  explicit TFormEULA(QWidget* parent = nullptr);

  QPlainTextEdit* MemoEULA;
  QCheckBox* CheckBoxAccept;
  QPushButton* ButtonAgree;
  QPushButton* ButtonCancel;
};
