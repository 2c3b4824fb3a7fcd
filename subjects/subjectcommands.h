// The commands on the selected subject that need no window of their own:
// each does nothing when the search results are empty, checks its
// precondition, asks its confirmation, runs its one statement and refreshes
// the results so that the subject stays selected where it still belongs.
#pragma once

#include <QString>
#include <optional>

namespace qvo {

// The search results hold a selected subject.
bool HasSelectedSubject();
// The selected subject's id; 0 when there is none.
qint64 SelectedSubjectId();

// Re-run: the search runs again with its current criteria; the subject, when
// given and still among the results, is selected again.
void RerunSearch(std::optional<qint64> reselect);
// Requery: the results are read again with the same parameters, then the
// subject is selected again.
void RequerySubjects(qint64 id);

// "Delete...": not in the trash view; a followed subject is refused.
void DeleteSelectedSubject();
// "Restore...": in the trash view only.
void RestoreSelectedSubject();
// "Enable follow up": a subject in the trash is refused.
void EnableSelectedFollowUp();
// "Disable follow up": a subject with an undone task is refused.
void DisableSelectedFollowUp();
// "Set as Prv" / "Set as Fam" / "Set as Free".
void SetSelectedSecurityLevel(int level);
// "Create folder...": only for a subject without volume.
void CreateSelectedSubjectFolder();
// The folder "Open Folder" hands to the shell: the subject's folder named
// after its keywords, or its number folder when that one is not there; empty
// for a subject without volume.
QString SelectedSubjectFolder();

// The forms' writes: the whole text, then requery and reselect.
void WriteAdditionalKeywords(qint64 id, const QString& text);
void WriteNotes(qint64 id, const QString& text);
// The URL added as the subject's last URL line; the caller requeries (a
// save tried again after a failed requery would add it twice).
void AddSubjectUrl(qint64 id, const QString& url);

}  // namespace qvo

// The keyword added as the last line of the selected subject's additional
// keywords (no test for duplicates), then requery and reselect.
void AppendAdditionalKeyword(const QString& keyword);
