/*
 * Defines a dialog that creates or edits one subject: the constructor builds the widgets and
 * layouts and wires the buttons. prepareNew and prepareEdit reload the choice lists, fill or clear
 * the fields, and end by taking a snapshot of shownValues, which holdsChanges compares against.
 * input gathers the fields for CheckSubjectInput in accept, and record turns them into a
 * SubjectRecord. While the dialog is hidden, the secret text is moved out of its memo into
 * hiddenSecret_, and input readers take it from there.
 */
#include "subjects/formnouveau.h"

#include "platform/dialogs.h"
#include "platform/services.h"
#include "platform/session.h"
#include "platform/uncaught.h"
#include "protection/secretdata.h"
#include "search/searcher.h"
#include "store/datamodule.h"
#include "subjects/formvalidatesubject.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

using qvo::SubjectField;

namespace {

// Folio and DVD numbers are written in capitals, whatever is typed.
class UpperCase : public QValidator {
 public:
  using QValidator::QValidator;
  // Rewrites the text to capitals in place and accepts any text, so it never refuses a key.
  State validate(QString& input, int&) const override {
    input = input.toUpper();
    return Acceptable;
  }
};

// The validator is parented to the box and is deleted with it.
QLineEdit* line(const char* name, QWidget* parent, bool upper = false) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(QString::fromUtf8(name));
  if (upper) box->setValidator(new UpperCase(box));
  return box;
}

// The combo is not editable: a value can only be one of the loaded items or nothing (index -1).
QComboBox* list(const char* name, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QString::fromUtf8(name));
  combo->setEditable(false);
  combo->setMinimumWidth(220);
  return combo;
}

// With autoDefault off, a button that takes the focus does not become the one Enter presses.
QPushButton* button(const char* name, const QString& caption, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromUtf8(name));
  b->setAutoDefault(false);
  return b;
}

QPushButton* listButton(const char* name, QWidget* parent) {
  QPushButton* b = button(name, QStringLiteral("..."), parent);
  b->setFixedWidth(28);
  return b;
}

QPlainTextEdit* memo(const char* name, QWidget* parent) {
  auto* m = new QPlainTextEdit(parent);
  m->setObjectName(QString::fromUtf8(name));
  // Tab moves to the next field instead of typing a tab into the text.
  m->setTabChangesFocus(true);
  return m;
}

// A memo shows a catalogue text with its own line ends.
QString memoText(const QString& stored) {
  QString text = stored;
  // CR LF must be replaced before a lone CR, or "\r\n" would become two line ends: "a\r\nb\rc"
  // gives "a\nb\nc".
  return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

// Fills a list from one column of a statement's rows, keeping the choice.
void fillList(QComboBox* combo, qvo::Statement& rows, const char* field) {
  // An unselected combo keeps no choice. The old text is found again case-insensitively
  // (MatchFixedString), and a text gone from the new rows leaves the combo at -1.
  const QString chosen = combo->currentIndex() < 0 ? QString() : combo->currentText();
  combo->clear();
  // A missing column (col < 0) leaves the list empty.
  const int col = rows.rows().columnIndex(QString::fromUtf8(field));
  for (int i = 0; col >= 0 && i < rows.RecordCount(); ++i) combo->addItem(rows.rows().text(i, col));
  combo->setCurrentIndex(chosen.isEmpty() ? -1 : combo->findText(chosen, Qt::MatchFixedString));
}

void choose(QComboBox* combo, const QString& text) {
  // An empty text, or one not in the list, leaves nothing selected.
  combo->setCurrentIndex(text.isEmpty() ? -1 : combo->findText(text, Qt::MatchFixedString));
}

qvo::Statement& openRows(qvo::Statement* s) {
  // A statement that is already open keeps the rows it has; only a closed one is queried.
  if (!s->Active()) s->Open();
  return *s;
}

}  // namespace

TFormNouveau::TFormNouveau(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormNouveau"));
  setWindowTitle(QStringLiteral("New subject"));

  ComboCategorie = list("ComboCategorie", this);
  ButtonCategories = listButton("ButtonCategories", this);
  ComboOrganisme = list("ComboOrganisme", this);
  ButtonOrganismes = listButton("ButtonOrganismes", this);
  ComboOrganismeTo = list("ComboOrganismeTo", this);
  EditMotsCles = line("EditMotsCles", this);
  EditMotsCles->setMinimumWidth(360);
  ButtonValidate = listButton("ButtonValidate", this);
  ButtonValidate->setToolTip(QStringLiteral("Validate subject"));
  EditAnnee = line("EditAnnee", this);
  EditAnnee->setMaxLength(4);
  EditAnnee->setMaximumWidth(60);
  ComboSecurite = list("ComboSecurite", this);
  // The index is the privacy level minus one: fill subtracts 1 from securite and record adds 1
  // back.
  ComboSecurite->addItems({QStringLiteral("1 : Private"), QStringLiteral("2 : Fam"), QStringLiteral("3 : Free")});
  CheckBoxSuivi = new QCheckBox(QStringLiteral("Follow up"), this);
  CheckBoxSuivi->setObjectName(QStringLiteral("CheckBoxSuivi"));
  MemoKeywordsSupp = memo("MemoKeywordsSupp", this);

  auto* top = new QGridLayout;
  int row = 0;
  // Puts the label in column 0, the field in column 1, and the optional button in column 2, then
  // moves to the next row.
  auto add = [&](const QString& label, QWidget* field, QWidget* extra = nullptr) {
    top->addWidget(new QLabel(label, this), row, 0);
    top->addWidget(field, row, 1);
    if (extra) top->addWidget(extra, row, 2);
    ++row;
  };
  add(QStringLiteral("Category :"), ComboCategorie, ButtonCategories);
  add(QStringLiteral("Author :"), ComboOrganisme, ButtonOrganismes);
  add(QStringLiteral("Intended to :"), ComboOrganismeTo);
  add(QStringLiteral("Keywords :"), EditMotsCles, ButtonValidate);
  add(QStringLiteral("Year :"), EditAnnee);
  add(QStringLiteral("Privacy :"), ComboSecurite);
  // The check box takes a row of its own in the field column, with no label.
  top->addWidget(CheckBoxSuivi, row++, 1);
  add(QStringLiteral("Additional Keywords :"), MemoKeywordsSupp);

  // Where the paper and the disks lie.
  GroupLocation = new QGroupBox(QStringLiteral(" Related objects location "), this);
  GroupLocation->setObjectName(QStringLiteral("GroupLocation"));
  EditBoxCode = list("EditBoxCode", GroupLocation);
  EditBoxCode->setMinimumWidth(120);
  ButtonBoxes = listButton("ButtonBoxes", GroupLocation);
  EditFolio = line("EditFolio", GroupLocation, true);
  EditDvdNum = line("EditDvdNum", GroupLocation, true);
  EditEndDvdNum = line("EditEndDvdNum", GroupLocation, true);
  ButtonClear = button("ButtonClear", QStringLiteral("Clear"), GroupLocation);
  auto* location = new QGridLayout(GroupLocation);
  location->addWidget(new QLabel(QStringLiteral("Box Code :"), GroupLocation), 0, 0);
  location->addWidget(EditBoxCode, 0, 1);
  location->addWidget(ButtonBoxes, 0, 2);
  location->addWidget(new QLabel(QStringLiteral("Folio :"), GroupLocation), 0, 3);
  location->addWidget(EditFolio, 0, 4);
  location->addWidget(new QLabel(QStringLiteral("Start DVD N° :"), GroupLocation), 1, 0);
  location->addWidget(EditDvdNum, 1, 1);
  location->addWidget(new QLabel(QStringLiteral("End DVD N° :"), GroupLocation), 1, 3);
  location->addWidget(EditEndDvdNum, 1, 4);
  location->addWidget(ButtonClear, 1, 5);

  GroupUrls = new QGroupBox(QStringLiteral(" URLS "), this);
  GroupUrls->setObjectName(QStringLiteral("GroupUrls"));
  JvListBoxUrls = new QListWidget(GroupUrls);
  JvListBoxUrls->setObjectName(QStringLiteral("JvListBoxUrls"));
  JvListBoxUrls->setMaximumHeight(90);
  EditUrl = line("EditUrl", GroupUrls);
  ButtonAddUrl = button("ButtonAddUrl", QStringLiteral("Add Url"), GroupUrls);
  ButtonRemoveUrl = button("ButtonRemoveUrl", QStringLiteral("Remove Url"), GroupUrls);
  auto* urls = new QGridLayout(GroupUrls);
  urls->addWidget(JvListBoxUrls, 0, 0, 1, 3);
  urls->addWidget(EditUrl, 1, 0);
  urls->addWidget(ButtonAddUrl, 1, 1);
  urls->addWidget(ButtonRemoveUrl, 1, 2);

  MemoSecretData = memo("MemoSecretData", this);
  MemoNotes = memo("MemoNotes", this);
  auto* bottom = new QGridLayout;
  bottom->addWidget(new QLabel(QStringLiteral("Secret Data :"), this), 0, 0);
  bottom->addWidget(MemoSecretData, 1, 0);
  bottom->addWidget(new QLabel(QStringLiteral("Notes :"), this), 0, 1);
  bottom->addWidget(MemoNotes, 1, 1);

  LabelCreateFolder = new QLabel(QStringLiteral("Create Folder :"), this);
  LabelCreateFolder->setObjectName(QStringLiteral("LabelCreateFolder"));
  ComboCreateFolder = list("ComboCreateFolder", this);
  ComboCreateFolder->setMinimumWidth(80);
  // Index 0 ("Yes") is the only value createFolder treats as a request.
  ComboCreateFolder->addItems({QStringLiteral("Yes"), QStringLiteral("No")});
  ButtonOK = new QPushButton(QStringLiteral("OK"), this);
  ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
  ButtonOK->setDefault(true);
  ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
  ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  ButtonCancel->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(LabelCreateFolder);
  buttons->addWidget(ComboCreateFolder);
  buttons->addStretch(1);
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(GroupLocation);
  layout->addWidget(GroupUrls);
  layout->addLayout(bottom);
  layout->addLayout(buttons);

  connect(ButtonOK, &QPushButton::clicked, this, &TFormNouveau::accept);
  // Cancel calls QDialog::reject itself, not this class's reject, so it closes without the discard
  // question.
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { QDialog::reject(); });
  connect(ButtonClear, &QPushButton::clicked, this, [this] { clearLocation(); });
  connect(ButtonAddUrl, &QPushButton::clicked, this, [this] { addUrl(); });
  connect(ButtonRemoveUrl, &QPushButton::clicked, this, [this] { removeUrl(); });
  // Clicking a listed URL copies it into the edit line, where it can be changed and added again.
  connect(JvListBoxUrls, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { EditUrl->setText(item->text()); });
  connect(ButtonValidate, &QPushButton::clicked, this, qvo::command([this] { validateSubject(); }));
  // A list window may change the list: the editor reads it again.
  auto openList = [this](QPushButton* b, std::function<void()> TFormNouveau::*open) {
    connect(b, &QPushButton::clicked, this, qvo::command([this, open] {
      if (this->*open) (this->*open)();
      loadLists();
    }));
  };
  openList(ButtonCategories, &TFormNouveau::openCategories);
  openList(ButtonOrganismes, &TFormNouveau::openOrganizations);
  openList(ButtonBoxes, &TFormNouveau::openBoxes);
  // The filter switches the default button while the URL line has the focus; see eventFilter.
  EditUrl->installEventFilter(this);
}

void TFormNouveau::loadLists() {
  qvo::Statement& categories = *DataModule1->liste_cat_sl;
  categories.Close();
  // The categories are queried again on each load with the current ViewLevel, unlike the other
  // lists, which openRows opens only when closed.
  categories.ParamByName(QStringLiteral("vsl")) = ViewLevel;
  categories.Open();
  fillList(ComboCategorie, categories, "categorie");
  fillList(ComboOrganisme, openRows(DataModule1->req_liste_organismes), "organisme");
  fillList(ComboOrganismeTo, openRows(DataModule1->req_liste_organismes_to), "organisme");
  fillList(EditBoxCode, openRows(DataModule1->Conteneurs), "code_conteneur");
}

void TFormNouveau::clearAll() {
  for (QComboBox* c : {ComboCategorie, ComboOrganisme, ComboOrganismeTo, ComboSecurite, EditBoxCode})
    c->setCurrentIndex(-1);
  for (QLineEdit* e : {EditMotsCles, EditAnnee, EditFolio, EditDvdNum, EditEndDvdNum, EditUrl}) e->clear();
  CheckBoxSuivi->setChecked(false);
  JvListBoxUrls->clear();
  for (QPlainTextEdit* m : {MemoKeywordsSupp, MemoSecretData, MemoNotes}) m->clear();
  // The three secret states are reset together with the visible fields, so no earlier subject's
  // secret reaches record.
  shownSecret_ = QString();
  storedSecret_.clear();
  hiddenSecret_.reset();
}

void TFormNouveau::forgetSecret() {
  MemoSecretData->clear();
  hiddenSecret_.reset();
  shownSecret_ = QString();
  storedSecret_.clear();
}

// Clearing first means any field the record leaves empty shows nothing rather than the previous
// subject's value.
void TFormNouveau::fill(const qvo::SubjectRecord& s) {
  clearAll();
  choose(ComboCategorie, s.categorie);
  choose(ComboOrganisme, s.organisme);
  choose(ComboOrganismeTo, s.organisme_to);
  EditMotsCles->setText(s.mots_cles);
  MemoKeywordsSupp->setPlainText(memoText(s.mots_cles_supp));
  // A year of 0 is shown as an empty line; record turns an empty or unreadable year back into 0.
  EditAnnee->setText(s.annee == 0 ? QString() : QString::number(s.annee));
  // A securite of 1 to 3 selects index 0 to 2; any other value shows no choice.
  ComboSecurite->setCurrentIndex(s.securite >= 1 && s.securite <= 3 ? s.securite - 1 : -1);
  CheckBoxSuivi->setChecked(s.suivi);
  choose(EditBoxCode, s.code_conteneur);
  EditFolio->setText(s.folio);
  EditDvdNum->setText(s.num_dvd);
  EditEndDvdNum->setText(s.end_dvd);
  JvListBoxUrls->addItems(s.urls);
  // The stored form is kept as read, and the memo shows OpenSecretData's result, or an empty text
  // when that result holds no value.
  storedSecret_ = s.secret_data;
  shownSecret_ = qvo::OpenSecretData(s.secret_data);
  MemoSecretData->setPlainText(memoText(shownSecret_.value_or(QString())));
  MemoNotes->setPlainText(memoText(s.notes));
}

void TFormNouveau::prepareNew(const std::optional<qvo::SubjectRecord>& from, int currentVolume) {
  setWindowTitle(QStringLiteral("New subject"));
  loadLists();
  if (from)
    fill(*from);
  else
    clearAll();
  LabelCreateFolder->show();
  ComboCreateFolder->show();
  // The create-folder choice always starts unset, even when fill copied another subject.
  ComboCreateFolder->setCurrentIndex(-1);
  EditUrl->clear();
  EditMotsCles->setEnabled(true);
  keywordsEditable_ = true;
  createFolderShown_ = true;
  duplicateVolume = QString::number(currentVolume);
  // A new subject excludes id "-1" and uses the current volume; prepareEdit passes the edited id
  // and its own volume instead.
  excludedId = QStringLiteral("-1");
  // Resets the result so a value left by an earlier run of the dialog does not carry over.
  setResult(QDialog::Rejected);
  // The snapshot must come after every field is set, or holdsChanges would report the filling
  // itself as a change.
  preparedValues_ = shownValues();
}

void TFormNouveau::prepareEdit(const qvo::SubjectRecord& subject, qint64 id, bool keywordsEditable,
                               const QString& volume) {
  setWindowTitle(QStringLiteral("Edit subject"));
  loadLists();
  fill(subject);
  EditUrl->clear();
  // When keywords are not editable, the line is disabled, and focusField will not move the focus
  // to it.
  EditMotsCles->setEnabled(keywordsEditable);
  keywordsEditable_ = keywordsEditable;
  createFolderShown_ = false;
  LabelCreateFolder->hide();
  ComboCreateFolder->hide();
  ComboCreateFolder->setCurrentIndex(-1);
  duplicateVolume = volume;
  excludedId = QString::number(id);
  setResult(QDialog::Rejected);
  preparedValues_ = shownValues();
}

qvo::SubjectInput TFormNouveau::input() const {
  qvo::SubjectInput in;
  in.keywords = EditMotsCles->text();
  // A combo with nothing selected gives an empty text, while privacy and createFolder pass the raw
  // index, -1 when none is chosen.
  in.category = ComboCategorie->currentIndex() < 0 ? QString() : ComboCategorie->currentText();
  in.author = ComboOrganisme->currentIndex() < 0 ? QString() : ComboOrganisme->currentText();
  in.addressee = ComboOrganismeTo->currentIndex() < 0 ? QString() : ComboOrganismeTo->currentText();
  in.year = EditAnnee->text();
  in.privacy = ComboSecurite->currentIndex();
  in.boxCode = EditBoxCode->currentIndex() < 0 ? QString() : EditBoxCode->currentText();
  in.folio = EditFolio->text();
  in.startDvd = EditDvdNum->text();
  in.endDvd = EditEndDvdNum->text();
  in.keywordsEditable = keywordsEditable_;
  in.createFolderShown = createFolderShown_;
  in.createFolder = ComboCreateFolder->currentIndex();
  in.excludedId = excludedId;
  in.duplicateVolume = duplicateVolume;
  return in;
}

qvo::SubjectRecord TFormNouveau::record() const {
  const qvo::SubjectInput in = input();
  qvo::SubjectRecord r;
  r.categorie = in.category;
  r.organisme = in.author;
  r.organisme_to = in.addressee;
  r.mots_cles = in.keywords;
  r.mots_cles_supp = qvo::withCatalogueLineEnds(MemoKeywordsSupp->toPlainText());
  // Index 2 ("3 : Free") gives securite 3; no choice (-1) gives 0.
  r.securite = in.privacy + 1;
  r.suivi = CheckBoxSuivi->isChecked();
  // The input was checked before a record is made of it: a year that does
  // not read stays 0, as a subject without one.
  if (!qvo::readInteger(in.year, &r.annee)) r.annee = 0;
  r.code_conteneur = in.boxCode;
  r.folio = in.folio;
  r.num_dvd = in.startDvd;
  r.end_dvd = in.endDvd;
  for (int i = 0; i < JvListBoxUrls->count(); ++i) r.urls << JvListBoxUrls->item(i)->text();
  // While the dialog is hidden the memo is empty and the typed secret lives in hiddenSecret_, so
  // it is read from there first.
  const QString typed = hiddenSecret_.value_or(MemoSecretData->toPlainText());
  r.secret_data = qvo::SecretDataToStore(qvo::withCatalogueLineEnds(typed), shownSecret_, storedSecret_);
  r.notes = qvo::withCatalogueLineEnds(MemoNotes->toPlainText());
  return r;
}

bool TFormNouveau::createFolder() const {
  // Only a new subject shows the choice, so an edit never asks for a folder.
  return createFolderShown_ && ComboCreateFolder->currentIndex() == 0;
}

void TFormNouveau::accept() {
  qvo::SubjectRefusal refusal;
  // A failure of the duplicate test is reported; the editor stays open.
  const bool checked = qvo::guarded([&] {
    qvo::SubjectInput in = input();
    refusal = qvo::CheckSubjectInput(in);
    // CheckSubjectInput may rewrite the keywords; the result is shown only when the line is
    // editable.
    if (in.keywordsEditable) EditMotsCles->setText(in.keywords);
  });
  if (!checked) return;
  if (refusal) {
    // The session is ending: no question may hold it up, and nothing that
    // does not pass the checks is stored.
    if (qvo::ShutdownPending()) {
      reject();
      return;
    }
    qvo::ShowMessage(refusal.message);
    focusField(refusal.field);
    return;
  }
  // An optional save hook; when it returns false, the dialog stays open.
  if (saveOnOK && !saveOnOK()) return;
  QDialog::accept();
}

void TFormNouveau::reject() {
  // The session is ending: no question may hold it up.
  if (!holdsChanges() || qvo::ShutdownPending() ||
      qvo::AskYesNo(QStringLiteral("Discard the changes to this subject ?"), QStringLiteral("Quarvo - ") + windowTitle()))
    QDialog::reject();
}

QStringList TFormNouveau::shownValues() const {
  const qvo::SubjectInput in = input();
  // The order only has to match between the snapshot and later calls. The URL line is included, so
  // a URL typed but not added counts as a change.
  QStringList values{in.keywords,  in.category, in.author,  in.addressee, in.year,
                     QString::number(in.privacy), in.boxCode, in.folio, in.startDvd, in.endDvd,
                     QString::number(in.createFolder), QString::number(int(CheckBoxSuivi->isChecked())),
                     MemoKeywordsSupp->toPlainText(), hiddenSecret_.value_or(MemoSecretData->toPlainText()),
                     MemoNotes->toPlainText(), EditUrl->text()};
  // Each listed URL is appended after the fixed fields, so adding, removing or reordering one
  // changes the list.
  for (int i = 0; i < JvListBoxUrls->count(); ++i) values << JvListBoxUrls->item(i)->text();
  return values;
}

bool TFormNouveau::holdsChanges() const { return shownValues() != preparedValues_; }

void TFormNouveau::focusField(SubjectField field) {
  QWidget* target = nullptr;
  switch (field) {
    case SubjectField::Keywords: target = EditMotsCles; break;
    case SubjectField::Category: target = ComboCategorie; break;
    case SubjectField::Author: target = ComboOrganisme; break;
    case SubjectField::Addressee: target = ComboOrganismeTo; break;
    case SubjectField::Year: target = EditAnnee; break;
    case SubjectField::Privacy: target = ComboSecurite; break;
    case SubjectField::BoxCode: target = EditBoxCode; break;
    case SubjectField::Folio: target = EditFolio; break;
    case SubjectField::StartDvd: target = EditDvdNum; break;
    case SubjectField::EndDvd: target = EditEndDvdNum; break;
    case SubjectField::CreateFolder: target = ComboCreateFolder; break;
    case SubjectField::None: break;
  }
  // A disabled field, such as keywords when they are not editable, is not given the focus.
  if (target != nullptr && target->isEnabled()) target->setFocus();
}

void TFormNouveau::addUrl() {
  // Surrounding spaces are dropped; an empty result adds nothing, but the line is still cleared.
  const QString url = EditUrl->text().trimmed();
  if (!url.isEmpty()) JvListBoxUrls->addItem(url);
  EditUrl->clear();
  EditUrl->setFocus();
}

void TFormNouveau::removeUrl() {
  const QList<QListWidgetItem*> selected = JvListBoxUrls->selectedItems();
  // Deleting the item also removes it from the list widget; only the first selected item goes.
  if (!selected.isEmpty()) delete selected.first();
}

void TFormNouveau::clearLocation() {
  EditBoxCode->setCurrentIndex(-1);
  EditFolio->clear();
  EditDvdNum->clear();
  EditEndDvdNum->clear();
  EditBoxCode->setFocus();
}

void TFormNouveau::validateSubject() {
  // No validation window set means the button does nothing.
  if (FormValidateSubject == nullptr) return;
  FormValidateSubject->prepare(this);
  qvo::dialogs().execForm(FormValidateSubject);
}

void TFormNouveau::showEvent(QShowEvent* event) {
  // Shown again before the command took its record: the box holds what it held.
  if (hiddenSecret_) {
    MemoSecretData->setPlainText(*hiddenSecret_);
    hiddenSecret_.reset();
  }
  QDialog::showEvent(event);
  ComboCategorie->setFocus();
}

void TFormNouveau::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  // Runs after the base handler; from here until the next show, record and shownValues read the
  // secret from hiddenSecret_.
  hiddenSecret_ = MemoSecretData->toPlainText();
  MemoSecretData->clear();
}

bool TFormNouveau::eventFilter(QObject* watched, QEvent* event) {
  // While the URL line has the focus, Enter adds the URL instead of pressing OK.
  if (watched == EditUrl && event->type() == QEvent::FocusIn) ButtonAddUrl->setDefault(true);
  if (watched == EditUrl && event->type() == QEvent::FocusOut) ButtonOK->setDefault(true);
  return QDialog::eventFilter(watched, event);
}
