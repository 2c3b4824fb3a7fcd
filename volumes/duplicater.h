// The duplicater: an archived subject copied back into the current volume as
// a new subject with the next order number, its folder copied, its tasks
// moved to the copy and the copy followed up. The archived subject and its
// folder stay as they are.
//
// The catalogue steps and the new folder come together before anything is
// copied: the archived folder must be there first, the new row's id is the
// one its insert made, the new folder is made exclusively (never one that
// already holds something), and a failure in any of them leaves the catalogue
// and the common base as they were, with a message saying so.
#pragma once

#include "platform/worker.h"

#include <QString>
#include <functional>

class TDuplicater : public qvo::Worker {
  Q_OBJECT
 public:
  enum : int {
    Copied = 0,
    CopyFailed = 1,  // the subject was created, its files copy had errors or was cancelled
    NotCreated = 2,  // refused or failed before the copy: nothing changed
  };

  // What the program does once the subject is created and its copy ended,
  // on the GUI thread: the search shows the new volume with the copy
  // selected, and the copy window is closed when the copy succeeded.
  using ShowCopy = std::function<void(int newVolume, qint64 newId, bool copied)>;

  // Created suspended with the archived subject's id, then started as the
  // program's one process (StartWorkerProcess).
  TDuplicater(qint64 oldId, ShowCopy showCopy) : OldId(oldId), showCopy_(std::move(showCopy)) {}

  int Result() const { return Result_; }
  qint64 NewId() const { return NewId_; }

 protected:
  void Execute() override;

 private:
  // Synchronized steps.
  void CreateSubject();
  void Finish();

  qint64 OldId;
  qint64 NewId_ = 0;
  int OldVolume = 0;
  int OldOrderNumber = 0;
  int NewVolume = 0;
  int MaxOrder = 0;
  QString SourceFolder;
  QString TargetFolder;
  QString failure_;
  ShowCopy showCopy_;
  int Result_ = NotCreated;
};
