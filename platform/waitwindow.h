// The wait window, as a command that works for a while on the GUI thread
// sees it, and the one guard every use of it goes through.
#pragma once

#include <QString>

namespace qvo {

// Shown with its text (the main window then takes no input), and allowed to
// close and closed.
class WaitWindow {
 public:
  virtual ~WaitWindow() = default;
  virtual void start(const QString& text) = 0;
  virtual void finish() = 0;
};

// Shows the wait window for as long as it lives and closes it however the
// command ends, so that the main window takes input again before any
// failure is shown. A command that shows a message of its own closes it
// first. No window (nullptr): nothing is shown.
class WaitShown {
 public:
  WaitShown(WaitWindow* wait, const QString& text) : wait_(wait) {
    if (wait_ != nullptr) wait_->start(text);
  }
  WaitShown(WaitWindow& wait, const QString& text) : WaitShown(&wait, text) {}
  ~WaitShown() {
    try {
      close();
    } catch (...) {
      // The failure that ends the command is the one the user is told.
    }
  }
  WaitShown(const WaitShown&) = delete;
  WaitShown& operator=(const WaitShown&) = delete;
  void close() {
    if (wait_ == nullptr) return;
    WaitWindow* wait = wait_;
    wait_ = nullptr;
    wait->finish();
  }

 private:
  WaitWindow* wait_;
};

}  // namespace qvo
