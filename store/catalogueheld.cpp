#include "store/catalogueheld.h"

#include "platform/dialogs.h"
#include "platform/services.h"
#include "platform/session.h"
#include "platform/uncaught.h"
#include "store/connection.h"
#include "store/dberror.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <sqlite3.h>

#include <optional>

namespace qvo {

namespace {

// A try waits this long inside SQLite, with the program not answering...
constexpr int kTryWaitMs = 50;
// ...and the event loop runs this long between two tries.
constexpr int kPauseMs = 100;

std::function<void(bool)>& waitShown() {
  static std::function<void(bool)> shown;
  return shown;
}

// The wait cursor for the life of the object, once started.
class WaitCursor {
 public:
  WaitCursor() = default;
  ~WaitCursor() {
    if (shown_ && waitShown()) waitShown()(false);
  }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
  void show() {
    if (shown_) return;
    shown_ = true;
    if (waitShown()) waitShown()(true);
  }

 private:
  bool shown_ = false;
};

// Lets the program's events run for ms: painting, timers, queued calls; the
// user's input is kept for later, so nothing starts a second save meanwhile.
void pauseWithEvents(int ms) {
  if (QCoreApplication::instance() == nullptr || QThread::currentThread() != QCoreApplication::instance()->thread()) {
    QThread::msleep(static_cast<unsigned long>(ms));
    return;
  }
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// Runs save until it passes or the wait is over: the last refusal, or none
// when it passed.
std::optional<DbError> tryUntilFree(Connection& db, const std::function<void()>& save, bool ownsTransaction) {
  WaitCursor cursor;
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    try {
      const ShortBusyWait brief(kTryWaitMs);
      save();
      return std::nullopt;
    } catch (const DbError& e) {
      if (!e.catalogueHeld()) throw;
      if (ownsTransaction) db.rollbackOpenTransaction();
      if (waited.elapsed() >= db.busyTimeoutMs()) return e;
    }
    cursor.show();
    pauseWithEvents(kPauseMs);
  }
}

}  // namespace

void setCatalogueWaitShown(std::function<void(bool waiting)> shown) { waitShown() = std::move(shown); }

bool SaveWhileCatalogueHeld(Connection& db, const std::function<void()>& save) {
  // A transaction already open belongs to the caller: only one that save
  // opens is rolled back before a wait.
  const bool ownsTransaction = db.handle() == nullptr || sqlite3_get_autocommit(db.handle()) != 0;
  for (;;) {
    const std::optional<DbError> held = tryUntilFree(db, save, ownsTransaction);
    if (!held) return true;
    qWarning().noquote() << "Quarvo:" << held->message();
    if (ShutdownPending()) return false;
    const MessageRequest box{held->userText(), applicationTitle(), MsgIcon::Warning, Retry | Cancel, Retry, false,
                             held->message()};
    if (dialogs().message(box) != Retry) return false;
  }
}

bool SaveKeepingWindow(Connection& db, const std::function<void()>& save) noexcept {
  try {
    return SaveWhileCatalogueHeld(db, save);
  } catch (...) {
    reportUncaught(std::current_exception());
    return false;
  }
}

}  // namespace qvo
