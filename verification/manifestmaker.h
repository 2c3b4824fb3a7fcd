// "Create manifest": the manifest of a volume archived before archiving wrote
// one, made from the files on the archive disk now. Its first line says so.
// The archive fingerprint is renewed by the manifest's one file and its size,
// so that a base that matched its fingerprint still does.
#pragma once

#include "platform/worker.h"

#include <QString>

class TManifestMaker : public qvo::Worker {
  Q_OBJECT
 public:
  enum : int { Written = 0, NotWritten = 1 };
  explicit TManifestMaker(int volume) : Volume(volume) {}
  int Result() const { return Result_; }

 protected:
  void Execute() override;

 private:
  void Run();
  void Finish(bool success);

  int Volume;
  int Result_ = NotWritten;
};

namespace qvo {
// The first comment line of a manifest made after archiving (without "# ").
QString afterArchivingComment(const QString& date);
}
