// The folder chooser of export and import: a read-only path filled by the
// "..." button, a label and the caption each command sets. The path chosen
// stays from one use to the next.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TFormSelectFolder : public QDialog {
  Q_OBJECT
 public:
  explicit TFormSelectFolder(QWidget* parent = nullptr);

  // The caption and the label of a command.
  void prepare(const QString& caption, const QString& label);

  QLineEdit* EditRepertoire;
  QLabel* LabelSelectFolder;
  QPushButton* CmdBrowse;
  QPushButton* CmdOK;
  QPushButton* CmdCancel;

 private:
  void CmdBrowseClick();
};

extern TFormSelectFolder* FormSelectFolder;
