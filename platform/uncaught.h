// What happens to a failure that no command caught: whatever it left
// half-written is undone, the user sees the failure's own message in an error
// box, and the program goes on. Commands are connected through command() and
// workers' synchronized steps pass through the same door, so no failure ever
// reaches the event loop or ends the program.
#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <stdexcept>
#include <utility>

namespace qvo {

// A failure that can say in the user's words what failed, why, and what to do.
// Its own message (what() as UTF-8: a statement's name and the database's
// text) is for the box's details and the log, never for the box's text.
class ExplainedFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  virtual QString userText() const = 0;
};

// The text of a failure: the database's or the system's own message.
QString exceptionText(std::exception_ptr failure);

// What the user is shown of a failure: the failure's own words for an
// explained failure, else its message.
QString userText(std::exception_ptr failure);

// Undoes what the failure left half-written (the hook set by the program: the
// catalogue's open transaction is rolled back), writes the failure's own
// message to the log, then shows the error box: the user's text, caption
// "Quarvo", error icon, and for an explained failure its own message in the
// details. Never throws. GUI thread only.
void reportUncaught(std::exception_ptr failure) noexcept;

// The clean-up reportUncaught runs first; the program sets it once connected.
void setUncaughtCleanup(std::function<void()> cleanup);

// Runs fn; a failure escaping it is reported as above. False when it failed.
template <typename F>
bool guarded(F&& fn) noexcept {
  try {
    std::forward<F>(fn)();
    return true;
  } catch (...) {
    reportUncaught(std::current_exception());
    return false;
  }
}

// The slot a menu item, button or key calls: fn, guarded. Arguments of the
// signal are dropped.
template <typename F>
auto command(F fn) {
  return [fn = std::move(fn)]() mutable { guarded(fn); };
}

// Thrown in a worker thread when a synchronized step it asked for failed on
// the GUI thread (where the failure was already reported).
class StepFailed : public std::runtime_error {
 public:
  explicit StepFailed(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const { return message_; }

 private:
  QString message_;
};

}  // namespace qvo
