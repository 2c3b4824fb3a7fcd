// Base of the program's worker threads. Inputs are set before start and results
// read after; a synchronized step runs on the GUI thread while the worker waits.
#pragma once

#include <QThread>
#include <atomic>
#include <functional>

namespace qvo {

class Worker : public QThread {
  Q_OBJECT
 public:
  using QThread::QThread;

  // Runs the step on the GUI thread and returns when it has finished. Called from
  // the GUI thread itself, it runs the step at once.
  static void synchronize(const std::function<void()>& step);

  void requestCancel() { cancelled_.store(true); }
  bool cancelRequested() const { return cancelled_.load(); }

 private:
  std::atomic<bool> cancelled_{false};
};

}  // namespace qvo
