// What a wiki is on disk: the paths derived from its name, the exact lines of
// the files a new wiki starts with, and the careful file steps that create and
// rename those files. Shared by the wiki library, the viewer and the
// organizer (which puts a rename back when the catalogue refuses it).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace qvo::wiki {

// Room for ".wiki.lock" after the name within the 255 bytes of an entry name.
inline constexpr int kMaxWikiNameBytes = 245;

// A name that can be a wiki: one entry of the Wikis folder (not empty, ".",
// "..", no "/" or NUL, encodable) of at most 245 bytes in UTF-8.
[[nodiscard]] bool isValidWikiName(const QString& name);

// The paths of the wiki named N under the folder of every wiki.
struct WikiPaths {
  WikiPaths(const QString& wikisDir, const QString& name);
  QString folder;      // WikisDir/N
  QString mainFile;    // WikisDir/N/N.wiki
  QString lockFile;    // WikisDir/N/N.wiki.lock
  QString dataFolder;  // WikisDir/N/data
  QString rootPage;    // WikisDir/N/data/N.wiki
};

// The 34 lines of a wiki's main file.
QStringList mainFileLines(const QString& name);
// The root page: its heading, three empty lines, the link to the settings
// page and an empty line.
QStringList rootPageLines(const QString& name);
QStringList scratchPadLines();
QStringList settingsLines();

// The bytes of lines as every wiki file is written: UTF-8 without byte-order
// mark, each line (the last one too) followed by CR LF.
QByteArray linesToBytes(const QStringList& lines);

// An entry of that path exists (a dangling link counts; links are not followed).
bool entryExists(const QString& path);
// Writes a new file with the bytes; fails when any entry of that name exists
// (never through a link). A file that could not be written whole is removed.
[[nodiscard]] bool writeNewFile(const QString& path, const QByteArray& bytes);
// Moves an entry to another name of the same file system, failing when an
// entry of the new name exists: it is never replaced.
[[nodiscard]] bool moveWithoutReplacing(const QString& from, const QString& to);

enum class RenameFault { None, ReadFiles, WriteFiles, MoveFolder, RemoveOldFiles };

// Renames the wiki O to W on disk: writes the main file and the root page of
// W inside O's folder (the root page's lines passed through editRoot), moves
// the folder to W without replacing anything, then removes O's main file and
// root page. Any step that fails undoes those before it, so the wiki is
// either renamed whole or left as it was. The caller has checked that the
// names are valid and that W's folder and files do not exist.
RenameFault renameWikiFiles(const QString& wikisDir, const QString& oldName, const QString& newName,
                            const std::function<QStringList(const QStringList&)>& editRoot);

}  // namespace qvo::wiki
