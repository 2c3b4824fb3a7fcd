/*
 * Carries out the organizer's four wiki operations on the file system below WikisDir. Each one
 * makes the host folder current, runs refusal, checks the wiki's files through WikiPaths and, for
 * create and rename, the catalogue through Dal, then acts; the first failing check decides Result
 * and later steps are skipped. CreateWiki and RenameWiki start the viewer in its rebuild form on
 * success, OpenWiki in its open form. The viewer's lock file is what RenameWiki, DeleteWiki and
 * OpenWiki test to refuse a wiki in use. Lines is shared scratch space: createFiles refills it
 * before each saveLines call.
 */
#include "wikibind/wikiclass.h"

#include "fsaux/fsaux.h"
#include "wikibind/dalwikiclass.h"
#include "wikibind/wikifiles.h"
#include "wikibind/wikilock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <cerrno>
#include <sys/stat.h>

using namespace qvo::wiki;

namespace {

// The texts handed back in Result; only kOK reports success.
const QString kOK = QStringLiteral("OK");
const QString kInvalidName = QStringLiteral("Invalid letters in wiki name !");
const QString kNoBase = QStringLiteral("The Common Base Path is not set !");
const QString kExistsInDatabase = QStringLiteral("This Wiki already exists in database !");
const QString kFolderExists = QStringLiteral("The Directory of this Wiki already exists in CBD !");
const QString kCannotMakeFolder = QStringLiteral("Error on creating Wiki directory !");
const QString kCannotWriteFiles = QStringLiteral("Error on creating Wiki files !");
const QString kAnotherInDatabase = QStringLiteral("Another Wiki exists with this name in the database !");
const QString kFolderNotFound = QStringLiteral("Wiki directory not found !");
const QString kMainFileNotFound = QStringLiteral("Main Wiki file not found !");
const QString kRootPageNotFound = QStringLiteral("Wiki file not found !");
const QString kIsOpen = QStringLiteral("The Wiki is opened. Please, close it and retry again !");
const QString kNewFilesExist = QStringLiteral("A Wiki file with the new name already exists !");
const QString kCannotReadFiles = QStringLiteral("Error on reading Wiki files !");
const QString kCannotRenameFiles = QStringLiteral("Error on renaming Wiki files !");
const QString kCannotMoveFolder = QStringLiteral("Error on renaming Wiki directory !");
const QString kCannotDelete = QStringLiteral("Unable to delete Wiki directory !");
const QString kNotFound = QStringLiteral("Wiki not found !");
const QString kAlreadyOpen = QStringLiteral("The Wiki is already opened !");
const QString kViewerNotStarted = QStringLiteral("Unable to start WikidPad !");

// stat follows symbolic links, so a link to a folder passes here; entryExists, using lstat, is the
// stricter test.
bool isFolder(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isFile(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// The Wikis folder is made on first use, inside the common base; the base
// itself is never made (its drive may simply not be mounted).
bool makeWikisFolder(const QString& wikisDir) {
  // Strips the trailing "Wikis" to find the base: "/mnt/common/Wikis" gives "/mnt/common/".
  const QString base = wikisDir.left(wikisDir.size() - int(qstrlen("Wikis")));
  if (!isFolder(base)) return false;
  if (::mkdir(QFile::encodeName(wikisDir).constData(), 0777) == 0) return true;
  // A Wikis folder that already exists or was made meanwhile is accepted; a file of that name is
  // not.
  return errno == EEXIST && isFolder(wikisDir);
}

}  // namespace

TWiki::TWiki() {
  Dal = new TDAL_WikiClass();
  try {
    QString base;
    Dal->GetBasePath(base);
    // An empty or relative base would put the wikis at the root of the file
    // system or beside the program.
    if (!base.isEmpty() && QDir::isAbsolutePath(base)) WikisDir = base + QStringLiteral("Wikis");
  } catch (...) {
    // Deleted here because a constructor that throws runs no destructor.
    delete Dal;
    throw;
  }
  ProgramsDir = hostProgramFolder() + QStringLiteral("/Programs");
}

TWiki::~TWiki() {
  Lines.clear();
  delete Dal;
}

QString TWiki::refusal(const QString& name) const {
  // The name is tested before the base, so an invalid name is reported even when no base is set.
  if (!isValidWikiName(name)) return kInvalidName;
  if (WikisDir.isEmpty()) return kNoBase;
  return {};
}

// Written as UTF-8 with CR LF after each line, and refused when the file already exists.
bool TWiki::saveLines(const QString& path) { return writeNewFile(path, linesToBytes(Lines)); }

bool TWiki::startViewer(const QStringList& arguments) const {
  // Started on its own, with an argument list (no shell reads the path), and
  // never waited for.
  return QProcess::startDetached(ProgramsDir + QStringLiteral("/WikidPad/WikidPad"), arguments);
}

// Order: main file, data folder, root page, ScratchPad, WikiSettings; the first failure stops, and
// CreateWiki then removes the whole new folder.
QString TWiki::createFiles(const QString& name) {
  const WikiPaths wiki(WikisDir, name);
  Lines = mainFileLines(name);
  if (!saveLines(wiki.mainFile)) return kCannotWriteFiles;
  if (::mkdir(QFile::encodeName(wiki.dataFolder).constData(), 0777) != 0) return kCannotWriteFiles;
  Lines = rootPageLines(name);
  if (!saveLines(wiki.rootPage)) return kCannotWriteFiles;
  Lines = scratchPadLines();
  if (!saveLines(wiki.dataFolder + QStringLiteral("/ScratchPad.wiki"))) return kCannotWriteFiles;
  Lines = settingsLines();
  if (!saveLines(wiki.dataFolder + QStringLiteral("/WikiSettings.wiki"))) return kCannotWriteFiles;
  return kOK;
}

void TWiki::CreateWiki(const QString& Name, QString& Result) {
  setCurrentToHostFolder();
  Result = refusal(Name);
  if (!Result.isEmpty()) return;
  // A name the catalogue already knows is refused even when no folder of that name exists.
  if (Dal->WikiExists(Name)) {
    Result = kExistsInDatabase;
    return;
  }
  const WikiPaths wiki(WikisDir, Name);
  // entryExists also counts a dangling link or an entry that cannot be looked at, so nothing
  // already there is reused.
  if (entryExists(wiki.folder)) {
    Result = kFolderExists;
    return;
  }
  if (!makeWikisFolder(WikisDir)) {
    Result = kCannotMakeFolder;
    return;
  }
  // Made exclusively: a folder that appeared meanwhile is not taken over.
  if (::mkdir(QFile::encodeName(wiki.folder).constData(), 0777) != 0) {
    Result = errno == EEXIST ? kFolderExists : kCannotMakeFolder;
    return;
  }
  Result = createFiles(Name);
  if (Result != kOK) {
    // Half a wiki is no wiki: the new folder goes again.
    DelDir(reinterpret_cast<const char16_t*>(wiki.folder.utf16()));
    return;
  }
  // The wiki exists whether or not the viewer can show it now.
  startViewer({QStringLiteral("--wiki"), wiki.mainFile, QStringLiteral("--rebuild")});
}

void TWiki::RenameWiki(const QString& OldName, const QString& NewName, QString& Result) {
  setCurrentToHostFolder();
  Result = refusal(OldName);
  // The old name is checked first; the new name's message appears only when the old one passes.
  if (Result.isEmpty()) Result = refusal(NewName);
  if (!Result.isEmpty()) return;
  if (Dal->WikiExists(NewName)) {
    Result = kAnotherInDatabase;
    return;
  }
  const WikiPaths from(WikisDir, OldName);
  const WikiPaths to(WikisDir, NewName);
  // The checks run in this order and only the first that fails sets Result.
  if (!isFolder(from.folder)) {
    Result = kFolderNotFound;
  } else if (!isFile(from.mainFile)) {
    Result = kMainFileNotFound;
  } else if (!isFile(from.rootPage)) {
    Result = kRootPageNotFound;
  } else if (lockIsHeld(from.lockFile)) {
    Result = kIsOpen;
  } else if (entryExists(to.folder)) {
    // Moving onto it would mix two wikis or fail half-way.
    Result = kFolderExists;
  } else if (entryExists(from.folder + u'/' + NewName + QStringLiteral(".wiki")) ||
             entryExists(from.dataFolder + u'/' + NewName + QStringLiteral(".wiki"))) {
    // The wiki already has a page (or file) of the new name: writing the new
    // root page would replace it.
    Result = kNewFilesExist;
  }
  if (!Result.isEmpty()) return;

  // The former heading stays as the second line under the new one.
  const auto newHeading = [&NewName](const QStringList& lines) { return QStringList{QStringLiteral("++ ") + NewName} + lines; };
  // Write and cleanup faults reach the user as the same renaming message.
  switch (renameWikiFiles(WikisDir, OldName, NewName, newHeading)) {
    case RenameFault::None: break;
    case RenameFault::ReadFiles: Result = kCannotReadFiles; return;
    case RenameFault::WriteFiles:
    case RenameFault::RemoveOldFiles: Result = kCannotRenameFiles; return;
    case RenameFault::MoveFolder: Result = kCannotMoveFolder; return;
  }
  Result = kOK;
  // Result is already kOK, so a viewer that fails to start does not turn the rename into a
  // failure.
  startViewer({QStringLiteral("--wiki"), to.mainFile, QStringLiteral("--rebuild")});
}

void TWiki::DeleteWiki(const QString& Name, QString& Result) {
  setCurrentToHostFolder();
  Result = refusal(Name);
  if (!Result.isEmpty()) return;
  const WikiPaths wiki(WikisDir, Name);
  // Only the folder and the lock are checked: the catalogue is not consulted, and missing main or
  // root files do not block deletion.
  if (!isFolder(wiki.folder)) {
    Result = kFolderNotFound;
  } else if (lockIsHeld(wiki.lockFile)) {
    Result = kIsOpen;
  } else {
    Result = DelDir(reinterpret_cast<const char16_t*>(wiki.folder.utf16())) ? kOK : kCannotDelete;
  }
}

void TWiki::OpenWiki(const QString& Name, QString& Result) {
  setCurrentToHostFolder();
  Result = refusal(Name);
  if (!Result.isEmpty()) return;
  const WikiPaths wiki(WikisDir, Name);
  // Only the main file is required here; a root page that cannot be read is reported by the viewer
  // when it opens.
  if (!isFile(wiki.mainFile)) {
    Result = kNotFound;
  } else if (lockIsHeld(wiki.lockFile)) {
    Result = kAlreadyOpen;
  } else {
    // The open form of the viewer's call: the main file alone, without --wiki or --rebuild.
    Result = startViewer({wiki.mainFile}) ? kOK : kViewerNotStarted;
  }
}

extern "C" TWiki* GetWikiClass() {
  // A throw from the constructor reaches the caller, and no object is returned.
  setCurrentToHostFolder();
  return new TWiki();
}
