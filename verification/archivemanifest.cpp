/*
 * Implements the manifest side of archiving and reading back. CheckContentsAndWriteManifest lists
 * the copy, hashes every file from disk while the copy window's bars follow the bytes read,
 * compares digests path by path with the source's, and writes the manifest only when nothing
 * differs. CheckReadAgainstManifest compares files read out of a volume with the manifest lines
 * under their subject folder. discountManifest takes the manifest out of counts, and
 * forgetSubjectInManifest rewrites a manifest without a subject's lines; paths stay encoded bytes
 * and are decoded only for the log.
 */
#include "verification/archivemanifest.h"

#include "platform/localeformat.h"
#include "transfer/copyprogress.h"
#include "platform/worker.h"
#include "verification/manifest.h"
#include "verification/readprogress.h"
#include "verification/volumecheck.h"

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <map>
#include <sys/stat.h>

namespace qvo {

namespace {

// Strips trailing slashes but keeps a lone "/": "/a/b//" becomes "/a/b", and "/" stays "/".
QByteArray withoutSlash(QByteArray folder) {
  while (folder.size() > 1 && folder.endsWith('/')) folder.chop(1);
  return folder;
}

// A path that names a file of the volume, for the log.
QString shown(const QByteArray& relative) { return QFile::decodeName(relative); }

}  // namespace

bool CheckContentsAndWriteManifest(const FileDigests& sourceDigests, const QString& copyFolder,
                                   const QByteArray& marker) {
  AppendLogLine(QStringLiteral("\nCHECKING COPY CONTENTS >: Please wait..."));
  const QByteArray copy = withoutSlash(QFile::encodeName(copyFolder));
  VolumeListing copyFiles = listVolume(copy);
  // The marker is removed from both the file list and the byte total before hashing, so it is
  // neither read nor counted; only its first match is removed.
  if (!marker.isEmpty()) {
    const auto mark = std::find_if(copyFiles.files.begin(), copyFiles.files.end(),
                                   [&](const VolumeFile& f) { return f.relative == marker; });
    if (mark != copyFiles.files.end()) {
      copyFiles.bytes -= mark->size;
      copyFiles.files.erase(mark);
    }
  }

  // The bars follow the reading, as they follow a copy.
  std::atomic<qint64> bytesRead{0};
  HashOptions fromCopy;
  fromCopy.fromDisk = true;
  // One flush of the archive disk rather than one per file.
  fromCopy.flushed = flushFileSystem(copy);
  // The hashing advances bytesRead as it reads; being atomic, it can be read by the progress
  // callback while the hashing runs.
  fromCopy.bytesDone = &bytesRead;
  Worker::synchronize([] {
    // The phase bar runs to 1000, and permille of the bytes read gives each step's position.
    if (CopyProgressView* view = copyProgressView()) view->showPhase(QStringLiteral("Checking copy contents..."), 1000);
  });
  QElapsedTimer reading;
  reading.start();
  ManifestBuild copyHashes;
  // The first callable does the hashing; the second refreshes the bars, putting the bytes-read and
  // rate texts where a copy shows source and target.
  runShowingProgress([&] { copyHashes = hashVolume(copy, copyFiles, fromCopy); },
                     [&] {
                       const qint64 done = bytesRead.load();
                       const QString read = bytesReadText(done, copyFiles.bytes);
                       const QString rate = readRateText(done, copyFiles.bytes, reading.elapsed());
                       // Calls to the view go through Worker::synchronize, as this code runs on
                       // the archiver's thread and the view is a widget.
                       Worker::synchronize([&] {
                         if (CopyProgressView* view = copyProgressView())
                           view->showStep(permille(done, copyFiles.bytes), read, rate);
                       });
                     });
  Worker::synchronize([] {
    if (CopyProgressView* view = copyProgressView()) view->finishWindow();
  });

  // Read errors, missing files, differing contents and extra files each count as one difference;
  // all are logged before the result is decided, so one run reports every problem.
  int differences = 0;
  for (const QString& e : copyHashes.errors) {
    AppendLogLine(QStringLiteral(" Error on reading -> ") + QFile::decodeName(copy) + u'/' + e);
    ++differences;
  }
  std::map<QByteArray, QByteArray> inCopy;
  // Copy digests keyed by path; each source path that is found is erased, so what remains
  // afterwards exists only in the copy.
  for (const ManifestEntry& e : copyHashes.entries) inCopy[e.path] = e.digest;
  for (const auto& [path, digest] : sourceDigests) {
    const auto found = inCopy.find(path);
    if (found == inCopy.end()) {
      AppendLogLine(QStringLiteral(" Missing in the copy -> ") + shown(path));
      ++differences;
      continue;
    }
    if (found->second != digest) {
      AppendLogLine(QStringLiteral(" Contents differ -> ") + shown(path));
      ++differences;
    }
    inCopy.erase(found);
  }
  for (const auto& [path, digest] : inCopy) {
    AppendLogLine(QStringLiteral(" Not in the source -> ") + shown(path));
    ++differences;
  }
  if (differences > 0) {
    AppendLogLine(QStringLiteral("COPY CONTENTS CHECK RESULT >: Fail"));
    return false;
  }
  // The byte total is summed from the listing after the marker was removed, so the marker is not
  // counted.
  qint64 bytes = 0;
  for (const VolumeFile& f : copyFiles.files) bytes += f.size;
  AppendLogLine(QStringLiteral(" Files compared : ") + formatCount(qint64(copyHashes.entries.size())) +
                QStringLiteral(" files, ") + formatCount(bytes) + QStringLiteral(" bytes"));
  AppendLogLine(QStringLiteral("COPY CONTENTS CHECK RESULT >: Successful"));

  // The copy's own checksums, as read back from the archive disk.
  QString problem;
  // The manifest is built from the digests read back from the copy, not from the source's, and
  // only after a comparison with no differences.
  if (!writeManifest(copy, manifestText(copyHashes.entries, {}), false, &problem)) {
    AppendLogLine(QStringLiteral(" Failed on writing the manifest : ") + problem + QStringLiteral(" !"));
    return false;
  }
  AppendLogLine(QStringLiteral(" Manifest ") + QString::fromLatin1(ManifestName) + QStringLiteral(" written."));
  return true;
}

bool CheckReadAgainstManifest(const QString& subjectFolder, const FileDigests& digests) {
  const QByteArray subject = withoutSlash(QFile::encodeName(subjectFolder));
  // Example: "/vol/Arch1/Subj" gives volume "/vol/Arch1", prefix "Subj/" and volume name "Arch1";
  // with no slash, the volume is empty and the prefix is the whole path plus "/".
  const qsizetype slash = subject.lastIndexOf('/');
  const QByteArray volume = subject.left(qMax<qsizetype>(slash, 0));
  const QByteArray prefix = subject.mid(slash + 1) + '/';
  const QString volumeName = QFile::decodeName(volume.mid(volume.lastIndexOf('/') + 1));
  const QString shownSubject = QFile::decodeName(subject);
  QByteArray text;
  bool missing = false;
  QString problem;
  // A missing manifest is not a failure: it is logged and the result is true; any other read
  // problem returns false.
  if (!readManifest(volume, &text, &missing, &problem)) {
    if (missing) {
      AppendLogLine(QStringLiteral(" No manifest in volume ") + volumeName +
                    QStringLiteral(" ! The files read could not be checked -> ") + shownSubject);
      return true;
    }
    AppendLogLine(u' ' + problem + QStringLiteral(" ! The files read could not be checked -> ") + shownSubject);
    return false;
  }
  // The subject's lines, by path relative to the subject folder.
  std::map<QByteArray, QByteArray> listed;
  for (ManifestEntry& e : parseManifest(text).entries)
    if (e.path.startsWith(prefix)) listed.emplace(e.path.mid(prefix.size()), std::move(e.digest));
  int differences = 0;
  auto report = [&](const char* what, const QByteArray& relative) {
    AppendLogLine(QLatin1String(what) + QFile::decodeName(subject + '/' + relative));
    ++differences;
  };
  for (const auto& [path, digest] : digests) {
    const auto found = listed.find(path);
    if (found == listed.end()) {
      report(" Not in the manifest -> ", path);
      continue;
    }
    if (found->second != digest) report(" Differs from the manifest -> ", path);
    listed.erase(found);
  }
  for (const auto& [path, digest] : listed) report(" Missing, listed in the manifest -> ", path);
  // On any difference the summary line is skipped, since each difference is already logged.
  if (differences > 0) return false;
  AppendLogLine(QStringLiteral(" Checked against the manifest -> ") + shownSubject + QStringLiteral(" : ") +
                formatCount(qint64(digests.size())) + QStringLiteral(" files as archived"));
  return true;
}

void discountManifest(const QByteArray& volumeFolder, CopyCount& count) {
  const QByteArray path = withoutSlash(volumeFolder) + '/' + ManifestName;
  struct stat st;
  // lstat does not follow symlinks, so only a regular file with the manifest's name is discounted;
  // when there is none, the counts stay unchanged.
  if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  count.files -= 1;
  count.bytes -= st.st_size;
}

}  // namespace qvo

namespace qvo {
bool forgetSubjectInManifest(const QString& subjectFolder, QString* problem) {
  const QByteArray subject = withoutSlash(QFile::encodeName(subjectFolder));
  const qsizetype slash = subject.lastIndexOf('/');
  // A subject with no parent folder (no slash, or only a leading one) has no volume manifest to
  // edit, so the result is true.
  if (slash <= 0) return true;
  const QByteArray volume = subject.left(slash);
  const QByteArray prefix = subject.mid(slash + 1) + '/';
  QByteArray text;
  bool missing = false;
  // No manifest returns true; an unreadable one returns false, with problem as readManifest left
  // it.
  if (!readManifest(volume, &text, &missing, problem)) return missing;
  QByteArray kept;
  bool changed = false;
  const QList<QByteArray> lines = text.split('\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    // The empty piece after the text's final newline is not a line.
    if (i == lines.size() - 1 && lines[i].isEmpty()) break;
    // The line read as the manifest's reader reads it, alone.
    const ParsedManifest one = parseManifest(lines[i] + '\n');
    // A line is dropped only when, parsed alone, it gives exactly one entry under the prefix;
    // every other line, including ones that do not parse as one entry, is copied back unchanged
    // with its newline.
    if (one.entries.size() == 1 && one.entries[0].path.startsWith(prefix)) {
      changed = true;
      continue;
    }
    kept += lines[i] + '\n';
  }
  // A manifest with nothing to remove is not rewritten.
  if (!changed) return true;
  return writeManifest(volume, kept, true, problem);
}
}  // namespace qvo
