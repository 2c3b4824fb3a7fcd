/*
 * Lists a volume folder's files, hashes them into manifest entries, checks a volume against its
 * manifest, and turns the check into report lines and a catalogue outcome. hashVolume and
 * verifyVolume hand hashFiles a list of paths and pair its outcomes back by position, so the
 * outcomes come in the order of those paths. verifyVolume joins the manifest's entries with the
 * listing into findings; verificationReport sorts them by subject folder, then kind, then path.
 */
#include "verification/volumecheck.h"

#include "platform/localeformat.h"
#include "platform/treewalk.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unordered_set>

namespace qvo {

namespace {

QByteArray withoutSlash(QByteArray folder) {
  while (folder.size() > 1 && folder.endsWith('/')) folder.chop(1);
  return folder;
}

struct ByteArrayHash {
  size_t operator()(const QByteArray& b) const { return qHash(b); }
};

QString kindText(FindingKind kind) {
  switch (kind) {
    case FindingKind::Changed: return QStringLiteral("Changed");
    case FindingKind::Missing: return QStringLiteral("Missing");
    case FindingKind::NotInManifest: return QStringLiteral("Not in the manifest");
    case FindingKind::ReadError: return QStringLiteral("Read error");
  }
  // Reached only by a value outside the four kinds.
  return {};
}

}  // namespace

VolumeListing listVolume(const QByteArray& volumeFolder) {
  VolumeListing listing;
  // The root ends in exactly one slash, so mid(root.size()) gives relative paths:
  // "/arch/1003/S1/a.txt" becomes "S1/a.txt".
  const QByteArray root = withoutSlash(volumeFolder) + '/';
  const QByteArray manifest = root + ManifestName;
  const QByteArray temporary = root + '.' + ManifestName + ".tmp";
  (void)walkTree(
      root,
      [&](const TreeItem& item) {
        // Returning true goes on with the walk; only files are listed, folders and other entries
        // are passed over.
        if (item.kind != TreeItemKind::File) return true;
        if (item.path == manifest || item.path == temporary) return true;
        listing.files.push_back({item.path.mid(root.size()), item.size});
        listing.bytes += item.size;
        return true;
      },
      listing.unreadable);
  return listing;
}

ManifestBuild hashVolume(const QByteArray& volumeFolder, const VolumeListing& listing, const HashOptions& options) {
  ManifestBuild build;
  const QByteArray root = withoutSlash(volumeFolder) + '/';
  std::vector<QByteArray> paths;
  paths.reserve(listing.files.size());
  // paths[i] is listing.files[i], which is how outcomes[i] is named below.
  for (const VolumeFile& f : listing.files) paths.push_back(root + f.relative);
  const std::vector<HashOutcome> outcomes = hashFiles(paths, options);
  for (const QByteArray& folder : listing.unreadable)
    build.errors << QFile::decodeName(folder) + QStringLiteral(" (folder not readable)");
  for (size_t i = 0; i < outcomes.size(); ++i) {
    const HashOutcome& o = outcomes[i];
    // Hashed to its end gives an entry, an error text gives an error line; neither means the
    // hashing stopped, which marks the build cancelled.
    if (o.done) build.entries.push_back({listing.files[i].relative, o.digest});
    else if (!o.error.isEmpty()) build.errors << QFile::decodeName(listing.files[i].relative) + QStringLiteral(" (") + o.error + u')';
    else build.cancelled = true;
  }
  return build;
}

VolumeVerification verifyVolume(const QByteArray& volumeFolder, HashOptions options) {
  VolumeVerification v;
  const QByteArray folder = withoutSlash(volumeFolder);
  QByteArray text;
  bool missing = false;
  struct stat st;
  // stat follows links, so a volume folder given as a link to a folder is accepted.
  if (::stat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    v.problem = QStringLiteral("The volume folder ") + QFile::decodeName(folder) + QStringLiteral(" can not be read");
    return v;
  }
  if (!readManifest(folder, &text, &missing, &v.problem)) {
    // A missing manifest is no problem: manifestFound false with problem empty is what the report
    // and the outcome read as "No manifest".
    if (missing) v.problem.clear();
    return v;
  }
  v.manifestFound = true;
  // options is taken by value, so the real path set here confines this run's hashFiles without
  // changing the caller's options.
  if (options.confinedTo.isEmpty()) {
    char* real = ::realpath(folder.constData(), nullptr);
    if (real == nullptr) {
      v.problem = QStringLiteral("The volume folder ") + QFile::decodeName(folder) + QStringLiteral(" can not be read");
      return v;
    }
    options.confinedTo = QByteArray(real);
    std::free(real);
  }
  ParsedManifest parsed = parseManifest(text);
  v.refused = std::move(parsed.refused);
  v.comment = parsed.firstComment;
  v.filesInManifest = qint64(parsed.entries.size());

  const VolumeListing listing = listVolume(folder);
  std::unordered_set<QByteArray, ByteArrayHash> listed;
  for (const VolumeFile& f : listing.files) listed.insert(f.relative);
  std::unordered_set<QByteArray, ByteArrayHash> named;

  // A file the manifest names that is not there is missing; everything else
  // it names is read (a link or a folder in its place fails as a read error).
  std::vector<QByteArray> paths;
  // entryOf[k] is the index of the manifest entry hashed as paths[k].
  std::vector<size_t> entryOf;
  for (size_t i = 0; i < parsed.entries.size(); ++i) {
    const ManifestEntry& e = parsed.entries[i];
    named.insert(e.path);
    const QByteArray path = folder + '/' + e.path;
    // Missing only when the listing lacks it and lstat says nothing is there; a listed path skips
    // the lstat. Anything lstat finds, or an lstat failing otherwise, is hashed, and its failure
    // becomes a read error.
    if (!listed.count(e.path) && ::lstat(path.constData(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
      v.findings.push_back({FindingKind::Missing, e.path, {}});
      continue;
    }
    paths.push_back(path);
    entryOf.push_back(i);
  }
  const std::vector<HashOutcome> outcomes = hashFiles(paths, options);
  for (size_t k = 0; k < outcomes.size(); ++k) {
    const HashOutcome& o = outcomes[k];
    const ManifestEntry& e = parsed.entries[entryOf[k]];
    if (o.done) {
      ++v.filesChecked;
      v.bytesChecked += o.bytes;
      if (o.digest != e.digest) v.findings.push_back({FindingKind::Changed, e.path, {}});
    } else if (!o.error.isEmpty()) {
      v.findings.push_back({FindingKind::ReadError, e.path, o.error});
    } else {
      v.cancelled = true;
    }
  }
  // The flag is read after hashing, so a cancel arriving after the last file still marks the run
  // cancelled.
  if (options.cancel != nullptr && options.cancel->load()) v.cancelled = true;
  for (const QByteArray& unreadable : listing.unreadable)
    v.findings.push_back({FindingKind::ReadError, unreadable.mid(folder.size() + 1), QStringLiteral("folder not readable")});
  for (const VolumeFile& f : listing.files)
    if (!named.count(f.relative)) v.findings.push_back({FindingKind::NotInManifest, f.relative, {}});
  return v;
}

QByteArray subjectOf(const QByteArray& relative) {
  const qsizetype slash = relative.indexOf('/');
  // "S1/a/b.txt" gives "S1"; "a.txt" gives an empty subject.
  return slash < 0 ? QByteArray() : relative.left(slash);
}

QStringList verificationReport(int volume, const VolumeVerification& v) {
  QStringList lines;
  const QString name = QStringLiteral("%1").arg(volume, 4, 10, QLatin1Char('0'));
  if (!v.manifestFound) {
    lines << (v.problem.isEmpty()
                  ? QStringLiteral(" No manifest in volume ") + name + QStringLiteral(" ! It can not be verified.")
                  : u' ' + v.problem + QStringLiteral(" !"));
    return lines;
  }
  if (!v.problem.isEmpty()) {
    lines << u' ' + v.problem + QStringLiteral(" !");
    return lines;
  }
  std::vector<Finding> findings = v.findings;
  // An empty subject sorts before any other, so the volume folder's own files come first; within a
  // subject the kinds follow the enum's order: Changed, Missing, Not in the manifest, Read error.
  std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
    const QByteArray sa = subjectOf(a.path), sb = subjectOf(b.path);
    if (sa != sb) return sa < sb;
    if (a.kind != b.kind) return int(a.kind) < int(b.kind);
    return a.path < b.path;
  });
  for (const Finding& f : findings) {
    const QByteArray subject = subjectOf(f.path);
    const QString where = subject.isEmpty() ? QStringLiteral("volume folder")
                                            : QStringLiteral("subject ") + QFile::decodeName(subject);
    // The path below the subject: "S1/a/b.txt" shows as "a/b.txt" under subject S1.
    const QByteArray rest = subject.isEmpty() ? f.path : f.path.mid(subject.size() + 1);
    QString line = QStringLiteral("  ") + kindText(f.kind) + QStringLiteral(" -> ") + where + QStringLiteral(" : ") +
                   QFile::decodeName(rest);
    if (!f.detail.isEmpty()) line += QStringLiteral(" (") + f.detail + u')';
    lines << line;
  }
  for (const ManifestRefusal& r : v.refused)
    lines << QStringLiteral("  Manifest line %1 refused : ").arg(r.line) + r.reason;
  const QString checked = formatCount(v.filesChecked) + QStringLiteral(" files checked (") +
                          formatCount(v.bytesChecked) + QStringLiteral(" bytes)");
  // A cancelled run's summary wins over its findings; otherwise findings and refused lines add up,
  // e.g. 3 findings and 1 refused line give "4 differences".
  if (v.cancelled) {
    lines << QStringLiteral(" Volume ") + name + QStringLiteral(" : cancelled, ") + checked + QStringLiteral(" of ") +
                 formatCount(v.filesInManifest) + QStringLiteral(" in the manifest.");
  } else if (findings.empty() && v.refused.empty()) {
    lines << QStringLiteral(" Volume ") + name + QStringLiteral(" : ") + checked + QStringLiteral(", all sound.");
  } else {
    lines << QStringLiteral(" Volume ") + name + QStringLiteral(" : ") + checked + QStringLiteral(", ") +
                 formatCount(qint64(findings.size() + v.refused.size())) + QStringLiteral(" differences.");
  }
  return lines;
}

QString verificationOutcome(const VolumeVerification& v) {
  // The order of the tests matches the report: a missing manifest, then a problem, then
  // cancellation, then soundness.
  if (!v.manifestFound && v.problem.isEmpty()) return QStringLiteral("No manifest");
  if (!v.problem.isEmpty()) return QStringLiteral("Not readable");
  if (v.cancelled) return QStringLiteral("Cancelled");
  return v.sound() ? QStringLiteral("Sound") : QStringLiteral("Differences");
}

}  // namespace qvo
