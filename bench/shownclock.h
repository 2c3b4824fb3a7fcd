// How the start-up benchmark's programs tell when their main window is on
// the screen: at its first paint they print the monotonic clock (the clock the
// benchmark started them by) and end.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <chrono>
#include <cstdio>

class ShownClock : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !done_) {
      done_ = true;
      const auto now = std::chrono::steady_clock::now().time_since_epoch();
      std::printf("shown %lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
      std::fflush(stdout);
      QCoreApplication::exit(0);
    }
    return false;
  }

 private:
  bool done_ = false;
};
