#include "platform/uncaught.h"

#include "platform/dialogs.h"
#include "platform/services.h"

#include <QDebug>
#include <new>

namespace qvo {

namespace {
std::function<void()>& cleanupHook() {
  static std::function<void()> hook;
  return hook;
}
}  // namespace

QString exceptionText(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    return QStringLiteral("Out of memory");
  } catch (const std::exception& e) {
    // Our own failures carry UTF-8 messages.
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("Unknown error");
  }
}

QString userText(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const ExplainedFailure& e) {
    return e.userText();
  } catch (...) {
    return exceptionText(failure);
  }
}

void setUncaughtCleanup(std::function<void()> cleanup) { cleanupHook() = std::move(cleanup); }

void reportUncaught(std::exception_ptr failure) noexcept {
  try {
    const QString raw = exceptionText(failure);
    const QString text = userText(failure);
    // The raw message is what a helper needs: it is kept in the log, and in
    // the box's details when the text says it in other words.
    const QString details = text == raw ? QString() : raw;
    qWarning().noquote() << "Quarvo:" << raw;
    try {
      if (cleanupHook()) cleanupHook()();
    } catch (...) {
      // The clean-up found nothing more it could do; the message still shows.
    }
    if (services().dialogs) {
      dialogs().message(MessageRequest{text, applicationTitle(), MsgIcon::Critical, Ok, Ok, false, details});
    }
  } catch (...) {
    // Showing the box failed as well: nothing is left to do but go on.
  }
}

}  // namespace qvo
