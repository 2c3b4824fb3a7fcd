// Commands whose features are built later: each is routed from its controls
// already and does nothing yet.
#include "shell/commands.h"

void BackupDatabase() { commandReached(QStringLiteral("BackupDatabase")); }  // database backup
void CommonBaseSize() { commandReached(QStringLiteral("CommonBaseSize")); }  // common base size window
void EmptyTrash() { commandReached(QStringLiteral("EmptyTrash")); }  // trash emptier
void TrashSize() { commandReached(QStringLiteral("TrashSize")); }  // trash size window
void FilesOpen() { commandReached(QStringLiteral("FilesOpen")); }  // files panel: open
void FilesParent() { commandReached(QStringLiteral("FilesParent")); }  // files panel: parent folder
void FilesCopy() { commandReached(QStringLiteral("FilesCopy")); }  // files panel: copy to the clipboard
void FilesPaste(bool move) { commandReached(move ? QStringLiteral("FilesPaste move") : QStringLiteral("FilesPaste copy")); }  // files panel: paste
void FilesDelete() { commandReached(QStringLiteral("FilesDelete")); }  // files panel: delete
void FilesRename() { commandReached(QStringLiteral("FilesRename")); }  // files panel: rename
void FilesNewFolder() { commandReached(QStringLiteral("FilesNewFolder")); }  // files panel: new folder
void FilesNewMemo() { commandReached(QStringLiteral("FilesNewMemo")); }  // files panel: new memo
void DropFiles(const QStringList&, bool copy) { commandReached(copy ? QStringLiteral("DropFiles copy") : QStringLiteral("DropFiles move")); }  // files dropped on the window
