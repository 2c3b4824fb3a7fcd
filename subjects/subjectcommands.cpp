/*
 * Runs the commands on the subject selected in the search results, the current record of
 * DataModule1's Recherche statement. Each command reads the selection through results() before it
 * changes anything, because the refresh afterwards moves the current record. It writes through
 * runOnSubject, a shared statement given named values and then "vid". Changes that can move a
 * subject into or out of the view use RerunSearch; text writes use RequerySubjects.
 */
#include "subjects/subjectcommands.h"

#include "platform/dialogs.h"
#include "search/searcher.h"
#include "store/config.h"
#include "store/datamodule.h"
#include "subjects/subjectfolders.h"
#include "subjects/subjects.h"
#include "subjects/subjectstore.h"

#include <QFileInfo>

namespace qvo {

namespace {

// Valid only when DataModule1 is set; HasSelectedSubject tests that first.
Statement& results() { return *DataModule1->Recherche; }

Field selected(const char* field) { return results().FieldByName(QString::fromUtf8(field)); }

// Runs a statement that changes one subject: its values by name, then vid.
void runOnSubject(Statement& s, qint64 id, std::initializer_list<std::pair<const char*, QVariant>> values) {
  // The statements are shared objects reused by every call, so their parameters are cleared before
  // each new set of values is bound.
  s.clearParams();
  for (const auto& [name, value] : values) s.ParamByName(QString::fromUtf8(name)) = value;
  s.ParamByName(QStringLiteral("vid")) = id;
  s.ExecSQL();
}

}  // namespace

bool HasSelectedSubject() {
  // DataModule1 is tested before results() dereferences it.
  return DataModule1 != nullptr && results().Active() && !results().IsEmpty();
}

qint64 SelectedSubjectId() { return HasSelectedSubject() ? selected("id").asInt64() : 0; }

void RerunSearch(std::optional<qint64> reselect) {
  Searcher->Execute();
  // Delete and restore pass nullopt: the subject leaves the current view, normal or trash.
  if (reselect) LocateSubject(*reselect);
}

void RequerySubjects(qint64 id) {
  Statement& r = results();
  // Close then Open reads the results again with the same parameters. LocateSubject then moves
  // back to the subject.
  r.Close();
  r.Open();
  LocateSubject(id);
}

void DeleteSelectedSubject() {
  // Deleting only sets the "vsupprime" flag, and only outside the trash view; restoring clears it,
  // only inside.
  if (!HasSelectedSubject() || Searcher->trash) return;
  // A followed subject is refused before any confirmation is asked.
  if (selected("suivi").asBoolean()) {
    ShowMessage(QStringLiteral("Aborted. This subject is followed !"));
    return;
  }
  const qint64 id = SelectedSubjectId();
  if (!AskYesNo(QStringLiteral("Delete subject ?"), QStringLiteral("Quarvo - Delete subject"))) return;
  runOnSubject(*DataModule1->req_update_supprime, id, {{"vsupprime", true}});
  RerunSearch(std::nullopt);
}

void RestoreSelectedSubject() {
  if (!HasSelectedSubject() || !Searcher->trash) return;
  const qint64 id = SelectedSubjectId();
  if (!AskYesNo(QStringLiteral("Restore subject ?"), QStringLiteral("Quarvo - Restore"))) return;
  runOnSubject(*DataModule1->req_update_supprime, id, {{"vsupprime", false}});
  RerunSearch(std::nullopt);
}

void EnableSelectedFollowUp() {
  if (!HasSelectedSubject()) return;
  // A deleted subject cannot be followed; disabling has no such test.
  if (selected("supprime").asBoolean()) {
    ShowMessage(QStringLiteral("Aborted. This subject is deleted !"));
    return;
  }
  const qint64 id = SelectedSubjectId();
  runOnSubject(*DataModule1->req_enable_disable_suivi, id, {{"vsuivi", true}});
  RerunSearch(id);
}

void DisableSelectedFollowUp() {
  if (!HasSelectedSubject()) return;
  const qint64 id = SelectedSubjectId();
  // Any row of ActiveSubjectTasks for this id counts as an undone task. The statement is closed
  // again before the update runs.
  Statement& tasks = *DataModule1->ActiveSubjectTasks;
  tasks.Close();
  tasks.ParamByName(QStringLiteral("vid_sujet")) = id;
  tasks.Open();
  const bool undone = !tasks.IsEmpty();
  tasks.Close();
  if (undone) {
    ShowMessage(QStringLiteral("Aborted. Subject contain undone tasks !"));
    return;
  }
  runOnSubject(*DataModule1->req_enable_disable_suivi, id, {{"vsuivi", false}});
  RerunSearch(id);
}

void SetSelectedSecurityLevel(int level) {
  // Only levels 1 to 3 are written; any other value is ignored without a message.
  if (!HasSelectedSubject() || level < 1 || level > 3) return;
  const qint64 id = SelectedSubjectId();
  runOnSubject(*DataModule1->req_update_level, id, {{"vsecurite", level}});
  RerunSearch(id);
}

void CreateSelectedSubjectFolder() {
  // A subject that already has a volume has its folder, so only a null volume goes on.
  if (!HasSelectedSubject() || !selected("volume").isNull()) return;
  const qint64 id = SelectedSubjectId();
  if (!AskYesNo(QStringLiteral("Create folder ?"), QStringLiteral("Quarvo - Create folder"))) return;
  // The base is tested only after the user confirmed, and a refusal stops before anything is
  // placed.
  if (!CheckCommonBaseWritable()) return;
  PlaceInCurrentVolume(id);
  RerunSearch(id);
}

QString SelectedSubjectFolder() {
  if (!HasSelectedSubject() || selected("volume").isNull()) return {};
  // Volume 12 with current volume 12 and order number 3 gives the common base followed by
  // "0012/0012-03"; any other volume uses the archive base.
  const qint64 volume = selected("volume").asInt64();
  const QString folder = subjectFolder(
      subjectBase(volume, CurrentVolume(), QvoConfig->commonBasePath, QvoConfig->archiveBasePath), volume,
      selected("num_ordre").asInt64());
  // The folder named after the keywords, as the files panel shows it; the
  // number folder when there is none (a catalogued file lies there).
  const QString content = contentFolder(folder, selected("mots_cles").asString());
  // content is empty when the keywords are no valid entry name. The number folder is then used, as
  // it is when the keywords folder does not exist.
  return !content.isEmpty() && QFileInfo(content).isDir() ? content : folder;
}

void WriteAdditionalKeywords(qint64 id, const QString& text) {
  runOnSubject(*DataModule1->Update_Add_Keys, id, {{"vkeys", withCatalogueLineEnds(text)}});
  RequerySubjects(id);
}

void WriteNotes(qint64 id, const QString& text) {
  runOnSubject(*DataModule1->Update_Notes, id, {{"vnotes", withCatalogueLineEnds(text)}});
  RequerySubjects(id);
}

void AddSubjectUrl(qint64 id, const QString& url) {
  Statement& subject = *DataModule1->Sujet;
  subject.Close();
  subject.ParamByName(QStringLiteral("vid")) = id;
  subject.Open();
  // The list is read from Sujet by id, not from the results row, and the new URL is appended
  // without a test for duplicates.
  QStringList urls = splitLines(subject.FieldByName(QStringLiteral("urls")).asString());
  subject.Close();
  urls << url;
  runOnSubject(*DataModule1->Update_URL, id, {{"vurls", joinLines(urls)}});
}

}  // namespace qvo

void AppendAdditionalKeyword(const QString& keyword) {
  if (!qvo::HasSelectedSubject()) return;
  const qint64 id = qvo::SelectedSubjectId();
  // The keywords are read from the results' current record. "a\nb" plus "c" is written as the
  // three lines a, b and c.
  QStringList lines = qvo::splitLines(qvo::results().FieldByName(QStringLiteral("mots_cles_supp")).asString());
  lines << keyword;
  qvo::runOnSubject(*DataModule1->add_special_key_to_subject, id, {{"vmots_cles_supp", qvo::joinLines(lines)}});
  qvo::RequerySubjects(id);
}
