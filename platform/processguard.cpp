#include "platform/processguard.h"

#include "platform/dialogs.h"
#include "platform/worker.h"
#include "platform/workerprocess.h"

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
  void Execute() override { body_(); }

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

void filesChanged() {
  if (processEnded()) processEnded()();
}

bool ProcessGuard::isSet() { return guardSet.load(); }

QString processRunningText() { return QStringLiteral("A process is running, please wait for its end !"); }

bool NoProcessRunning() {
  if (!ProcessGuard::isSet()) return true;
  ShowMessage(processRunningText());
  return false;
}

bool StartProcess(std::function<void()> body) {
  // The one door of every long process: the guard, the worker's end and its
  // failure are handled there alike.
  return StartWorkerProcess(new ProcessWorker(std::move(body)));
}

}  // namespace qvo
