// "Verify archive contents...": every archived volume (or one) read file by
// file and compared with its manifest, in the copy window with its result log
// (progress in bytes, speed, time left, Cancel, "Save..."). Each volume's
// outcome is kept in the catalogue. Never writes to the archive disk.
#pragma once

#include "platform/worker.h"
#include "verification/volumecheck.h"

#include <QString>
#include <atomic>
#include <vector>

class TArchiveVerifier : public qvo::Worker {
  Q_OBJECT
 public:
  enum : int { AllSound = 0, Differences = 1, Cancelled = 2, NothingToVerify = 3 };

  // One volume, or 0 for every archived volume (those older than the current one).
  explicit TArchiveVerifier(int volume = 0) : Volume(volume) {}

  // Once the thread has ended.
  int Result() const { return Result_; }

 protected:
  void Execute() override;

 private:
  void Run();
  qvo::VolumeVerification VerifyOne(int volume, const QByteArray& folder, qint64 volumeBytes);
  void ShowProgress(int volume, qint64 volumeDone, qint64 volumeBytes);
  void Record(int volume, const qvo::VolumeVerification& v);
  void Finish(const QString& resultLine, bool success);

  int Volume;
  int Result_ = AllSound;
  QString ArchiveBase;
  std::vector<int> volumes_;
  qint64 totalBytes_ = 0;
  qint64 bytesBefore_ = 0;  // of the volumes already verified
  qint64 startedAt_ = 0;    // ms since the epoch
  std::atomic<qint64> bytesDone_{0};
};
