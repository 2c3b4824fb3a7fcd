// Files keywords: the names of the files of a subject's folder tree, one per
// line, limited to the file types the user declared worth indexing, with a
// "Folder : " line before each sub-folder's own lines. A Deep search finds a
// subject by them. One builder serves the cataloguer (on the folder being
// catalogued) and the commands that rebuild or clear a subject's lines.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace qvo {

class Connection;

// The extension of a file name: from its last dot on, dot included (.pdf);
// empty text when the name has no dot.
QString extensionOf(const QString& fileName);

// The extensions marked included in the catalogue, read once for a whole
// walk: a large tree then costs one query instead of one per file. Texts are
// compared as the catalogue compares the extension column (its collation:
// letter case does not count, accents do, a character written decomposed
// equals its composed form), so a lookup here answers what the catalogue's
// own SearchExtension answers.
class IncludedExtensions {
 public:
  IncludedExtensions() = default;
  // The given texts are the included ones.
  explicit IncludedExtensions(const QStringList& included);
  // Reads the included extensions of the catalogue on that connection.
  static IncludedExtensions load(Connection& connection);

  bool contains(const QString& extension) const;
  // The same for the extension of a file name as the system gives it (bytes,
  // UTF-8 for names that are text): many files share few extensions, so each
  // distinct extension is compared once.
  bool containsNameExtension(const QByteArray& fileName) const;

 private:
  QStringList sorted_;  // in the catalogue's order, for a binary search
  mutable QHash<QByteArray, bool> seen_;
};

// The order entries are taken in: as the file system returns them (the
// organizer's rule), or by name (the sample archive generator, so that a
// sample is the same on every file system).
enum class EntryOrder { AsListed, ByName };

// What a walk could not read.
struct FilesKeywordsWalk {
  // The folders that could not be listed (the walk's root included); what
  // they hold is missing from the lines.
  QStringList unreadable;
  bool complete() const { return unreadable.isEmpty(); }
};

// Appends the files keywords lines of the tree below folder, depth first: the
// folder's files whose extension is included, in the order listed, then for
// each sub-folder (hidden ones included) its line "Folder : " + name followed
// at once by that sub-folder's own lines. An empty sub-folder still gives its
// line. No depth limit. A symbolic link is one entry, a file of its own: it
// is never followed into (the root itself is taken where it leads). Special
// files (FIFOs, sockets, devices) are left out.
FilesKeywordsWalk CollectFilesKeywords(const QString& folder, const IncludedExtensions& included, QStringList& lines,
                                       EntryOrder order = EntryOrder::AsListed);

// The lines as the catalogue stores them: each followed by CR LF; empty text
// when there is none.
QString FilesKeywordsText(const QStringList& lines);

// The message for a walk that could not read a folder.
QString unreadableFolderText(const QString& folder);

}  // namespace qvo

// One extension checked against the catalogue through SearchExtension.
bool IsIncludedExtension(const QString& extension);
