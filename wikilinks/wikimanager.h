// The wiki manager's commands and the subject commands on wikis, without
// their windows. The selected wiki is the current row of the statement Wikis;
// the selected subject is the current row of the search results Recherche.
// The organizer keeps its row changes only when the wiki library said "OK":
// they run inside one transaction taken before the library runs, so that a
// catalogue that cannot be written is found before any wiki file changes, and
// a statement that fails afterwards puts the wiki's files back as they were.
// A new wiki's row goes in before the library makes the wiki and starts its
// viewer, so that a row the catalogue refuses leaves no viewer open.
#pragma once

#include <QString>
#include <optional>

namespace qvo {

inline const QString kInvalidWikiName = QStringLiteral("Invalid letters in wiki name !");

// A name the organizer accepts for a wiki: none of \ / : * ? " < > |, and one
// entry name of at most 245 bytes (not empty, ".", "..", no NUL).
[[nodiscard]] bool IsValidWikiName(const QString& name);

// Wikis: re-read, and positioned on a wiki by name (its letter case aside
// when no row has it exactly). False when no row has that name.
void ReloadWikis();
bool LocateWiki(const QString& name);
// The name of the selected wiki; empty when the list is empty.
QString SelectedWikiName();

// Manager commands. Each does nothing when the list (and for Attach the
// search results) is empty.
void CreateNewWiki();
void RenameSelectedWiki();
void DeleteSelectedWiki();
void OpenSelectedWiki();
// True when the wiki was attached to the selected subject (the manager closes).
bool AttachSelectedWiki();

// The selected subject's linked wiki; empty for none or no selection.
QString SubjectWikiName();
// Main window commands on the selected subject.
void OpenSubjectWiki();
void DetachSubjectWiki();
// The three lines of the selected subject's wiki link; nothing when there is
// no selection, or (after "No folder for this subject !") no folder.
std::optional<QString> SubjectWikiLinkText();

// Re-reads the search results and selects the subject with this id again.
void ReloadSubjects(qint64 id);

}  // namespace qvo
