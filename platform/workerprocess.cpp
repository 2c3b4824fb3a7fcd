#include "platform/workerprocess.h"

#include "platform/dialogs.h"
#include "platform/processguard.h"
#include "platform/uncaught.h"
#include "platform/worker.h"

#include <QCoreApplication>

namespace qvo {

bool StartWorkerProcess(Worker* worker, std::function<void()> finished) {
  if (!ProcessGuard::tryAcquire()) {
    delete worker;
    ShowMessage(processRunningText());
    return false;
  }
  // Queued to the GUI thread: the guard stays set until the worker's last
  // synchronized step is over and its thread has ended.
  QObject::connect(worker, &QThread::finished, QCoreApplication::instance(), [worker, finished = std::move(finished)] {
    if (finished) finished();
    // A synchronized step's failure was shown when the step failed: once is
    // enough.
    const bool unreported = worker->failed() && !worker->failureShown();
    const QString text = worker->failureText();
    worker->deleteLater();
    ProcessGuard::release();
    if (unreported) reportUncaught(std::make_exception_ptr(StepFailed(text)));
  });
  worker->start();
  return true;
}

}  // namespace qvo
