// The files panel's commands: open, parent folder, copy to the clipboard,
// paste and drop, delete, rename, new folder, new memo and scan. Everything that
// writes is allowed only for subjects of the current volume, and only inside
// the selected subject's folder, whatever links or typed names would say.
#include "shell/commands.h"

#include "fsaux/fsaux.h"
#include "platform/processguard.h"
#include "platform/dialogs.h"
#include "platform/fileops.h"
#include "platform/filetree.h"
#include "platform/pathsafety.h"
#include "platform/processguard.h"
#include "platform/services.h"
#include "scanning/formscan.h"
#include "shell/filedroplist.h"
#include "shell/filespanel.h"
#include "shell/formmain.h"
#include "shell/pastefiles.h"
#include "store/config.h"
#include "subjects/subjectcommands.h"
#include "subjects/subjects.h"
#include "transfer/formcopieprogress.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListWidget>
#include <QPointer>
#include <QUrl>
#include <sys/stat.h>

namespace {

const QString kNoFolderText = QStringLiteral("No folder for this subject !");

TFilesPanel* panel() { return FormMain ? FormMain->filesPanel() : nullptr; }

// The listed folder + "/" + the entry's name, exactly as listed: a name with
// blanks around it is another entry than the same name without them.
QString entryPath(const QString& name) { return QDir(panel()->listedFolder()).filePath(name); }

QStringList selectedNames() {
  QStringList names;
  for (QListWidgetItem* item : panel()->JvFileListBox1->selectedItems()) names << item->text();
  return names;
}

// The selected subject's folder; "None" without one.
QString subjectFolder() { return SubjectFolderPath(qvo::SelectedSubjectId()); }

// Writable subject: in the current volume (else the command's denial), and
// the common base ready (its own warnings).
bool writableSubject(const QString& denial) {
  if (!IsInCurrentVolume()) {
    qvo::ShowMessage(denial);
    return false;
  }
  return CheckCommonBaseWritable();
}

// The listed folder, once its links are followed, lies in the subject folder
// (or is it): a link inside a subject may lead anywhere, and a write through
// it would change files of another subject or of the user.
bool listedInsideSubject(const QString& folder) {
  const QString listed = panel()->listedFolder();
  if (listed.isEmpty() || folder == kNoFolder) return false;
  if (qvo::isInsideFolder(listed, folder, qvo::SameFolder::IsInside)) return true;
  qvo::ShowMessage(QStringLiteral("The folder ") + listed + QStringLiteral(" is not inside the subject folder !"));
  return false;
}

// A paste or a drop into the listed folder, after the checks of both.
void pasteInto(const QStringList& paths, bool move, const QString& denial) {
  if (!qvo::HasSelectedSubject()) return;
  if (!writableSubject(denial)) return;
  const QString folder = subjectFolder();
  if (folder == kNoFolder) {
    qvo::ShowMessage(kNoFolderText);
    return;
  }
  // "Not found": the subject folder is missing, there is nowhere to paste.
  if (panel()->listedFolder().isEmpty()) {
    qvo::ShowMessage(QStringLiteral("Target directory ") + withTrailingSeparator(folder) + QStringLiteral(" not found !"));
    return;
  }
  if (!listedInsideSubject(folder)) return;
  if (paths.isEmpty()) return;
  auto* paste = new TPasteFiles;
  paste->ArchiveBase = QvoConfig ? QvoConfig->archiveBasePath : QString();
  paste->SubjectFolder = folder;
  QPointer<TFilesPanel> files = panel();
  paste->CloseCopyWindow = [] {
    if (FormCopieProgress) FormCopieProgress->close();
  };
  paste->RereadList = [files] {
    if (files) files->reread();
  };
  paste->EmptyClipboard = [] { QGuiApplication::clipboard()->clear(); };
  qvo::StartPasteFiles(paste, paths, panel()->listedFolder(), move);
}

// A folder itself, not a link to one.
bool isRealFolder(const QString& path) {
  struct stat st;
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void FilesOpen() {
  commandReached(QStringLiteral("FilesOpen"));
  TFilesPanel* files = panel();
  if (files == nullptr || files->JvFileListBox1->count() == 0) return;
  const QListWidgetItem* item = files->JvFileListBox1->currentItem();
  if (item == nullptr) return;
  const QString path = entryPath(item->text());
  // The list shows folders of the subject only; a link leading out of it is
  // opened like a file, in the desktop's program.
  const QString folder = subjectFolder();
  if (QFileInfo(path).isDir() && folder != kNoFolder && qvo::isInsideFolder(path, folder, qvo::SameFolder::IsInside)) {
    files->showFolder(path);
    return;
  }
  qvo::openOrTell(QUrl::fromLocalFile(path), QFileInfo(path).isDir() ? QStringLiteral("the folder") : QStringLiteral("the file"));
}

void FilesParent() {
  commandReached(QStringLiteral("FilesParent"));
  TFilesPanel* files = panel();
  if (files == nullptr || !qvo::HasSelectedSubject()) return;
  const QString folder = subjectFolder();
  const QString listed = files->listedFolder();
  if (folder == kNoFolder || listed.isEmpty()) return;
  // Compared once links are followed: never above the subject folder.
  if (!qvo::isInsideFolder(listed, folder, qvo::SameFolder::IsNotInside)) return;
  QString parent = withoutTrailingSeparator(listed);
  parent = parent.left(qMax<qsizetype>(parent.lastIndexOf(u'/'), 1));
  files->showFolder(qvo::isInsideFolder(parent, folder, qvo::SameFolder::IsInside) ? parent : folder);
}

void FilesCopy() {
  commandReached(QStringLiteral("FilesCopy"));
  TFilesPanel* files = panel();
  if (files == nullptr) return;
  const QStringList names = selectedNames();
  if (names.isEmpty()) return;
  QStringList paths;
  for (const QString& name : names) paths << entryPath(name);
  QGuiApplication::clipboard()->setMimeData(qvo::fileDropData(paths));
}

void FilesPaste(bool move) {
  commandReached(move ? QStringLiteral("FilesPaste move") : QStringLiteral("FilesPaste copy"));
  if (panel() == nullptr) return;
  const QStringList paths = qvo::fileDropPaths(QGuiApplication::clipboard()->mimeData());
  pasteInto(paths, move, QStringLiteral("Denied copy ! Subject is in archive volume !"));
}

void DropFiles(const QStringList& paths, bool copy) {
  commandReached(copy ? QStringLiteral("DropFiles copy") : QStringLiteral("DropFiles move"));
  if (panel() == nullptr) return;
  pasteInto(paths, !copy, QStringLiteral("Denied copy ! Subject is in archive volume !"));
}

void FilesDelete() {
  commandReached(QStringLiteral("FilesDelete"));
  TFilesPanel* files = panel();
  if (files == nullptr || !qvo::HasSelectedSubject()) return;
  const QStringList names = selectedNames();
  if (names.isEmpty()) return;
  if (!writableSubject(QStringLiteral("Denied delete ! Subject is in archive volume !"))) return;
  const QString question = names.size() == 1
                               ? QStringLiteral("Delete ") + names.first() + QStringLiteral("?")
                               : QStringLiteral("Delete these ") + QString::number(names.size()) + QStringLiteral(" elements ?");
  if (!qvo::AskYesNo(question, QStringLiteral("Quarvo - Delete files"))) return;
  if (!listedInsideSubject(subjectFolder())) return;
  QStringList paths;
  for (const QString& name : names)
    if (qvo::isValidEntryName(name)) paths << entryPath(name);
  // Failures are not reported: what could not go stays in the list.
  for (const QString& path : paths) {
    if (isRealFolder(path))
      (void)qvo::removeTree(QFile::encodeName(path));
    else
      qvo::removeEntry(path);
  }
  files->reread();
  qvo::filesChanged();
}

void FilesRename() {
  commandReached(QStringLiteral("FilesRename"));
  TFilesPanel* files = panel();
  if (files == nullptr || !qvo::HasSelectedSubject()) return;
  if (selectedNames().isEmpty()) return;
  const QListWidgetItem* focused = files->JvFileListBox1->currentItem();
  if (focused == nullptr || !focused->isSelected()) focused = files->JvFileListBox1->selectedItems().constFirst();
  const QString name = focused->text();
  if (!writableSubject(QStringLiteral("Denied rename ! Subject is in archive volume !"))) return;
  const std::optional<QString> typed = qvo::dialogs().input({QStringLiteral("New file name"), QString(), name});
  if (!typed) return;
  // The new name must stay one entry of the listed folder ("..", "a/b" would
  // move it elsewhere) and never takes the place of an existing entry.
  const bool renamed = listedInsideSubject(subjectFolder()) && qvo::isValidEntryName(*typed) &&
                       qvo::isValidEntryName(name) && qvo::renameWithoutReplacing(entryPath(name), entryPath(*typed));
  if (!renamed) qvo::ShowMessage(QStringLiteral("Fail on renaming file !"));
  files->reread();
  if (renamed) qvo::filesChanged();
}

namespace {

void newEntry(int (*make)(void*, const char16_t*)) {
  TFilesPanel* files = panel();
  if (files == nullptr || !qvo::HasSelectedSubject()) return;
  if (!writableSubject(QStringLiteral("Denied access ! Subject is in archive volume !"))) return;
  const QString folder = subjectFolder();
  if (folder == kNoFolder) {
    qvo::ShowMessage(kNoFolderText);
    return;
  }
  if (!listedInsideSubject(folder)) return;
  const QString listed = files->listedFolder();
  make(FormMain, reinterpret_cast<const char16_t*>(listed.utf16()));
  files->reread();
  qvo::filesChanged();
}

}  // namespace

void FilesNewFolder() {
  commandReached(QStringLiteral("FilesNewFolder"));
  newEntry(&fsaux_CreateFolder);
}

void FilesNewMemo() {
  commandReached(QStringLiteral("FilesNewMemo"));
  newEntry(&fsaux_NewMemo);
}

void FilesScan() {
  commandReached(QStringLiteral("FilesScan"));
  TFilesPanel* files = panel();
  if (files == nullptr || !qvo::HasSelectedSubject()) return;
  if (!writableSubject(QStringLiteral("Denied scan ! Subject is in archive volume !"))) return;
  const QString folder = subjectFolder();
  if (folder == kNoFolder) {
    qvo::ShowMessage(kNoFolderText);
    return;
  }
  if (!listedInsideSubject(folder)) return;
  // The window writes into the folder listed now; it is modal, so the list
  // cannot move to another folder or subject under it.
  TFormScan form(files->listedFolder(), FormMain);
  QPointer<TFilesPanel> shown = files;
  form.onSaved = [shown](const QString&) {
    if (shown) shown->reread();
    // The document index reads the new PDF's text.
    qvo::filesChanged();
  };
  qvo::dialogs().execForm(&form);
}
