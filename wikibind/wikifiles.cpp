/*
 * Names, paths, initial contents and low-level file steps of a wiki, shared by the library's
 * operations. Files are created only through writeNewFile and folders moved only through
 * moveWithoutReplacing, so neither step replaces an entry that is already there. renameWikiFiles
 * chains them: it reads the old files, writes the new main file and edited root page beside them
 * inside the old folder, moves the folder to the new name, then removes the old files, undoing
 * what it can when a later step fails.
 */
#include "wikibind/wikifiles.h"

#include "wikibind/pagetext.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvo::wiki {

namespace {

// The path in the local 8-bit file name encoding, as the POSIX calls below take it.
QByteArray native(const QString& path) { return QFile::encodeName(path); }

bool readWholeFile(const QString& path, QByteArray* bytes) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  *bytes = f.readAll();
  // readAll returns what it got before a read error, so the error is checked afterwards.
  return f.error() == QFileDevice::NoError;
}

// A file already missing counts as removed, so cleanup succeeds on paths that were never written.
bool removeFile(const QString& path) { return ::unlink(native(path).constData()) == 0 || errno == ENOENT; }

}  // namespace

bool isValidWikiName(const QString& name) {
  if (name.isEmpty() || name == u"." || name == u"..") return false;
  // A slash or NUL would split or cut the paths built from the name.
  if (name.contains(u'/') || name.contains(QChar(u'\0'))) return false;
  const QByteArray bytes = name.toUtf8();
  // A lone surrogate would give a file name other than the wiki's name.
  if (QString::fromUtf8(bytes) != name) return false;
  // The limit counts UTF-8 bytes, so a name of non-ASCII letters reaches it with fewer characters.
  return bytes.size() <= kMaxWikiNameBytes;
}

// Example: wikisDir "/b/Wikis" and name "Notes" give folder "/b/Wikis/Notes", main file
// "/b/Wikis/Notes/Notes.wiki", lock file "/b/Wikis/Notes/Notes.wiki.lock" and root page
// "/b/Wikis/Notes/data/Notes.wiki".
WikiPaths::WikiPaths(const QString& wikisDir, const QString& name)
    : folder(wikisDir + u'/' + name),
      mainFile(folder + u'/' + name + QStringLiteral(".wiki")),
      lockFile(mainFile + QStringLiteral(".lock")),
      dataFolder(folder + QStringLiteral("/data")),
      rootPage(dataFolder + u'/' + name + QStringLiteral(".wiki")) {}

QStringList mainFileLines(const QString& name) {
  // "data_dir = data" names the same folder WikiPaths uses as dataFolder, and is the key the
  // viewer's session reads to find the root page.
  return {
      QStringLiteral("[wiki_db]"),
      QStringLiteral("data_dir = data"),
      QString(),
      QStringLiteral("[main]"),
      QStringLiteral("footnotes_as_wikiwords = False"),
      QStringLiteral("db_pagefile_suffix = .wiki"),
      QStringLiteral("last_wiki_word ="),
      QStringLiteral("hotkey_showhide_bywiki ="),
      QStringLiteral("log_window_autoshow = Gray"),
      QStringLiteral("export_default_dir ="),
      QStringLiteral("filestorage_identity_filenamemustmatch = False"),
      QStringLiteral("tabs_maxcharacters = 0"),
      QStringLiteral("wiki_icon ="),
      QStringLiteral("headingsasaliases_depth = 0"),
      QStringLiteral("wiki_name = ") + name,
      QStringLiteral("tree_expandednodes_descriptorpathes_main = wikipage/") + name,
      QStringLiteral("wikipagetitleprefix = ++"),
      QStringLiteral("wikipagetitle_fromlinktitle = False"),
      QStringLiteral("first_wiki_word ="),
      QStringLiteral("wikipagefiles_gracefuloutsideaddandremove = True"),
      QStringLiteral("versioning_storagelocation = 0"),
      QStringLiteral("wikipagetitle_creationmode = 1"),
      QStringLiteral("wiki_wikilanguage = wikidpad_default_2_0"),
      QStringLiteral("tree_force_scratchpad_visibility = True"),
      QStringLiteral("further_wiki_words ="),
      QStringLiteral("tree_expandednodes_descriptorpathes_views ="),
      QStringLiteral("tree_last_root_wiki_word = ") + name,
      QStringLiteral("tree_expandednodes_rememberduration = 2"),
      QStringLiteral("filestorage_identity_moddatemustmatch = False"),
      QStringLiteral("filestorage_identity_moddateisenough = False"),
      QStringLiteral("wiki_database_type = original_sqlite"),
      QStringLiteral("wikipagefiles_asciionly = False"),
      QStringLiteral("versioning_completesteps = 10"),
      QStringLiteral("wiki_readonly = False"),
  };
}

QStringList rootPageLines(const QString& name) {
  return {QStringLiteral("++ ") + name, QString(), QString(), QString(), QStringLiteral("\t* WikiSettings"), QString()};
}

QStringList scratchPadLines() { return {QStringLiteral("++ Scratch Pad"), QString(), QString()}; }

QStringList settingsLines() {
  return {
      QStringLiteral("++ Wiki Settings"),
      QString(),
      QStringLiteral("These are your default global settings."),
      QString(),
      QStringLiteral("[global.importance.low.color: grey]"),
      QStringLiteral("[global.importance.high.bold: true]"),
      QStringLiteral("[global.contact.icon: contact]"),
      QStringLiteral("[global.wrap: 70]"),
      QString(),
      QStringLiteral("[icon: cog]"),
      QString(),
  };
}

// Every line, the last included, ends with CR LF: {"a", ""} gives "a\r\n\r\n".
QByteArray linesToBytes(const QStringList& lines) {
  QByteArray bytes;
  for (const QString& line : lines) bytes += line.toUtf8() + "\r\n";
  return bytes;
}

bool entryExists(const QString& path) {
  struct stat st {};
  // Any failure other than ENOENT, such as no permission, counts as existing, and lstat makes a
  // dangling link count too, so callers refuse rather than write over it.
  return ::lstat(native(path).constData(), &st) == 0 || errno != ENOENT;
}

bool writeNewFile(const QString& path, const QByteArray& bytes) {
  const QByteArray name = native(path);
  int fd;
  do {
    // O_EXCL refuses an existing path and O_NOFOLLOW a link, so the call can only create a new
    // file; an interrupted open is retried.
    fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  const char* data = bytes.constData();
  qsizetype left = bytes.size();
  bool ok = true;
  while (left > 0) {
    const ssize_t n = ::write(fd, data, std::size_t(left));
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes would make no progress, so it ends the loop as a failure.
    if (n <= 0) {
      ok = false;
      break;
    }
    data += n;
    left -= n;
  }
  if (::close(fd) != 0) ok = false;
  // The file was made by this call, so removing it on failure removes nothing that was there
  // before.
  if (!ok) ::unlink(name.constData());
  return ok;
}

bool moveWithoutReplacing(const QString& from, const QString& to) {
  const QByteArray source = native(from);
  const QByteArray target = native(to);
  // RENAME_NOREPLACE lets the system refuse an existing target in the same step as the move.
  if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) return true;
  // Only the errors of a file system without RENAME_NOREPLACE fall back; any other error, an
  // existing target included, fails here.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system that cannot refuse to replace by itself: the target is
  // looked at just before. A folder is never moved over a non-empty folder
  // by the system anyway.
  if (entryExists(to)) return false;
  return ::rename(source.constData(), target.constData()) == 0;
}

RenameFault renameWikiFiles(const QString& wikisDir, const QString& oldName, const QString& newName,
                            const std::function<QStringList(const QStringList&)>& editRoot) {
  const WikiPaths from(wikisDir, oldName);
  const WikiPaths to(wikisDir, newName);
  // W's files are first written beside O's, inside O's folder.
  const QString newMainInOld = from.folder + u'/' + newName + QStringLiteral(".wiki");
  const QString newRootInOld = from.dataFolder + u'/' + newName + QStringLiteral(".wiki");
  // O's files once the folder carries W's name.
  const QString oldMainInNew = to.folder + u'/' + oldName + QStringLiteral(".wiki");
  const QString oldRootInNew = to.dataFolder + u'/' + oldName + QStringLiteral(".wiki");

  // Everything is read before anything is changed; O's main file is kept to
  // be put back should its removal be followed by a failure.
  QByteArray oldMain;
  QByteArray oldRoot;
  // A read failure returns before anything has been written.
  if (!readWholeFile(from.mainFile, &oldMain) || !readWholeFile(from.rootPage, &oldRoot)) return RenameFault::ReadFiles;
  // The root page is decoded from whatever encoding it has, but written back through linesToBytes,
  // that is as UTF-8 with CR LF.
  const QStringList rootLines = editRoot(splitLines(decodePage(oldRoot).text));

  // The new main file is made from the template, not copied, so settings of the old main file are
  // not carried over.
  if (!writeNewFile(newMainInOld, linesToBytes(mainFileLines(newName)))) return RenameFault::WriteFiles;
  if (!writeNewFile(newRootInOld, linesToBytes(rootLines))) {
    removeFile(newMainInOld);
    return RenameFault::WriteFiles;
  }
  // A failed move leaves the folder under the old name, so the new files are removed at their
  // paths inside it.
  if (!moveWithoutReplacing(from.folder, to.folder)) {
    removeFile(newRootInOld);
    removeFile(newMainInOld);
    return RenameFault::MoveFolder;
  }
  // After the move, the old files are reached through the new folder's path.
  const bool mainRemoved = removeFile(oldMainInNew);
  if (mainRemoved && removeFile(oldRootInNew)) return RenameFault::None;

  // O's files could not both go: the wiki goes back to O as it was.
  if (mainRemoved) (void)writeNewFile(oldMainInNew, oldMain);
  // The new files are removed only when the folder has its old name again; if this move fails, the
  // folder keeps the new name with the new files in it.
  if (moveWithoutReplacing(to.folder, from.folder)) {
    removeFile(newRootInOld);
    removeFile(newMainInOld);
  }
  // Every failure after the move reports RemoveOldFiles, whether or not the way back succeeded.
  return RenameFault::RemoveOldFiles;
}

}  // namespace qvo::wiki
