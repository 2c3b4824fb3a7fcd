#include "platform/processguard.h"

#include "platform/dialogs.h"
#include "platform/uncaught.h"
#include "platform/worker.h"

#include <QCoreApplication>
#include <atomic>

namespace qvo {

namespace {

std::atomic<bool> guardSet{false};
std::function<void()>& processEnded() {
  static std::function<void()> handler;
  return handler;
}

// The worker of a process started by StartProcess.
class ProcessWorker : public Worker {
 public:
  explicit ProcessWorker(std::function<void()> body) : body_(std::move(body)) {}

 protected:
  void Execute() override {
    try {
      body_();
    } catch (const StepFailed&) {
      // Already shown on the GUI thread when the step failed.
    }
  }

 private:
  std::function<void()> body_;
};

}  // namespace

bool ProcessGuard::tryAcquire() {
  bool expected = false;
  return guardSet.compare_exchange_strong(expected, true);
}

void ProcessGuard::release() {
  guardSet.store(false);
  if (processEnded()) processEnded()();
}

void setProcessEndedHandler(std::function<void()> handler) { processEnded() = std::move(handler); }

bool ProcessGuard::isSet() { return guardSet.load(); }

QString processRunningText() { return QStringLiteral("A process is running, please wait for its end !"); }

bool NoProcessRunning() {
  if (!ProcessGuard::isSet()) return true;
  ShowMessage(processRunningText());
  return false;
}

bool StartProcess(std::function<void()> body) {
  if (!ProcessGuard::tryAcquire()) {
    ShowMessage(processRunningText());
    return false;
  }
  auto* worker = new ProcessWorker(std::move(body));
  // Queued to the GUI thread: the guard stays set until the worker's last
  // synchronized step is over and its thread has ended.
  QObject::connect(worker, &QThread::finished, QCoreApplication::instance(), [worker] {
    const bool failed = worker->failed();
    const QString text = worker->failureText();
    worker->deleteLater();
    ProcessGuard::release();
    if (failed) reportUncaught(std::make_exception_ptr(StepFailed(text)));
  });
  worker->start();
  return true;
}

}  // namespace qvo
