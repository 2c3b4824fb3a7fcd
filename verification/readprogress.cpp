/*
 * Shared plumbing for the reading windows. runShowingProgress splits work and display across two
 * threads, and the text helpers format progress. openReadingWindow and closeReadingWindow bracket
 * a run: the first resets the close and cancel flags, the second allows the window to close again.
 */
#include "verification/readprogress.h"

#include "platform/localeformat.h"
#include "platform/uncaught.h"
#include "platform/worker.h"
#include "transfer/copyprogress.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace qvo {

void runShowingProgress(const std::function<void()>& work, const std::function<void()>& show,
                        std::chrono::milliseconds interval) {
  auto showing = [&] {
    try {
      show();
    } catch (...) {
    }
  };
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  std::exception_ptr failure;
  // The worker keeps its exception instead of letting it leave the thread, and it sets done under
  // the mutex so the waiting loop cannot miss the wake-up.
  std::thread reader([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    {
      std::lock_guard lock(mutex);
      done = true;
    }
    ended.notify_all();
  });
  for (;;) {
    {
      std::unique_lock lock(mutex);
      // wait_for returns early once done is set, and otherwise after interval; show is then called
      // outside the lock.
      if (ended.wait_for(lock, interval, [&] { return done; })) break;
    }
    showing();
  }
  reader.join();
  // A last show after the join makes the window display the final byte count.
  showing();
  if (failure) std::rethrow_exception(failure);
}

QString readRateText(qint64 done, qint64 total, qint64 elapsedMs) {
  // For example, 500 MB read in 5000 ms out of 2000 MB gives 100.0 MB/s and 15 s left, shown as
  // 00:00:15; under half a second no rate is shown.
  if (elapsedMs < 500 || done <= 0) return QStringLiteral("Measuring speed...");
  const double perSecond = double(done) * 1000.0 / double(elapsedMs);
  const qint64 left = perSecond > 0 ? qint64(double(qMax<qint64>(total - done, 0)) / perSecond) : 0;
  return QStringLiteral("%1 MB/s, %2:%3:%4 left")
      .arg(perSecond / 1e6, 0, 'f', 1)
      .arg(left / 3600, 2, 10, QLatin1Char('0'))
      .arg(left / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(left % 60, 2, 10, QLatin1Char('0'));
}

QString bytesReadText(qint64 done, qint64 total) {
  return formatCount(done) + QStringLiteral(" of ") + formatCount(total) + QStringLiteral(" bytes read");
}

void openReadingWindow(const QString& title, int globalMax) {
  CopyWindowMayClose = false;
  CopyCancelRequested = false;
  if (CopyProgressView* view = copyProgressView()) {
    view->initWindow(title, globalMax);
    view->expandWindow();
  }
}

void closeReadingWindow(const QStringList& lines) {
  Worker::synchronize([&] {
    CopyWindowMayClose = true;
    if (CopyProgressView* view = copyProgressView()) {
      for (const QString& line : lines) view->appendLine(line);
      view->finishWindow();
      view->expandWindow();
    }
  });
}

void runReading(const std::function<void()>& body, const std::function<void()>& finish) {
  try {
    body();
  } catch (...) {
    try {
      AppendLogLine(QStringLiteral(" Error : ") + exceptionText(std::current_exception()));
      finish();
    } catch (...) {
      // The window must never stay closed to the user.
      try {
        Worker::synchronize([] { CopyWindowMayClose = true; });
      } catch (...) {
      }
    }
  }
}

// part*1000/whole truncates and is capped at 1000, and a zero or negative whole gives 0.
int permille(qint64 part, qint64 whole) { return whole <= 0 ? 0 : int(qMin<qint64>(1000, part * 1000 / whole)); }

}  // namespace qvo
