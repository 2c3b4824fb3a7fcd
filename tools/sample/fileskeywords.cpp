/*
 * Builds files-keyword lines from a folder tree: included files in name order first, then each
 * sub-folder as a header line followed by its own lines. Memo text ends every line with CR LF.
 */
#include "fileskeywords.h"

#include <QDir>

namespace qvo::sample {

QString extensionOf(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf(u'.');
  return dot < 0 ? QString() : fileName.mid(dot);
}

// A file with no dot is tested with empty text. Folders are always listed, even when nothing
// inside passes the test. Hidden entries count and symbolic links are skipped.
void collectFilesKeywords(const QString& folder, const std::function<bool(const QString&)>& included, QStringList& lines) {
  const QDir dir(folder);
  const QDir::Filters common = QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks;
  for (const QString& name : dir.entryList(QDir::Files | common, QDir::Name))
    if (included(extensionOf(name))) lines << name;
  for (const QString& name : dir.entryList(QDir::Dirs | common, QDir::Name)) {
    lines << QStringLiteral("Folder : ") + name;
    collectFilesKeywords(dir.filePath(name), included, lines);
  }
}

QString memoText(const QStringList& lines) {
  QString text;
  for (const QString& line : lines) text += line + QStringLiteral("\r\n");
  return text;
}

}  // namespace qvo::sample
