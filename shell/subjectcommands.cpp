// The commands on subjects: the subject editor ("New...", "New from...",
// "Edit...") and the small commands of the Subject menu, the results' and
// URL list's pop-up menus and the files panel's "Add to keywords".
#include "shell/commands.h"

#include "platform/processguard.h"
#include "platform/dialogs.h"
#include "platform/services.h"
#include "protection/password.h"
#include "search/searcher.h"
#include "shell/filespanel.h"
#include "shell/filtermenus.h"
#include "shell/formmain.h"
#include "shell/qvoapp.h"
#include "shell/resultsgrid.h"
#include "shell/searchpanel.h"
#include "shell/subjectpanes.h"
#include "store/catalogueheld.h"
#include "store/config.h"
#include "store/datamodule.h"
#include "subjects/formnouveau.h"
#include "subjects/formsubjecttexts.h"
#include "subjects/subjectcommands.h"
#include "subjects/subjectfolders.h"
#include "subjects/subjects.h"
#include "subjects/subjectstore.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QUrl>

namespace {

QvoApp& app() { return FormMain->app(); }

// The editor keeps nothing of a secret once its command is over.
struct SecretForgotten {
  TFormNouveau& form;
  ~SecretForgotten() { form.forgetSecret(); }
};

// Runs save; a catalogue held by another program is waited for, and any
// failure is told. False when nothing was stored.
[[nodiscard]] bool saveKeepingWindow(const std::function<void()>& save) {
  return qvo::SaveKeepingWindow(DataModule1->ADOConnection1, save);
}

QString selectedText(const char* field) {
  return DataModule1->Recherche->FieldByName(QString::fromUtf8(field)).asString();
}

// After storing: every criterion reset, the volume filter on the subject's
// volume, the search run and recorded, the year menu rebuilt, the subject
// selected and the focus in the results.
void showStoredSubject(const QString& volumeCaption, qint64 id) {
  ResetSearch();
  FormMain->searchPanel()->JvArrowButtonVolumes->setCaption(volumeCaption);
  RunSearch(true);
  BuildYearsMenu();
  LocateSubject(id);
  FormMain->resultsGrid()->setFocus();
}

void newSubject(bool fromSelected) {
  TFormNouveau* form = app().FormNouveau;
  if (form == nullptr) return;
  const int volume = CurrentVolume();
  std::optional<qvo::SubjectRecord> from;
  if (fromSelected) {
    from = qvo::SelectedSubjectRecord();
    if (!from) return;
    if (!from->secret_data.isEmpty() && !AskPassword()) return;
  }
  const SecretForgotten forgotten{*form};
  form->prepareNew(from, volume);
  // A new subject is shown among the subjects, not in the trash.
  if (Searcher->trash) ToggleTrashView();
  qint64 id = 0;
  {
    const qvo::SavedOnOK saved(*form, [&] {
      const bool create = form->createFolder();
      if (create && !CheckCommonBaseWritable()) return false;
      return saveKeepingWindow(
          [&] { id = qvo::InsertNewSubject(form->record(), create ? std::optional<int>(volume) : std::nullopt); });
    });
    if (qvo::dialogs().execForm(form) != QDialog::Accepted) return;
  }
  showStoredSubject(qvo::volumeText(volume), id);
}

// The additional-keywords window opens just above the pane it edits.
void placeAbovePane(QWidget* form, QWidget* pane) {
  form->adjustSize();
  const QPoint top = pane->mapToGlobal(QPoint(0, 0));
  int y = top.y() - form->frameGeometry().height();
  if (const QScreen* screen = pane->screen()) y = std::max(y, screen->availableGeometry().top());
  form->move(top.x(), y);
}

void editText(TFormEditMemo* form, const char* field, void (*write)(qint64, const QString&), QWidget* above) {
  if (form == nullptr || !qvo::HasSelectedSubject()) return;
  const qint64 id = qvo::SelectedSubjectId();
  form->prepare(selectedText(field));
  if (above != nullptr) placeAbovePane(form, above);
  const qvo::SavedOnOK saved(*form, [&] { return saveKeepingWindow([&] { write(id, form->text()); }); });
  qvo::dialogs().execForm(form);
}

// The keyword added to the additional keywords; the files panel stays on
// the folder it lists.
void appendKeepingFolder(const QString& keyword) {
  TFilesPanel* files = FormMain->filesPanel();
  const QString listed = files->listedFolder();
  AppendAdditionalKeyword(keyword);
  if (!listed.isEmpty() && listed != files->listedFolder()) files->showFolder(listed);
}

}  // namespace

void NewSubject() {
  commandReached(QStringLiteral("NewSubject"));
  newSubject(false);
}

void NewSubjectFrom() {
  commandReached(QStringLiteral("NewSubjectFrom"));
  newSubject(true);
}

void EditSubject() {
  commandReached(QStringLiteral("EditSubject"));
  TFormNouveau* form = app().FormNouveau;
  const std::optional<qvo::SubjectRecord> subject = qvo::SelectedSubjectRecord();
  if (form == nullptr || !subject) return;
  const qint64 id = qvo::SelectedSubjectId();
  const qvo::Field volumeField = DataModule1->Recherche->FieldByName(QStringLiteral("volume"));
  const bool hasVolume = !volumeField.isNull();
  const qint64 volume = hasVolume ? volumeField.asInt64() : 0;
  const bool catalogued = selectedText("source") != u"User";
  const int current = CurrentVolume();
  // Duplicates are looked for in the subject's volume; one without a volume
  // counts as belonging to the current volume.
  const qint64 duplicateVolume = hasVolume ? volume : current;
  const bool inCurrentVolume = hasVolume && qvo::volumeText(volume) == qvo::volumeText(current);
  const QString folder = inCurrentVolume ? SubjectFolderPath(id) : QString();
  if (!subject->secret_data.isEmpty() && !AskPassword()) return;
  const SecretForgotten forgotten{*form};
  form->prepareEdit(*subject, id, !catalogued, QString::number(duplicateVolume));
  qvo::SubjectRecord updated;
  {
    const qvo::SavedOnOK saved(*form, [&] {
      updated = form->record();
      return saveKeepingWindow([&] { qvo::UpdateSubject(id, updated); });
    });
    if (qvo::dialogs().execForm(form) != QDialog::Accepted) return;
  }
  // Only a folder of the current volume follows its keywords; an archived
  // subject's folder stays as it was archived.
  if (inCurrentVolume && folder != kNoFolder) {
    FormMain->filesPanel()->showFolder(folder);
    qvo::RenameContentFolder(QvoConfig->commonBasePath, folder, subject->mots_cles, updated.mots_cles);
    qvo::filesChanged();
  }
  showStoredSubject(qvo::volumeText(duplicateVolume), id);
}

void DeleteSubject() {
  commandReached(QStringLiteral("DeleteSubject"));
  qvo::DeleteSelectedSubject();
}

void RestoreSubject() {
  commandReached(QStringLiteral("RestoreSubject"));
  qvo::RestoreSelectedSubject();
}

void CreateSubjectFolder() {
  commandReached(QStringLiteral("CreateSubjectFolder"));
  qvo::CreateSelectedSubjectFolder();
}

void EditAdditionalKeywords() {
  commandReached(QStringLiteral("EditAdditionalKeywords"));
  editText(app().FormEditAddKeys, "mots_cles_supp", &qvo::WriteAdditionalKeywords, FormMain->panes()->DBMemoMotsClesSupp);
}

void EditNotes() {
  commandReached(QStringLiteral("EditNotes"));
  editText(app().FormEditNotes, "notes", &qvo::WriteNotes, nullptr);
}

void AddUrl() {
  commandReached(QStringLiteral("AddUrl"));
  TFormAdd_URL* form = app().FormAdd_URL;
  if (form == nullptr || !qvo::HasSelectedSubject()) return;
  const qint64 id = qvo::SelectedSubjectId();
  QString url;
  // An empty line stores nothing: the window is shown again.
  const qvo::SavedOnOK saved(*form, [&] {
    url = form->url();
    return url.isEmpty() || saveKeepingWindow([&] { qvo::AddSubjectUrl(id, url); });
  });
  while (url.isEmpty()) {
    form->prepare(QGuiApplication::clipboard()->text());
    if (qvo::dialogs().execForm(form) != QDialog::Accepted) return;
  }
  qvo::RequerySubjects(id);
}

void CopyUrl() {
  commandReached(QStringLiteral("CopyUrl"));
  if (!qvo::HasSelectedSubject()) return;
  const QList<QListWidgetItem*> selected = FormMain->panes()->JvListBoxUrls->selectedItems();
  if (selected.isEmpty()) return;
  QGuiApplication::clipboard()->setText(selected.first()->text());
}

void OpenSubjectFolder() {
  commandReached(QStringLiteral("OpenSubjectFolder"));
  const QString folder = qvo::SelectedSubjectFolder();
  if (folder.isEmpty()) return;
  // The folder is not looked for first: the desktop's failure says it.
  qvo::openOrTell(QUrl::fromLocalFile(folder), QStringLiteral("the folder"));
  FormMain->ShowBaseLights();
}

void EnableFollowUp() {
  commandReached(QStringLiteral("EnableFollowUp"));
  qvo::EnableSelectedFollowUp();
}

void DisableFollowUp() {
  commandReached(QStringLiteral("DisableFollowUp"));
  qvo::DisableSelectedFollowUp();
}

void SetSubjectSecurityLevel(int level) {
  commandReached(QStringLiteral("SetSubjectSecurityLevel %1").arg(level));
  qvo::SetSelectedSecurityLevel(level);
}

void AddSpecialKeywordToSubject(const QString& keyword) {
  commandReached(QStringLiteral("AddSpecialKeywordToSubject ") + keyword);
  // The keyword as stored: menus show "&" as a letter and searches keep it.
  appendKeepingFolder(keyword);
}

void FilesAddToKeywords() {
  commandReached(QStringLiteral("FilesAddToKeywords"));
  // The focused entry, among several selected ones the one the user is on.
  const QListWidget* list = FormMain->filesPanel()->JvFileListBox1;
  const QListWidgetItem* focused = list->currentItem();
  if (list->selectedItems().isEmpty() || focused == nullptr) return;
  appendKeepingFolder(focused->text().trimmed());
}
