// Every command of the main window: free functions, each called by one
// handler of TFormMain (menu item, tool button, pop-up item and key share
// it). Commands are never disabled: each checks its own preconditions.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QPushButton;

// Each command tells the observer its name as it starts. Tests listen to it
// to see that a control reaches its command; the program sets none.
void setCommandObserver(std::function<void(const QString& command)> observer);
void commandReached(const QString& name);

// --- Search (search panel, history, views, filter and special-keyword menus)
// The search panel turned into criteria and run; recorded in the history
// when record is true.
void RunSearch(bool record);
// Every criterion back to "all", the boxes emptied, the results closed.
void ResetSearch();
// "Clear" and Ctrl+F9: ResetSearch, then the focus in the keyword box.
void ClearAllSearchKeys();
// "C" and F9: the four boxes emptied, then Search.
void ClearSearchBoxes();
void HistoryBack();
void HistoryForward();
void ToggleTrashView();
void ToggleFollowedView();
void DeepSwitch();
// The Text check box: the keywords searched in the documents' text too.
void TextSwitch();
// Empties the document index and reads every document again, in the
// background (the status bar's Stop ends it).
void RebuildDocumentIndex();
// A filter menu entry chosen: the button takes its value, then Search.
void ChooseFilter(QPushButton* button, const QString& value);
// A special keyword searched from the search panel or the tray.
void SearchSpecialKeyword(const QString& keyword);
void SearchLikeThis();
// F8: view level 3, every search key cleared, the history emptied.
void SecureAll();

// --- Main window and its windows
void EditDirectoriesPaths();
void QuitProgram();
void OpenUserManual();
void ShowShortcuts();
void ShowAbout();
// The selected line of the URL list opened in its program.
void GoToUrl();

// --- Subjects (subjectcommands.cpp)
// The subject editor: a new subject, one filled from the selected subject,
// the selected subject edited (F2).
void NewSubject();
void NewSubjectFrom();
void EditSubject();
// The commands on the selected subject; each does nothing when the results
// are empty.
void DeleteSubject();
void RestoreSubject();
void CreateSubjectFolder();
void EditAdditionalKeywords();
void EditNotes();
void AddUrl();
// The selected line of the URL list to the clipboard.
void CopyUrl();
void OpenSubjectFolder();
void EnableFollowUp();
void DisableFollowUp();
void SetSubjectSecurityLevel(int level);
// A special keyword (as stored, "&" kept) added to the selected subject's
// additional keywords.
void AddSpecialKeywordToSubject(const QString& keyword);
// The files panel's focused entry name added to the additional keywords,
// when an entry is selected.
void FilesAddToKeywords();

// --- Upkeep, lists, protection, cataloguing, volumes and the files panel
void BackupDatabase();
void EditFileExtensions();
void ChangePassword();
void LockQuarvo();
void CatalogSubjectsAuto();
void UpdateFilesKeywords();
void ClearFilesKeywords();
void ExportSelectedSubject();
void ImportFilesForSelectedSubject();
void CopySubjectToCurrentVolume();
void ShowSecretData();
void CopyWikiLinkToClipboard();
void DetachWiki();
void ExportAllResults();
void ImportFilesForAllResults();
void NewTask();
void EditTask();
void DeleteTask();
void SetTaskDone();
void SetTaskUndone();
void ViewRecordsStatistics();
void ViewCategories();
void ViewOrganizations();
void ViewVolumes();
void ViewBoxes();
void ViewSpecialKeywords();
void ViewPlaces();
void ViewTasksByImportance();
void ViewTasksByPlace();
void ViewWikisManager();
void OpenWiki();
void ArchiveCurrentVolume();
void CommonBaseSize();
void CheckArchive();
void EmptyTrash();
void TrashSize();
void SetViewLevel(int level);
void FilesOpen();
void FilesParent();
void FilesCopy();
void FilesPaste(bool move);
void FilesDelete();
void FilesRename();
void FilesNewFolder();
void FilesNewMemo();
// Opens the scanning window on the listed folder of a writable subject.
void FilesScan();
void DropFiles(const QStringList& paths, bool copy);
