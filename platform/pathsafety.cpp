#include "platform/pathsafety.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace qvo {

EntryNameFault entryNameFault(const QString& name) {
  if (name.isEmpty()) return EntryNameFault::Empty;
  if (name == u".") return EntryNameFault::Dot;
  if (name == u"..") return EntryNameFault::DotDot;
  if (name.contains(u'/')) return EntryNameFault::Separator;
  if (name.contains(QChar(u'\0'))) return EntryNameFault::Nul;
  const QByteArray bytes = name.toUtf8();
  if (QString::fromUtf8(bytes) != name) return EntryNameFault::Unencodable;
  if (bytes.size() > kMaxEntryNameBytes) return EntryNameFault::TooLong;
  return EntryNameFault::None;
}

bool isValidEntryName(const QString& name) { return entryNameFault(name) == EntryNameFault::None; }

namespace {

// The kernel gives up after 40 links in one lookup; so do we.
constexpr int kMaxLinks = 40;

QString parentOf(const QString& canonical) {
  const qsizetype slash = canonical.lastIndexOf(u'/');
  return slash <= 0 ? QStringLiteral("/") : canonical.left(slash);
}

QString joined(const QString& folder, const QString& name) {
  return folder == u"/" ? u'/' + name : folder + u'/' + name;
}

// A path split where existence ends: the deepest existing part, canonical, and
// the parts below it as written.
struct Resolved {
  QString existing;
  QStringList missing;
  bool ok = true;
};

Resolved resolve(const QString& path, int linksLeft) {
  if (path.isEmpty() || linksLeft < 0) return {{}, {}, false};
  const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + u'/' + path;
  Resolved r{QStringLiteral("/"), {}, true};
  for (const QString& part : absolute.split(u'/', Qt::SkipEmptyParts)) {
    if (part == u".") continue;
    if (!r.missing.isEmpty()) {
      // Nothing exists below a missing folder: the rest is taken as written.
      if (part == u"..")
        r.missing.removeLast();
      else
        r.missing << part;
      continue;
    }
    if (part == u"..") {
      r.existing = parentOf(r.existing);
      continue;
    }
    const QFileInfo info(joined(r.existing, part));
    if (info.exists()) {
      r.existing = info.canonicalFilePath();
      if (r.existing.isEmpty()) return {{}, {}, false};  // vanished meanwhile
    } else if (info.isSymLink()) {
      // A dangling link, or one that loops: whatever is made through it lands
      // where it points.
      r = resolve(info.symLinkTarget(), linksLeft - 1);
      if (!r.ok) return r;
    } else {
      r.missing << part;
    }
  }
  return r;
}

}  // namespace

QString canonicalPath(const QString& path) {
  const Resolved r = resolve(path, kMaxLinks);
  if (!r.ok) return {};
  QString p = r.existing;
  for (const QString& part : r.missing) p = joined(p, part);
  return p;
}

bool isInsideFolder(const QString& path, const QString& folder, SameFolder same) {
  const QString p = canonicalPath(path);
  const QString f = canonicalPath(folder);
  if (p.isEmpty() || f.isEmpty()) return false;
  if (p == f) return same == SameFolder::IsInside;
  return p.startsWith(f == u"/" ? f : f + u'/');
}

}  // namespace qvo
