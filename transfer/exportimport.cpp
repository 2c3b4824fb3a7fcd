/*
 * Exports subjects to a folder the user chose and imports files into subjects, both through the
 * copy engine run on the worker's own thread, with the small checks and text helpers they share.
 * The exporter maps each item to one folder pair, hashes the pairs read from the archive, checks
 * them against that volume's manifest, and then writes the item's text files into its copied
 * folder. The importer reads each subject in a synchronized step, builds folder or file pairs
 * below the common base, runs the engine and reruns the search. Each worker ends the log with a
 * result line and an end line, then expands the window.
 */
#include "transfer/exportimport.h"

#include "platform/pathsafety.h"
#include "platform/uncaught.h"
#include "store/config.h"
#include "store/datamodule.h"
#include "subjects/subjectcommands.h"
#include "subjects/subjectfolders.h"
#include "subjects/subjects.h"
#include "transfer/copyengine.h"
#include "transfer/copyprogress.h"
#include "verification/archivemanifest.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using qvo::Worker;

namespace {

QString withSlash(const QString& path) { return path.endsWith(u'/') ? path : path + u'/'; }

// Control characters count as blank as well as spaces, so text made only of them writes no file.
bool isBlankChar(QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; }

}  // namespace

namespace qvo {

// Returns an empty string when the folder is allowed, or else the message to show. An empty base
// never refuses. The archive base is refused only for an export target.
QString userFolderRefusal(const QString& path, const QString& commonBase, const QString& archiveBase, bool exportTarget) {
  if (path.isEmpty()) return QStringLiteral("Invalid folder !");
  // Compared where the paths really lead: "inside" is a prefix of whole
  // folder names, not of letters, and links do not hide a base.
  auto within = [&](const QString& base) {
    return !base.isEmpty() && isInsideFolder(path, base, SameFolder::IsInside);
  };
  if (within(commonBase) || (exportTarget && within(archiveBase))) return QStringLiteral("Not allowed folder !");
  return {};
}

// Empty text is blank, which is how an empty box line or empty notes leave their file unwritten.
bool isBlankText(const QString& text) {
  for (QChar c : text)
    if (!isBlankChar(c)) return false;
  return true;
}

// No box gives an empty line, which WriteTextFiles then skips as blank.
QString exportBoxLine(const QString& box, const QString& folio, const QString& startDvd, const QString& endDvd) {
  if (box.isEmpty()) return {};
  return QStringLiteral("Box : ") + box + QStringLiteral("; Folio : ") + folio + QStringLiteral("; Start DVD : ") +
         startDvd + QStringLiteral("; End DVD : ") + endDvd;
}

// For example, keywords "Trip" and id 42 give "Trip_42". A name that is not a valid single entry
// gives an empty string.
QString exportFolderName(const QString& keywords, qint64 id) {
  const QString name = keywords + u'_' + QString::number(id);
  return isValidEntryName(name) ? name : QString();
}

QString secretFaultLine(const QString& fault, const QString& sdFile) {
  return QStringLiteral(" Error on secret data (") + fault + QStringLiteral(") -> ") + sdFile;
}

bool writeNewTextFile(const QString& path, const QString& text, unsigned mode) {
  const QByteArray p = QFile::encodeName(path);
  // O_EXCL together with O_NOFOLLOW fails on anything already at the path, a link included, so an
  // existing file is never overwritten or written through.
  const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return false;
  const QByteArray bytes = text.toUtf8() + "\r\n";
  qsizetype done = 0;
  bool ok = true;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    // An interrupted write is retried. A write that returns 0 is taken as a failure rather than
    // looping forever.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += n;
  }
  if (::close(fd) != 0) ok = false;
  // Any failure, including on close, removes the file this call created, so no partial text is
  // left.
  if (!ok) ::unlink(p.constData());
  return ok;
}

}  // namespace qvo

// --- The exporter -------------------------------------------------------------

void TExporter::Execute() {
  Result_ = 0;
  QString current;
  QString commonBase;
  QString archiveBase;
  // The config and the current volume are read in a synchronized step. withSlash lets each source
  // be built by plain concatenation.
  Worker::synchronize([&] {
    current = qvo::volumeText(CurrentVolume());
    commonBase = withSlash(QvoConfig->commonBasePath);
    archiveBase = withSlash(QvoConfig->archiveBasePath);
  });
  ExportFolder = withSlash(ExportFolder);
  QStringList sources;
  QStringList targets;
  std::vector<bool> archived;
  for (const qvo::ExportItem& item : items_) {
    const QString volume = qvo::volumeText(item.volume.toLongLong());
    // Only a subject of another volume is read from the archive. For example, archiveBase "/arch/"
    // with volume text v and code c gives "/arch/" + v + "/" + c.
    archived.push_back(volume != current);
    sources << (archived.back() ? archiveBase : commonBase) + volume + u'/' + item.code;
    targets << ExportFolder + item.name;
  }
  // What is read from the archive is checked against its volume's manifest.
  qvo::CopyJob job(sources, targets, {}, {}, QStringLiteral("Quarvo Exporter"), false, ExportFolder);
  // Only those: a current-volume subject has no manifest to be checked against.
  job.HashFiles = std::find(archived.begin(), archived.end(), true) != archived.end();
  job.HashedPairs = archived;
  std::vector<qvo::FileDigests> digests;
  const int copied = qvo::RunCopyEngine(std::move(job), &digests);
  if (!qvo::CopyCompleted(copied)) {
    Result_ = 1;
  } else {
    // The bounds guard both vectors. A digest list of the wrong length counts as a failure at the
    // next line.
    for (size_t i = 0; i < archived.size() && i < digests.size(); ++i)
      if (archived[i] && !qvo::CheckReadAgainstManifest(sources[qsizetype(i)], digests[i])) Result_ = 1;
    if (digests.size() != archived.size()) Result_ = 1;
    // The text files are written only after a completed copy, since their folders are the copy's
    // targets.
    if (!WriteTextFiles()) Result_ = 1;
  }
  if (Result_ == 0) {
    qvo::AppendLogLine(QStringLiteral("SUBJECT EXPORTING RESULT >: Subjects where successfully exported !"));
    qvo::AppendLogLine(qvo::EndLine(true));
  } else {
    qvo::AppendLogLine(
        QStringLiteral("SUBJECT EXPORTING RESULT >: Failed ! Some errors where encountered during files copy process !"));
    qvo::AppendLogLine(qvo::EndLine(false));
  }
  qvo::ExpandLogWindow();
}

bool TExporter::WriteTextFiles() {
  bool ok = true;
  for (const qvo::ExportItem& item : items_) {
    const QString folder = ExportFolder + item.name + u'/';
    // A secret fault fails the export and is logged, but the other files of the item are still
    // written.
    if (!item.secretFault.isEmpty()) {
      ok = false;
      qvo::AppendLogLine(qvo::secretFaultLine(item.secretFault, folder + QStringLiteral("SD.txt")));
    }
    const struct {
      const char* file;
      const QString& text;
      unsigned mode;
    } files[] = {{"Notes.txt", item.notes, 0644},
                 {"Urls.txt", item.urls, 0644},
                 // Secret data in clear: for the owner's eyes only.
                 {"SD.txt", item.secretData, 0600},
                 {"Box.txt", item.boxLine, 0644}};
    for (const auto& f : files) {
      if (qvo::isBlankText(f.text)) continue;
      const QString path = folder + QString::fromLatin1(f.file);
      if (!qvo::writeNewTextFile(path, f.text, f.mode)) {
        ok = false;
        qvo::AppendLogLine(QStringLiteral(" Error on writing -> ") + path);
      }
    }
  }
  return ok;
}

// --- The importer -------------------------------------------------------------

void TImporter::Execute() {
  Result_ = 0;
  ImportFolder = withSlash(ImportFolder);
  QStringList sourceFolders, targetFolders, sourceFiles, targetFiles;
  for (const qint64 id : SubjectIds) {
    Worker::synchronize([&] {
      // Reopens the shared statement for this id; it is called again after the subject is placed.
      auto read = [id]() -> qvo::Statement& {
        qvo::Statement& q = *DataModule1->Sujet;
        q.Close();
        q.ParamByName(QStringLiteral("vid")) = id;
        q.Open();
        return q;
      };
      qvo::Statement* q = &read();
      if (q->IsEmpty()) return;
      // A subject without a volume is placed in the current one, then read again so its path uses
      // that volume.
      if (q->FieldByName(QStringLiteral("volume")).isNull()) {
        q->Close();
        PlaceInCurrentVolume(id);
        q = &read();
      }
      const QString keywords = q->FieldByName(QStringLiteral("mots_cles")).asString();
      const QString source = q->FieldByName(QStringLiteral("source")).asString();
      const QString subject = withSlash(QvoConfig->commonBasePath) +
                              qvo::volumeText(q->FieldByName(QStringLiteral("volume")).asInt64()) + u'/' +
                              q->FieldByName(QStringLiteral("code")).asString();
      q->Close();
      // Keywords that cannot name one folder would lead out of the subject.
      if (!qvo::isContentFolderName(keywords)) return;
      if (source == u"Folder") {
        sourceFolders << ImportFolder + keywords;
        targetFolders << subject + u'/' + keywords;
      } else if (source == u"File") {
        sourceFiles << ImportFolder + keywords;
        // A single file goes into a folder named after its keywords inside the subject.
        targetFiles << subject + u'/' + keywords + u'/' + keywords;
      }
    });
  }
  // The common base is the target base, so no link below it is followed.
  const int copied =
      qvo::RunCopyEngine({sourceFolders, targetFolders, sourceFiles, targetFiles, QStringLiteral("Quarvo Importer"),
                          false, withSlash(QvoConfig->commonBasePath)});
  if (!qvo::CopyCompleted(copied)) Result_ = 1;
  const std::optional<qint64> first = SubjectIds.isEmpty() ? std::nullopt : std::optional<qint64>(SubjectIds.first());
  Worker::synchronize([&] {
    // Errors are caught inside the synchronized step and reported there, so they do not escape
    // into the GUI thread's loop.
    try {
      qvo::RerunSearch(first);
    } catch (...) {
      qvo::reportUncaught(std::current_exception());
    }
  });
  if (Result_ == 0) {
    qvo::AppendLogLine(QStringLiteral("FILE IMPORTING RESULT >: Files where successfully imported !"));
    qvo::AppendLogLine(qvo::EndLine(true));
  } else {
    qvo::AppendLogLine(QStringLiteral("FILE IMPORTING RESULT >: Failed ! Some errors where encountered during files copy process !"));
    qvo::AppendLogLine(qvo::EndLine(false));
  }
  qvo::ExpandLogWindow();
}
