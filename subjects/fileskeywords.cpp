/*
 * Builds the "files keywords" lines of a folder tree. Walk recurses depth first, writing a
 * folder's matching files before each sub-folder's "Folder : " line and that sub-folder's own
 * lines, and it records every folder it could not list. IncludedExtensions holds the included
 * extensions, sorted with the catalogue's text comparison, and binary-searches them. It caches
 * each distinct byte extension, so a large tree decodes and compares each one once.
 * FilesKeywordsText joins the lines with CR LF, and IsIncludedExtension asks the database directly
 * through a shared statement.
 */
#include "subjects/fileskeywords.h"

#include "platform/filetree.h"
#include "store/collation.h"
#include "store/connection.h"
#include "store/datamodule.h"
#include "store/statement.h"

#include <QFile>
#include <algorithm>

namespace qvo {

namespace {

// Rows whose inclure column holds -1 are the included ones.
const StatementDef kIncludedExtensions{"IncludedExtensions", "select extension from extensions where inclure=-1;", {},
                                       CursorKind::Static};

// The same comparison sorts sorted_ and drives lower_bound in contains, so the search order and
// the equality test always agree.
bool catalogueLess(const QString& a, const QString& b) { return compareCatalogueText(a, b) < 0; }

// Adds '/' only when it is missing, so each path built as path + name + '/' has exactly one
// separator between parts.
QByteArray withSlash(const QByteArray& folder) { return folder.endsWith('/') ? folder : folder + '/'; }

QString decoded(const QByteArray& name) { return QFile::decodeName(name); }

// Holds references only: lines and the unreadable list grow in place across the recursion, and the
// caller's objects must outlive the walk.
class Walk {
 public:
  Walk(const IncludedExtensions& included, QStringList& lines, EntryOrder order, FilesKeywordsWalk& result)
      : included_(included), lines_(lines), order_(order), result_(result) {}

  void folder(const QByteArray& path, FollowRoot follow) {
    std::vector<FolderEntry> entries;
    // A folder that lists only in part still contributes the entries that were read.
    if (!listFolder(path, entries, follow)) {
      // What was read is kept, but the walk says the folder is incomplete.
      result_.unreadable << decoded(path);
    }
    // Sorts by decoded name with QString::compare, which is plain code-unit order, not the
    // catalogue collation; stable_sort keeps the listed order among equal names.
    if (order_ == EntryOrder::ByName)
      std::stable_sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        return decoded(a.name).compare(decoded(b.name)) < 0;
      });
    for (const FolderEntry& e : entries)
      if (e.kind != EntryKind::Folder && included_.containsNameExtension(e.name)) lines_ << decoded(e.name);
    for (const FolderEntry& e : entries) {
      if (e.kind != EntryKind::Folder) continue;
      lines_ << QStringLiteral("Folder : ") + decoded(e.name);
      // Everything below the root is opened with FollowRoot::No.
      folder(path + e.name + '/', FollowRoot::No);
    }
  }

 private:
  const IncludedExtensions& included_;
  QStringList& lines_;
  EntryOrder order_;
  FilesKeywordsWalk& result_;
};

}  // namespace

// "a.tar.gz" gives ".gz", "README" gives an empty text, and ".bashrc" gives ".bashrc".
QString extensionOf(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf(u'.');
  return dot < 0 ? QString() : fileName.mid(dot);
}

IncludedExtensions::IncludedExtensions(const QStringList& included) : sorted_(included) {
  std::sort(sorted_.begin(), sorted_.end(), catalogueLess);
}

IncludedExtensions IncludedExtensions::load(Connection& connection) {
  Statement q(connection, kIncludedExtensions);
  q.Open();
  QStringList included;
  const int col = q.rows().columnIndex(QStringLiteral("extension"));
  for (int row = 0; row < q.RecordCount(); ++row) included << q.rows().text(row, col);
  q.Close();
  return IncludedExtensions(included);
}

bool IncludedExtensions::contains(const QString& extension) const {
  // lower_bound returns the first entry not less than extension, so ".PDF" lands on ".pdf" when
  // the collation holds them equal; the second test rejects a mere neighbour.
  const auto at = std::lower_bound(sorted_.begin(), sorted_.end(), extension, catalogueLess);
  return at != sorted_.end() && compareCatalogueText(*at, extension) == 0;
}

bool IncludedExtensions::containsNameExtension(const QByteArray& fileName) const {
  // The dot is one byte in UTF-8 and in any name the system gives, so the
  // extension can be cut from the bytes before any of them is decoded.
  const qsizetype dot = fileName.lastIndexOf('.');
  const QByteArray extension = dot < 0 ? QByteArray() : fileName.mid(dot);
  // The cache is keyed by raw bytes, so ".PDF" and ".pdf" each get an entry of their own, but both
  // hold the same answer; a name with no dot caches the empty extension.
  const auto known = seen_.constFind(extension);
  if (known != seen_.cend()) return *known;
  const bool found = contains(decoded(extension));
  seen_.insert(extension, found);
  return found;
}

FilesKeywordsWalk CollectFilesKeywords(const QString& folder, const IncludedExtensions& included, QStringList& lines,
                                       EntryOrder order) {
  FilesKeywordsWalk result;
  Walk walk(included, lines, order, result);
  // The root is the folder asked for, wherever a link among its parts leads;
  // only what the walk finds below it is never followed.
  walk.folder(withSlash(QFile::encodeName(folder)), FollowRoot::Yes);
  return result;
}

QString FilesKeywordsText(const QStringList& lines) {
  QString text;
  qsizetype size = 0;
  // Two extra characters per line for CR LF: lines "a" and "bc" reserve 3 + 4 = 7.
  for (const QString& line : lines) size += line.size() + 2;
  text.reserve(size);
  for (const QString& line : lines) {
    text += line;
    text += QStringLiteral("\r\n");
  }
  return text;
}

QString unreadableFolderText(const QString& folder) {
  return QStringLiteral("Can not read folder ") + folder + QStringLiteral(" !");
}

}  // namespace qvo

bool IsIncludedExtension(const QString& extension) {
  qvo::Statement& q = *DataModule1->SearchExtension;
  // The shared statement is closed first so the new parameter is used when it reopens, and closed
  // again after so it is left inactive.
  q.Close();
  q.ParamByName(QStringLiteral("vextension")) = extension;
  q.Open();
  const bool found = !q.IsEmpty();
  q.Close();
  return found;
}
