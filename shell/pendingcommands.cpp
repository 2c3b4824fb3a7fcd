// Commands whose features are built later: each is routed from its controls
// already and does nothing yet.
#include "shell/commands.h"

void BackupDatabase() { commandReached(QStringLiteral("BackupDatabase")); }  // database backup
void EditFileExtensions() { commandReached(QStringLiteral("EditFileExtensions")); }  // file-extension window
void ChangePassword() { commandReached(QStringLiteral("ChangePassword")); }  // password change
void LockQuarvo() { commandReached(QStringLiteral("LockQuarvo")); }  // the lock
void NewSubject() { commandReached(QStringLiteral("NewSubject")); }  // subject editor, new subject
void NewSubjectFrom() { commandReached(QStringLiteral("NewSubjectFrom")); }  // subject editor, new from the selected one
void EditSubject() { commandReached(QStringLiteral("EditSubject")); }  // subject editor
void DeleteSubject() { commandReached(QStringLiteral("DeleteSubject")); }  // subject to the trash
void RestoreSubject() { commandReached(QStringLiteral("RestoreSubject")); }  // subject back from the trash
void CreateSubjectFolder() { commandReached(QStringLiteral("CreateSubjectFolder")); }  // folder for a subject without one
void EditAdditionalKeywords() { commandReached(QStringLiteral("EditAdditionalKeywords")); }  // additional keywords window
void EditNotes() { commandReached(QStringLiteral("EditNotes")); }  // notes window
void AddUrl() { commandReached(QStringLiteral("AddUrl")); }  // URL window
void CopyUrl() { commandReached(QStringLiteral("CopyUrl")); }  // URL to the clipboard
void OpenSubjectFolder() { commandReached(QStringLiteral("OpenSubjectFolder")); }  // subject folder in the file manager
void EnableFollowUp() { commandReached(QStringLiteral("EnableFollowUp")); }  // follow-up flag on
void DisableFollowUp() { commandReached(QStringLiteral("DisableFollowUp")); }  // follow-up flag off
void SetSubjectSecurityLevel(int level) { commandReached(QStringLiteral("SetSubjectSecurityLevel %1").arg(level)); }  // subject security level
void ExportSelectedSubject() { commandReached(QStringLiteral("ExportSelectedSubject")); }  // export to a user folder
void ImportFilesForSelectedSubject() { commandReached(QStringLiteral("ImportFilesForSelectedSubject")); }  // import from a user folder
void CopySubjectToCurrentVolume() { commandReached(QStringLiteral("CopySubjectToCurrentVolume")); }  // archived subject copied back
void ShowSecretData() { commandReached(QStringLiteral("ShowSecretData")); }  // secret data window
void ExportAllResults() { commandReached(QStringLiteral("ExportAllResults")); }  // export of every result
void ImportFilesForAllResults() { commandReached(QStringLiteral("ImportFilesForAllResults")); }  // import for every result
void NewTask() { commandReached(QStringLiteral("NewTask")); }  // task window, new task
void EditTask() { commandReached(QStringLiteral("EditTask")); }  // task window
void DeleteTask() { commandReached(QStringLiteral("DeleteTask")); }  // task removed
void SetTaskDone() { commandReached(QStringLiteral("SetTaskDone")); }  // task done
void SetTaskUndone() { commandReached(QStringLiteral("SetTaskUndone")); }  // task to do again
void ViewCategories() { commandReached(QStringLiteral("ViewCategories")); }  // category window
void ViewOrganizations() { commandReached(QStringLiteral("ViewOrganizations")); }  // organization window
void ViewVolumes() { commandReached(QStringLiteral("ViewVolumes")); }  // volume window
void ViewBoxes() { commandReached(QStringLiteral("ViewBoxes")); }  // box window
void ViewSpecialKeywords() { commandReached(QStringLiteral("ViewSpecialKeywords")); }  // special-keyword window
void ViewPlaces() { commandReached(QStringLiteral("ViewPlaces")); }  // place window
void ArchiveCurrentVolume() { commandReached(QStringLiteral("ArchiveCurrentVolume")); }  // archiver
void CommonBaseSize() { commandReached(QStringLiteral("CommonBaseSize")); }  // common base size window
void EmptyTrash() { commandReached(QStringLiteral("EmptyTrash")); }  // trash emptier
void TrashSize() { commandReached(QStringLiteral("TrashSize")); }  // trash size window
void SetViewLevel(int level) { commandReached(QStringLiteral("SetViewLevel %1").arg(level)); }  // view levels
void AddSpecialKeywordToSubject(const QString& keyword) { commandReached(QStringLiteral("AddSpecialKeywordToSubject ") + keyword); }  // additional keywords
void FilesOpen() { commandReached(QStringLiteral("FilesOpen")); }  // files panel: open
void FilesParent() { commandReached(QStringLiteral("FilesParent")); }  // files panel: parent folder
void FilesCopy() { commandReached(QStringLiteral("FilesCopy")); }  // files panel: copy to the clipboard
void FilesPaste(bool move) { commandReached(move ? QStringLiteral("FilesPaste move") : QStringLiteral("FilesPaste copy")); }  // files panel: paste
void FilesDelete() { commandReached(QStringLiteral("FilesDelete")); }  // files panel: delete
void FilesRename() { commandReached(QStringLiteral("FilesRename")); }  // files panel: rename
void FilesNewFolder() { commandReached(QStringLiteral("FilesNewFolder")); }  // files panel: new folder
void FilesNewMemo() { commandReached(QStringLiteral("FilesNewMemo")); }  // files panel: new memo
void FilesAddToKeywords() { commandReached(QStringLiteral("FilesAddToKeywords")); }  // files panel: name to the keywords
void DropFiles(const QStringList&, bool copy) { commandReached(copy ? QStringLiteral("DropFiles copy") : QStringLiteral("DropFiles move")); }  // files dropped on the window
