/*
 * Validation window opened from the subject editor. prepare copies the editor's keywords and year
 * and runs the duplicate check at once. check trims the lines, refuses empty ones, and asks
 * SubjectExists for another subject with these values; the matches appear in GridSimilar, which
 * reads ds_Similar_Sujects. ValidateSubject writes the values back into the editor and accepts
 * only when nothing matched. A double-click on a found row opens that subject's folder.
 */
#include "subjects/formvalidatesubject.h"

#include "platform/dialogs.h"
#include "platform/services.h"
#include "platform/uncaught.h"
#include "shell/datagrid.h"
#include "store/datamodule.h"
#include "subjects/formnouveau.h"
#include "subjects/subjects.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The found subjects' columns: each gives a header, the result column it shows, an optional
// alignment and the number TDataGrid takes as its share.
QList<GridColumnShare> similarColumns() {
  return {
      {{QStringLiteral("Code"), QStringLiteral("code")}, 8.0},
      {{QStringLiteral("Subject"), QStringLiteral("mots_cles")}, 3.0},
      {{QStringLiteral("Year"), QStringLiteral("annee"), Qt::AlignCenter}, 12.0},
      {{QStringLiteral("Category"), QStringLiteral("categorie")}, 7.0},
      {{QStringLiteral("Author"), QStringLiteral("organisme")}, 7.0},
      {{QStringLiteral("To"), QStringLiteral("organisme_to")}, 7.0},
  };
}

}  // namespace

TFormValidateSubject::TFormValidateSubject(TDataModule1& data, QWidget* parent) : QDialog(parent), data_(data) {
  setObjectName(QStringLiteral("FormValidateSubject"));
  setWindowTitle(QStringLiteral("Quarvo - Validate Subject"));
  EditSubject = new QLineEdit(this);
  EditSubject->setObjectName(QStringLiteral("EditSubject"));
  EditSubject->setMinimumWidth(360);
  EditYear = new QLineEdit(this);
  EditYear->setObjectName(QStringLiteral("EditYear"));
  // A year holds at most four characters.
  EditYear->setMaxLength(4);
  EditYear->setMaximumWidth(60);
  auto* lines = new QGridLayout;
  lines->addWidget(new QLabel(QStringLiteral("Subject :"), this), 0, 0);
  lines->addWidget(EditSubject, 0, 1);
  lines->addWidget(new QLabel(QStringLiteral("Year :"), this), 1, 0);
  lines->addWidget(EditYear, 1, 1, Qt::AlignLeft);

  GridSimilar = new TDataGrid(QStringLiteral("GridSimilar"), data.ds_Similar_Sujects, similarColumns(),
                              QColor(0xE8, 0xF4, 0xFD), this);
  GridSimilar->setMinimumSize(620, 180);

  ButtonCheck = new QPushButton(QStringLiteral("Check existing subjects"), this);
  ButtonCheck->setObjectName(QStringLiteral("ButtonCheck"));
  // Enter runs a check rather than validating. Validate and Cancel have autoDefault off, so
  // focusing them does not change that.
  ButtonCheck->setDefault(true);
  ButtonValidate = new QPushButton(QStringLiteral("Validate subject"), this);
  ButtonValidate->setObjectName(QStringLiteral("ButtonValidate"));
  ButtonValidate->setAutoDefault(false);
  ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
  ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  ButtonCancel->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ButtonCheck);
  buttons->addStretch(1);
  buttons->addWidget(ButtonValidate);
  buttons->addWidget(ButtonCancel);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(lines);
  layout->addWidget(new QLabel(QStringLiteral("Same subject found :"), this));
  layout->addWidget(GridSimilar, 1);
  layout->addLayout(buttons);

  connect(ButtonCheck, &QPushButton::clicked, this, qvo::command([this] { CheckExisting(); }));
  connect(ButtonValidate, &QPushButton::clicked, this, qvo::command([this] { ValidateSubject(); }));
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(GridSimilar, &QAbstractItemView::doubleClicked, this,
          [this](const QModelIndex& index) { qvo::guarded([&] { OpenFoundSubject(index.row()); }); });
}

void TFormValidateSubject::prepare(TFormNouveau* editor) {
  editor_ = editor;
  const bool editable = editor->keywordsEditable();
  EditSubject->setText(editor->EditMotsCles->text());
  // A subject whose keywords the editor may not change keeps them: the line is disabled here, and
  // ValidateSubject then writes back the year only.
  EditSubject->setEnabled(editable);
  EditYear->setText(editor->EditAnnee->text());
  // Reset so that closing without validating reports Rejected, even after an earlier accepted
  // showing.
  setResult(QDialog::Rejected);
  // The check runs on opening, so the grid already shows matches for the editor's values; empty
  // values are reported at once.
  CheckExisting();
  if (editable)
    EditSubject->setFocus();
  else
    EditYear->setFocus();
}

bool TFormValidateSubject::check(bool* found) {
  *found = false;
  // A refusal closes Similar_Subjects, so the grid keeps no matches from an earlier check. It then
  // shows the message, puts the focus in the faulty line and makes check return false with found
  // still false.
  auto refuse = [this](const char* message, QLineEdit* line) {
    data_.Similar_Subjects->Close();
    qvo::ShowMessage(QString::fromUtf8(message));
    line->setFocus();
    return false;
  };
  if (EditSubject->text().trimmed().isEmpty()) return refuse("Set subject name please !", EditSubject);
  if (EditYear->text().trimmed().isEmpty()) return refuse("Set subject year please !", EditYear);
  // Only an enabled subject line is written back trimmed. A disabled one keeps its text, and that
  // untrimmed text is what gets searched.
  if (EditSubject->isEnabled()) EditSubject->setText(EditSubject->text().trimmed());
  // The year is always trimmed. SubjectExists then gets the editor's excludedId and
  // duplicateVolume, or "-1" and an empty volume when no editor was prepared.
  EditYear->setText(EditYear->text().trimmed());
  *found = SubjectExists(editor_ ? editor_->excludedId : QStringLiteral("-1"), editor_ ? editor_->duplicateVolume : QString(),
                         EditSubject->text(), EditYear->text());
  return true;
}

void TFormValidateSubject::CheckExisting() {
  // The result is dropped: a refusal has already been told and the grid emptied.
  bool found = false;
  (void)check(&found);
}

void TFormValidateSubject::ValidateSubject() {
  bool found = false;
  if (!check(&found)) return;
  // Any match blocks validation; the user must change the keywords or the year first.
  if (found) {
    qvo::ShowMessage(QStringLiteral("Same subject already exists !"));
    return;
  }
  // editor_ is null only before the first prepare; the window then just closes as accepted.
  if (editor_ != nullptr) {
    if (editor_->keywordsEditable()) editor_->EditMotsCles->setText(EditSubject->text());
    editor_->EditAnnee->setText(EditYear->text());
  }
  // Accepted only after the editor holds the checked values.
  accept();
}

void TFormValidateSubject::OpenFoundSubject(int row) {
  const qvo::Statement& similar = *data_.Similar_Subjects;
  // The statement is closed after a refusal, and the row may lie outside its records; either case
  // does nothing.
  if (!similar.Active() || row < 0 || row >= similar.RecordCount()) return;
  // The id comes from the clicked row's "id" column of Similar_Subjects, not from the subject
  // being edited.
  const qint64 id = similar.rows().integer(row, similar.rows().columnIndex(QStringLiteral("id")));
  const QString folder = SubjectFolderPath(id);
  // For a subject without a folder nothing is opened and the lights are not refreshed.
  if (folder == kNoFolder) return;
  qvo::openOrTell(QUrl::fromLocalFile(folder), QStringLiteral("the folder"));
  if (showBaseLights) showBaseLights();
}
