// Base of the program's worker threads. Inputs are set before start and results
// read after; a synchronized step runs on the GUI thread while the worker waits.
#pragma once

#include <QString>
#include <QThread>
#include <atomic>
#include <functional>

namespace qvo {

class Worker : public QThread {
  Q_OBJECT
 public:
  using QThread::QThread;

  // Runs the step on the GUI thread and returns when it has finished. Called from
  // the GUI thread itself, it runs the step at once. A failure escaping the
  // step is reported on the GUI thread like any uncaught failure (half-written
  // change undone, error box) and then thrown in the worker as StepFailed, so
  // the worker's run ends as a failure.
  static void synchronize(const std::function<void()>& step);

  void requestCancel() { cancelled_.store(true); }
  bool cancelRequested() const { return cancelled_.load(); }

  // Set when the run ended on a failure that Execute did not catch.
  bool failed() const { return failed_; }
  const QString& failureText() const { return failureText_; }
  // The failure that ended the run was a synchronized step's, which the user
  // was already shown when the step failed.
  bool failureShown() const { return failureShown_; }

 protected:
  // The worker's body. A failure escaping it ends the run: it is kept in
  // failureText() and never ends the program.
  virtual void Execute() {}
  void run() override;

 private:
  std::atomic<bool> cancelled_{false};
  bool failed_ = false;
  bool failureShown_ = false;
  QString failureText_;
};

}  // namespace qvo
