/*
 * Builds one reference-list window from a Setup and carries out its three commands. The
 * constructor picks the table's list statement for the grid. It creates the name box, plus the
 * meaning box and level list only when the setup or the table calls for them, and registers the
 * window as the data module's view of that table so list moves reach showListRow. Each command
 * reads and checks the inputs, then runs the ReferenceList operation while a held catalogue is
 * waited for, then calls the refresh callback. A DbError becomes an error message with the focus
 * back on the name box.
 */
#include "lists/formreferencelist.h"

#include "lists/referencelists.h"
#include "platform/dialogs.h"
#include "platform/uncaught.h"
#include "platform/windowfit.h"
#include "store/catalogueheld.h"
#include "store/dberror.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

QLineEdit* makeBox(const TFormReferenceList::Input& input, QWidget* parent) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(QString::fromUtf8(input.objectName));
  // A maxLength of 0 or less leaves QLineEdit's own limit in place.
  if (input.maxLength > 0) box->setMaxLength(input.maxLength);
  forceLetterCase(box, input.letterCase);
  return box;
}

}  // namespace

// Recasing inside textChanged stops after one round: setText emits textChanged again, the second
// call finds the text already cased, and it returns at the equality check. The cursor is put back
// where it was, clamped to the new length.
void forceLetterCase(QLineEdit* box, TFormReferenceList::LetterCase letterCase) {
  if (letterCase == TFormReferenceList::LetterCase::AsTyped) return;
  QObject::connect(box, &QLineEdit::textChanged, box, [box, letterCase](const QString& text) {
    const QString cased = letterCase == TFormReferenceList::LetterCase::Upper ? text.toUpper() : text.toLower();
    if (cased == text) return;
    const int cursor = box->cursorPosition();
    box->setText(cased);
    box->setCursorPosition(qMin(cursor, int(box->text().size())));
  });
}

const QStringList& TFormReferenceList::levelItems() {
  // Index i is level i + 1; showListRow and values() rely on that offset.
  static const QStringList items{QStringLiteral("1 : Private"), QStringLiteral("2 : Fam"), QStringLiteral("3 : Free")};
  return items;
}

// meaningLabel_ stays empty exactly when the setup has no meaning input, matching meaningBox
// staying null.
TFormReferenceList::TFormReferenceList(TDataModule1& data, const Setup& setup, QWidget* parent)
    : QDialog(parent), data_(data), list_(std::make_unique<qvo::ReferenceList>(data, setup.table)),
      nameLabel_(QString::fromUtf8(setup.name.label)),
      meaningLabel_(setup.meaning.objectName != nullptr ? QString::fromUtf8(setup.meaning.label) : QString()),
      deleteFailure_(setup.deleteFailure) {
  setObjectName(QString::fromUtf8(setup.objectName));
  setWindowTitle(QString::fromUtf8(setup.caption));

  // A table value outside the switch falls through to nullptr, giving a grid with no source.
  auto* source = [&]() -> qvo::StatementModel* {
    switch (setup.table) {
      case ReferenceTable::Categories: return data.ds_liste_categories;
      case ReferenceTable::Organismes: return data.ds_liste_organismes;
      case ReferenceTable::Boxes: return data.ds_conteneurs;
      case ReferenceTable::Places: return data.ds_liste_lieux;
      case ReferenceTable::SpecialKeywords: return data.ds_special_keywords;
      case ReferenceTable::Extensions: return data.ds_extensions;
    }
    return nullptr;
  }();
  DBGridList = new TDataGrid(QStringLiteral("DBGridList"), source, setup.columns, QColor(0xE8, 0xF4, 0xFD), this);
  DBGridList->setMinimumHeight(220);

  auto* inputs = new QFormLayout;
  nameBox = makeBox(setup.name, this);
  inputs->addRow(QString::fromUtf8(setup.name.label), nameBox);
  if (setup.meaning.objectName != nullptr) {
    meaningBox = makeBox(setup.meaning, this);
    inputs->addRow(QString::fromUtf8(setup.meaning.label), meaningBox);
  }
  if (list_->hasLevel()) {
    ComboBoxSL = new QComboBox(this);
    ComboBoxSL->setObjectName(QStringLiteral("ComboBoxSL"));
    ComboBoxSL->addItems(levelItems());
    // Index -1 starts with no level chosen, which checkInputs refuses until one is picked.
    ComboBoxSL->setCurrentIndex(-1);
    inputs->addRow(QStringLiteral("Level :"), ComboBoxSL);
  }

  // Auto-default is off so that none of these buttons becomes the dialog's default and fires on
  // Enter while typing in a box.
  auto button = [this](const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(QString::fromUtf8(name));
    b->setAutoDefault(false);
    return b;
  };
  ButtonAdd = button("ButtonAdd", "Add");
  ButtonUpdate = button("ButtonUpdate", "Update");
  ButtonDelete = button("ButtonDelete", "Delete");
  ButtonClose = button("ButtonClose", "Close");
  connect(ButtonAdd, &QPushButton::clicked, this, qvo::command([this] { CmdAddClick(); }));
  connect(ButtonUpdate, &QPushButton::clicked, this, qvo::command([this] { CmdUpdateClick(); }));
  connect(ButtonDelete, &QPushButton::clicked, this, qvo::command([this] { CmdDeleteClick(); }));
  // Close only accepts the dialog; unlike the other buttons it is not wrapped in qvo::command.
  connect(ButtonClose, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ButtonAdd);
  buttons->addWidget(ButtonUpdate);
  buttons->addWidget(ButtonDelete);
  buttons->addStretch(1);
  buttons->addWidget(ButtonClose);

  auto* layout = new QVBoxLayout(this);
  if (setup.note != nullptr) layout->addWidget(new QLabel(QString::fromUtf8(setup.note), this));
  layout->addWidget(DBGridList, 1);
  layout->addLayout(inputs);
  layout->addLayout(buttons);
  resize(460, 420);

  // Registered before the first showListRow so that later moves in the list reach this window; the
  // destructor undoes it.
  data_.setListView(setup.table, this);
  // The inputs show the list's current row from the start.
  showListRow(data_.currentListRow(setup.table));
}

TFormReferenceList::~TFormReferenceList() {
  // The view is unregistered only while data_ is still the program's DataModule1.
  if (DataModule1 == &data_) data_.setListView(list_->table(), nullptr);
}

void TFormReferenceList::showEvent(QShowEvent* event) {
  // Spontaneous show events come from the window system, such as restoring a minimised window.
  // Only the program's own show fits the window, so a size chosen later by the user is not reset.
  if (!event->spontaneous()) qvo::fitToScreen(*this);
  QDialog::showEvent(event);
}

void TFormReferenceList::showListRow(const ReferenceRow& row) {
  nameBox->setText(row.key);
  if (meaningBox) meaningBox->setText(row.meaning);
  // Level 1..3 maps to index 0..2; a level of 0 gives index -1, which shows no choice.
  if (ComboBoxSL) ComboBoxSL->setCurrentIndex(row.level - 1);
}

ReferenceRow TFormReferenceList::values() const {
  ReferenceRow v;
  v.key = nameBox->text();
  if (meaningBox) v.meaning = meaningBox->text();
  // An unchosen index of -1 becomes level 0, which checkInputs rejects.
  if (ComboBoxSL) v.level = ComboBoxSL->currentIndex() + 1;
  return v;
}

// Checks in box order: name, then meaning, then level. The first failure shows its message, takes
// the focus to that box and returns false.
bool TFormReferenceList::checkInputs(const ReferenceRow& v) {
  // "Category :" names "the category".
  auto missing = [](const QString& label) {
    QString what = label;
    // A label without a trailing " :" is used whole, lower-cased, in the message.
    if (what.endsWith(QLatin1String(" :"))) what.chop(2);
    return QStringLiteral("Invalid input !\nThe %1 is missing: type it in \"%2\".").arg(what.toLower(), label);
  };
  auto refuse = [](const QString& text, QWidget* field) {
    qvo::ShowMessage(text);
    field->setFocus();
    return false;
  };
  if (v.key.isEmpty()) return refuse(missing(nameLabel_), nameBox);
  if (meaningBox != nullptr && v.meaning.isEmpty()) return refuse(missing(meaningLabel_), meaningBox);
  if (ComboBoxSL != nullptr && (v.level < 1 || v.level > 3))
    return refuse(QStringLiteral("Invalid input !\nNo level is chosen in \"Level :\": choose one."), ComboBoxSL);
  // The list's own rule comes last; its false shows no message.
  return list_->complete(v);
}

void TFormReferenceList::fail(const char* text) {
  qvo::ShowMessage(QString::fromUtf8(text), QStringLiteral("Quarvo - Error"), qvo::MsgIcon::Critical);
  // The focus goes back to the name box for every failure, whichever input caused it.
  nameBox->setFocus();
}

void TFormReferenceList::refresh() {
  // The callback may be left unset, and then nothing is refreshed.
  if (refreshAfterChange) refreshAfterChange();
}

void TFormReferenceList::CmdAddClick() {
  const ReferenceRow v = values();
  // The inputs are checked before the try, so a refused input never reaches the catalogue.
  if (!checkInputs(v)) return;
  try {
    // A catalogue held by another program is waited for; Cancel leaves the
    // inputs as typed.
    if (!qvo::SaveWhileCatalogueHeld(data_.ADOConnection1, [&] { list_->add(v); })) return;
    refresh();
  } catch (const qvo::DbError&) {
    // Any DbError from the add is reported as an existing value, whatever the catalogue's reason.
    fail("Fail ! Value seems to exist !");
  }
}

void TFormReferenceList::CmdUpdateClick() {
  const ReferenceRow v = values();
  // Update and Delete act on the list's current row, so an empty or closed list makes them return
  // silently.
  if (list_->isEmpty() || !checkInputs(v)) return;
  try {
    if (!qvo::SaveWhileCatalogueHeld(data_.ADOConnection1, [&] { list_->update(v); })) return;
    refresh();
    // Reached only when the rename was stored; the other lists showing the value are read again
    // after this window's refresh.
    list_->rereadUsers();
  } catch (const qvo::DbError&) {
    fail("Fail ! Value seems to exist !");
  }
}

void TFormReferenceList::CmdDeleteClick() {
  if (list_->isEmpty()) return;
  try {
    if (!qvo::SaveWhileCatalogueHeld(data_.ADOConnection1, [&] { list_->remove(); })) return;
    refresh();
  } catch (const qvo::DbError&) {
    // The delete failure text comes from the setup, so each table words its own refusal.
    fail(deleteFailure_);
  }
}
