/*
 * Moves a worker's synchronized steps onto the GUI thread and keeps the failure that ends its run
 * as text; a failing step is reported there first, then rethrown in the worker as StepFailed.
 */
#include "platform/worker.h"

#include "platform/uncaught.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace qvo {

void Worker::synchronize(const std::function<void()>& step) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() == app->thread()) {
    step();
    return;
  }
  std::exception_ptr failure;
  // The worker waits until the step is over, so the references the lambda holds stay alive and
  // failure is set before it is read.
  QMetaObject::invokeMethod(
      app,
      [&] {
        try {
          step();
        } catch (...) {
          failure = std::current_exception();
          reportUncaught(failure);
        }
      },
      Qt::BlockingQueuedConnection);
  if (failure) throw StepFailed(exceptionText(failure));
}

void Worker::run() {
  try {
    Execute();
  } catch (const StepFailed& e) {
    failed_ = true;
    failureShown_ = true;
    failureText_ = e.message();
  } catch (...) {
    failed_ = true;
    failureText_ = exceptionText(std::current_exception());
  }
}

}  // namespace qvo
