/*
 * Builds the manifest of one volume that is already archived, on a worker thread. Run resolves the
 * volume folder, then lists and hashes it. It writes the manifest with a dated comment and raises
 * the stored archive fingerprint by the new file. runReading turns an exception into
 * Finish(false), and Finish sets Result_ and closes the window with the result line.
 */
#include "verification/manifestmaker.h"

#include "platform/localeformat.h"
#include "platform/uncaught.h"
#include "store/config.h"
#include "subjects/subjectfolders.h"
#include "transfer/copyprogress.h"
#include "verification/readprogress.h"
#include "verification/volumecheck.h"

#include <QDate>
#include <QFile>
#include <sys/stat.h>

using qvo::AppendLogLine;
using qvo::Worker;

namespace qvo {
QString afterArchivingComment(const QString& date) {
  // The date arrives already formatted; Run passes the ISO form of the current date.
  return QStringLiteral("Made after archiving, on ") + date +
         QStringLiteral(", from the files then on the archive disk: it proves them unchanged since, not equal to what was archived.");
}
}  // namespace qvo

void TManifestMaker::Execute() {
  qvo::runReading([this] { Run(); }, [this] { Finish(false); });
}

void TManifestMaker::Run() {
  QString folder;
  Worker::synchronize([&] {
    QString base = QvoConfig->archiveBasePath;
    if (!base.endsWith(u'/')) base += u'/';
    folder = base + qvo::volumeText(Volume);
    qvo::openReadingWindow(QStringLiteral("Quarvo Manifest"), 0);
  });
  AppendLogLine(QStringLiteral("CREATE MANIFEST >: Volume ") + qvo::volumeText(Volume) +
                QStringLiteral(", please wait..."));
  const QByteArray path = QFile::encodeName(folder);
  const qvo::VolumeListing listing = qvo::listVolume(path);
  qvo::HashOptions options;
  // With no cancel flag, no Cancel can stop this hashing.
  options.cancel = nullptr;
  const qvo::ManifestBuild build = qvo::hashVolume(path, listing, options);
  for (const QString& e : build.errors) AppendLogLine(QStringLiteral(" Error on reading -> ") + e);
  // A build that is not complete writes nothing; the error lines above name the files that failed.
  if (!build.complete()) {
    AppendLogLine(QStringLiteral(" Manifest not written : some files could not be read !"));
    return Finish(false);
  }
  const QString comment = qvo::afterArchivingComment(QDate::currentDate().toString(Qt::ISODate));
  QString problem;
  // replace is false, so an existing manifest is never overwritten and writeManifest reports it as
  // already there.
  if (!qvo::writeManifest(path, qvo::manifestText(build.entries, comment), false, &problem)) {
    AppendLogLine(QStringLiteral(" Failed on writing the manifest : ") + problem + QStringLiteral(" !"));
    return Finish(false);
  }
  AppendLogLine(QStringLiteral(" Manifest ") + QString::fromLatin1(qvo::ManifestName) + QStringLiteral(" written : ") +
                qvo::formatCount(qint64(build.entries.size())) + QStringLiteral(" files."));
  // The manifest is one more file of the archive base: the fingerprint takes
  // it, as archiving's own manifests are counted.
  struct stat st;
  const QByteArray manifest = path + '/' + qvo::ManifestName;
  bool stored = false;
  // The size comes from a stat of the written file, so the fingerprint grows by the manifest's
  // real byte count and one file; the folder count stays the same.
  if (::stat(manifest.constData(), &st) == 0) {
    Worker::synchronize([&] {
      try {
        // An exception here is swallowed: stored stays false, and the log line asks for an update
        // from the archive check.
        QvoConfig->UpdateFingerprint(QvoConfig->archiveSize + st.st_size, QvoConfig->archiveFilesCount + 1,
                                     QvoConfig->archiveFoldersCount);
        stored = true;
      } catch (...) {
      }
    });
  }
  AppendLogLine(stored ? QStringLiteral(" Archive fingerprint updated with the manifest.")
                       : QStringLiteral(" Unable to update the archive fingerprint ! Please, update it from the archive check."));
  Finish(true);
}

void TManifestMaker::Finish(bool success) {
  Result_ = success ? Written : NotWritten;
  qvo::closeReadingWindow({success ? QStringLiteral("\nMANIFEST RESULT >: Manifest successfully created.")
                                   : QStringLiteral("\nMANIFEST RESULT >: Fail ! No manifest written !"),
                           qvo::EndLine(success)});
}
