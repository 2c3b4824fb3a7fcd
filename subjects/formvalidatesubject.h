// The validation window of the subject editor: the subjects that already
// have the typed main keywords and year, before the user commits.
#pragma once

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;
class TDataGrid;
class TDataModule1;
class TFormNouveau;

class TFormValidateSubject : public QDialog {
  Q_OBJECT
 public:
  TFormValidateSubject(TDataModule1& data, QWidget* parent = nullptr);

  // On showing: the editor's keywords and year copied into the two lines,
  // the check run, the focus in the subject line when it can be changed,
  // else in the year line.
  void prepare(TFormNouveau* editor);
  // "Check existing subjects".
  void CheckExisting();
  // "Validate subject".
  void ValidateSubject();
  // A found subject's folder opened in the file manager.
  void OpenFoundSubject(int row);

  // The base lights refreshed after a folder was opened.
  std::function<void()> showBaseLights;

  QLineEdit* EditSubject;
  QLineEdit* EditYear;
  TDataGrid* GridSimilar;
  QPushButton* ButtonCheck;
  QPushButton* ButtonValidate;
  QPushButton* ButtonCancel;

 private:
  // The check: false when a line was empty (said, the grid emptied); else
  // found tells whether another subject has these keywords and year.
  bool check(bool* found);

  TDataModule1& data_;
  TFormNouveau* editor_ = nullptr;
};
