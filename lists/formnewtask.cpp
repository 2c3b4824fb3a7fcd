/*
 * A dialog for entering a task of a subject: its text, importance, place and required objects.
 * prepare fills the boxes from a TaskValues and fills the place list from the data module, and
 * values reads them back, turning the importance into its letter and leaving an unchosen
 * importance or place empty. OK checks the inputs, calls the saveOnOK callback when one is set,
 * and accepts only when that call succeeds. The "..." button calls showPlaces and then refills the
 * place list, keeping the chosen place where it still exists.
 */
#include "lists/formnewtask.h"

#include "platform/dialogs.h"
#include "platform/uncaught.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// Points to the first dialog constructed while it is null; the destroyed handler clears it only
// when that same dialog goes away.
TFormNewTask* FormNewTask = nullptr;

TFormNewTask::TFormNewTask(TDataModule1& data, QWidget* parent) : QDialog(parent), data_(data) {
  setObjectName(QStringLiteral("FormNewTask"));
  setWindowTitle(QStringLiteral("Quarvo - New Task for subject"));
  EditSujet = new QLineEdit(this);
  EditSujet->setObjectName(QStringLiteral("EditSujet"));
  EditSujet->setReadOnly(true);
  EditTask = new QLineEdit(this);
  EditTask->setObjectName(QStringLiteral("EditTask"));
  EditTask->setMaxLength(50);
  ComboBoxImportance = new QComboBox(this);
  ComboBoxImportance->setObjectName(QStringLiteral("ComboBoxImportance"));
  ComboBoxImportance->addItems(qvo::importanceItems());
  ComboLieu = new QComboBox(this);
  ComboLieu->setObjectName(QStringLiteral("ComboLieu"));
  CmdNewPlace = new QToolButton(this);
  CmdNewPlace->setObjectName(QStringLiteral("CmdNewPlace"));
  CmdNewPlace->setText(QStringLiteral("..."));
  CmdNewPlace->setToolTip(QStringLiteral("New place"));
  EditObjetsRequis = new QPlainTextEdit(this);
  EditObjetsRequis->setObjectName(QStringLiteral("EditObjetsRequis"));
  EditObjetsRequis->setTabChangesFocus(true);
  ButtonOK = new QPushButton(QStringLiteral("OK"), this);
  ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
  ButtonOK->setDefault(true);
  ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
  ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  connect(ButtonOK, &QPushButton::clicked, this, qvo::command([this] { CmdOKClick(); }));
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(CmdNewPlace, &QToolButton::clicked, this, qvo::command([this] { CmdNewPlaceClick(); }));

  auto* place = new QHBoxLayout;
  place->addWidget(ComboLieu, 1);
  place->addWidget(CmdNewPlace);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Subject :"), EditSujet);
  form->addRow(QStringLiteral("Task :"), EditTask);
  form->addRow(QStringLiteral("Importance :"), ComboBoxImportance);
  form->addRow(QStringLiteral("Place :"), place);
  form->addRow(QStringLiteral("Required objects :"), EditObjetsRequis);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
  resize(480, 320);
  // A second dialog built while the first still exists leaves the pointer on the first.
  if (FormNewTask == nullptr) FormNewTask = this;
  connect(this, &QObject::destroyed, [this] {
    if (FormNewTask == this) FormNewTask = nullptr;
  });
}

void TFormNewTask::prepare(const QString& caption, const QString& subject, const qvo::TaskValues& task) {
  setWindowTitle(caption);
  EditSujet->setText(subject);
  EditTask->setText(task.text);
  ComboBoxImportance->setCurrentIndex(qvo::importanceIndex(task.importance));
  fillPlaces();
  // An exact, case-sensitive match: a place that is no longer in the list gives -1, so no place is
  // chosen and checkInputs refuses it.
  ComboLieu->setCurrentIndex(ComboLieu->findText(task.place, Qt::MatchFixedString | Qt::MatchCaseSensitive));
  EditObjetsRequis->setPlainText(task.requiredObjects);
}

void TFormNewTask::fillPlaces() {
  // Clearing the combo drops its index, so the chosen place is kept by its text. For example, if
  // "Office" is chosen and still listed after the refill, it is chosen again; otherwise the index
  // becomes -1.
  const QString chosen = ComboLieu->currentIndex() >= 0 ? ComboLieu->currentText() : QString();
  ComboLieu->clear();
  ComboLieu->addItems(qvo::placeNames(data_));
  ComboLieu->setCurrentIndex(chosen.isEmpty() ? -1 : ComboLieu->findText(chosen, Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

qvo::TaskValues TFormNewTask::values() const {
  qvo::TaskValues v;
  v.text = EditTask->text();
  // An index of -1 (nothing chosen) gives an empty importance rather than the letter of some item.
  v.importance = ComboBoxImportance->currentIndex() >= 0 ? qvo::importanceLetter(ComboBoxImportance->currentText())
                                                         : QString();
  v.place = ComboLieu->currentIndex() >= 0 ? ComboLieu->currentText() : QString();
  v.requiredObjects = EditObjetsRequis->toPlainText();
  return v;
}

// The checks run in box order (task, importance, place). The first failure shows its message, puts
// the focus on the box to fix, and returns false.
bool TFormNewTask::checkInputs() {
  // Each refusal names the box and how to fill it.
  auto refuse = [](const QString& text, QWidget* field) {
    qvo::ShowMessage(text);
    field->setFocus();
    return false;
  };
  if (EditTask->text().isEmpty())
    return refuse(QStringLiteral("Invalid input for task !\nThe task is missing: type it in \"Task :\"."), EditTask);
  if (ComboBoxImportance->currentIndex() < 0)
    return refuse(QStringLiteral("Invalid input for importance !\n"
                                 "No importance is chosen in \"Importance :\": choose one."),
                  ComboBoxImportance);
  if (ComboLieu->currentIndex() < 0) {
    // With no places at all there is nothing to choose, so the focus goes to the "..." button that
    // adds one.
    if (ComboLieu->count() == 0)
      return refuse(QStringLiteral("Invalid input for place !\nThe list of places is empty: add a place with the "
                                   "\"...\" button beside \"Place :\"."),
                    CmdNewPlace);
    return refuse(QStringLiteral("Invalid input for place !\nNo place is chosen in \"Place :\": choose one, or add "
                                 "one with the \"...\" button beside it."),
                  ComboLieu);
  }
  return true;
}

void TFormNewTask::CmdOKClick() {
  // While the session ends no message may hold it up: the window closes at
  // once, storing the task only when it is whole.
  if (shutdownPending && shutdownPending()) {
    const qvo::TaskValues v = values();
    if (v.text.isEmpty() || v.importance.isEmpty() || v.place.isEmpty() || (saveOnOK && !saveOnOK()))
      reject();
    else
      accept();
    return;
  }
  if (!checkInputs()) return;
  // When saving fails, the dialog stays open with its inputs, so OK can be pressed again.
  if (saveOnOK && !saveOnOK()) return;
  accept();
}

void TFormNewTask::CmdNewPlaceClick() {
  if (showPlaces) showPlaces();
  // showPlaces may have added or renamed places, so the list is rebuilt afterwards.
  fillPlaces();
}

void TFormNewTask::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The focus is set after the base show handling, so each showing starts in the task box.
  EditTask->setFocus();
}
