// The task editor: the subject, the task text (at most 50 characters), its
// importance and place from fixed lists, the objects it requires. "OK"
// checks the inputs (unless the session is ending) and keeps the window open
// on the first that fails. The "..." button opens the places window.
#pragma once

#include "lists/tasks.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TDataModule1;

class TFormNewTask : public QDialog {
  Q_OBJECT
 public:
  explicit TFormNewTask(TDataModule1& data, QWidget* parent = nullptr);

  // Fills the editor for a command: caption, subject, and the task's values
  // (empty for a new one). A place not among the places is left unchosen.
  void prepare(const QString& caption, const QString& subject, const qvo::TaskValues& task);
  // The values as typed and chosen.
  qvo::TaskValues values() const;
  // The places list filled again from the catalogue, the chosen place kept.
  void fillPlaces();

  void CmdOKClick();
  void CmdNewPlaceClick();

  // Set by the program: true while the session is ending (no checks then),
  // and the places window for the "..." button.
  std::function<bool()> shutdownPending;
  std::function<void()> showPlaces;
  // Set by the command while the window is shown: stores the task once the
  // inputs passed their checks; false (the save failed and was told) keeps
  // the window open with everything as typed.
  std::function<bool()> saveOnOK;

  QLineEdit* EditSujet;
  QLineEdit* EditTask;
  QComboBox* ComboBoxImportance;
  QComboBox* ComboLieu;
  QToolButton* CmdNewPlace;
  QPlainTextEdit* EditObjetsRequis;
  QPushButton* ButtonOK;
  QPushButton* ButtonCancel;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool checkInputs();
  TDataModule1& data_;
};

extern TFormNewTask* FormNewTask;
