/*
 * Verifies archived volumes on a worker thread. Run picks the volumes inside Worker::synchronize
 * and adds up each volume's listed bytes. It then passes each volume to VerifyOne, logs the report
 * and stores the outcome through Record. VerifyOne reads on another thread while this one calls
 * ShowProgress, which adds bytesBefore_ to the shared bytesDone_ counter and measures the sum
 * against totalBytes_. Run sets Result_ before each of its own Finish calls.
 */
#include "verification/archiveverifier.h"

#include "platform/localeformat.h"
#include "platform/uncaught.h"
#include "store/config.h"
#include "store/datamodule.h"
#include "subjects/subjectfolders.h"
#include "transfer/copyprogress.h"
#include "verification/readprogress.h"
#include "verification/verificationstore.h"

#include <QDateTime>
#include <QFile>
#include <sqlite3.h>

using qvo::AppendLogLine;
using qvo::Worker;

namespace {

qint64 now() { return QDateTime::currentMSecsSinceEpoch(); }

}  // namespace

void TArchiveVerifier::Execute() {
  // runReading logs any exception out of Run and then calls this closer, so the window still ends
  // with a failure line.
  qvo::runReading([this] { Run(); },
                  [this] { Finish(QStringLiteral("\nVERIFY RESULT >: Fail ! The verification could not be completed !"), false); });
}

void TArchiveVerifier::Run() {
  Worker::synchronize([this] {
    ArchiveBase = QvoConfig->archiveBasePath;
    if (!ArchiveBase.endsWith(u'/')) ArchiveBase += u'/';
    if (Volume != 0) {
      volumes_.push_back(Volume);
    } else {
      const int current = CurrentVolume();
      qvo::Statement& q = *DataModule1->req_volumes;
      q.Close();
      q.Open();
      const int col = q.rows().columnIndex(u"volume");
      for (int i = 0; i < q.RecordCount(); ++i) {
        const int v = q.rows().text(i, col).toInt();
        // Entries for volume 0 and for the current or later volumes are skipped.
        if (v != 0 && v < current) volumes_.insert(volumes_.begin(), v);  // oldest first
      }
    }
    qvo::openReadingWindow(QStringLiteral("Quarvo Verifier"), 1000);
  });
  AppendLogLine(QStringLiteral("VERIFY START >: Starting verification at ") + qvo::logTimeStamp());
  if (volumes_.empty()) {
    Result_ = NothingToVerify;
    return Finish(QStringLiteral("\nVERIFY RESULT >: No archived volume to verify."), true);
  }
  // Every volume is listed before any is read, so totalBytes_ is known from the first progress
  // step; sizes[i] stays aligned with volumes_[i].
  std::vector<qint64> sizes;
  for (int v : volumes_) {
    const qvo::VolumeListing listing = qvo::listVolume(QFile::encodeName(ArchiveBase + qvo::volumeText(v)));
    sizes.push_back(listing.bytes);
    totalBytes_ += listing.bytes;
  }
  startedAt_ = now();
  bool differences = false;
  for (size_t i = 0; i < volumes_.size(); ++i) {
    const int v = volumes_[i];
    AppendLogLine(QStringLiteral("\nVERIFYING VOLUME ") + qvo::volumeText(v) + QStringLiteral(" >: Please wait..."));
    const qvo::VolumeVerification result = VerifyOne(v, QFile::encodeName(ArchiveBase + qvo::volumeText(v)), sizes[i]);
    for (const QString& line : qvo::verificationReport(v, result)) AppendLogLine(line);
    Record(v, result);
    // This is added only after the volume is done, so ShowProgress counts it once: after a 3 GB
    // volume, 0.5 GB into a 1 GB one gives 3.5 of 4 GB, or 875 permille.
    bytesBefore_ += sizes[i];
    // A cancelled volume is still reported and recorded before the run stops; later volumes are
    // not read.
    if (result.cancelled) {
      Result_ = Cancelled;
      return Finish(QStringLiteral("\nVERIFY RESULT >: Aborted by User !"), false);
    }
    // Differences do not stop the run: every volume is read, and the flag only chooses the final
    // line.
    if (!result.sound()) differences = true;
  }
  Result_ = differences ? Differences : AllSound;
  Finish(differences ? QStringLiteral("\nVERIFY RESULT >: Differences found ! See the lines above.")
                     : QStringLiteral("\nVERIFY RESULT >: Every verified volume is sound."),
         !differences);
}

qvo::VolumeVerification TArchiveVerifier::VerifyOne(int volume, const QByteArray& folder, qint64 volumeBytes) {
  // This is reset for each volume because ShowProgress adds bytesBefore_ for the volumes already
  // done.
  bytesDone_ = 0;
  qvo::HashOptions options;
  options.bytesDone = &bytesDone_;
  // The Cancel button's flag, polled between reads.
  options.cancel = &qvo::CopyCancelRequested;
  qvo::VolumeVerification result;
  std::atomic<bool> done{false};
  Worker::synchronize([volume] {
    if (qvo::CopyProgressView* view = qvo::copyProgressView())
      view->showPhase(QStringLiteral("Verifying volume ") + qvo::volumeText(volume) + QStringLiteral("..."), 1000);
  });
  // The reading runs on threads of its own; this one shows the progress, and
  // goes on to the next volume as soon as this one is read.
  qvo::runShowingProgress(
      [&] {
        try {
          // An exception becomes result.problem, so runShowingProgress has no failure to rethrow
          // and the report shows the reason.
          result = qvo::verifyVolume(folder, options);
        } catch (...) {
          result.problem = qvo::exceptionText(std::current_exception());
        }
      },
      [&] {
        try {
          // options.cancel points at CopyCancelRequested, so setting it below stops the hashing at
          // its next read.
          ShowProgress(volume, bytesDone_.load(), volumeBytes);
        } catch (...) {
          // A window that cannot be fed ends the reading as Cancel would.
          qvo::CopyCancelRequested = true;
        }
      });
  return result;
}

void TArchiveVerifier::ShowProgress(int volume, qint64 volumeDone, qint64 volumeBytes) {
  const qint64 done = bytesBefore_ + volumeDone;
  const QString read = qvo::bytesReadText(done, totalBytes_);
  const QString rate = qvo::readRateText(done, totalBytes_, now() - startedAt_);
  const int inVolume = qvo::permille(volumeDone, volumeBytes);
  const int overall = qvo::permille(done, totalBytes_);
  Worker::synchronize([=] {
    if (qvo::CopyProgressView* view = qvo::copyProgressView()) {
      view->showStep(inVolume, read, rate);
      view->setGlobalPosition(overall);
    }
  });
}

void TArchiveVerifier::Record(int volume, const qvo::VolumeVerification& v) {
  qvo::VerificationRecord record;
  record.volume = volume;
  record.outcome = qvo::verificationOutcome(v);
  record.filesChecked = v.filesChecked;
  record.differences = qint64(v.findings.size() + v.refused.size());
  QString failure;
  Worker::synchronize([&] {
    try {
      // A catalogue write that fails is caught and logged, so one volume's record cannot end the
      // whole verification.
      qvo::recordVerification(DataModule1->ADOConnection1, record);
    } catch (...) {
      failure = qvo::exceptionText(std::current_exception());
    }
  });
  if (!failure.isEmpty())
    AppendLogLine(QStringLiteral(" Unable to record the verification in the catalogue : ") + failure);
}

void TArchiveVerifier::Finish(const QString& resultLine, bool success) {
  qvo::closeReadingWindow({resultLine, qvo::EndLine(success)});
}
