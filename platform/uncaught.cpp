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

void setUncaughtCleanup(std::function<void()> cleanup) { cleanupHook() = std::move(cleanup); }

void reportUncaught(std::exception_ptr failure) noexcept {
  try {
    const QString text = exceptionText(failure);
    try {
      if (cleanupHook()) cleanupHook()();
    } catch (...) {
      // The clean-up found nothing more it could do; the message still shows.
    }
    if (services().dialogs)
      dialogs().message(MessageRequest{text, applicationTitle(), MsgIcon::Critical, Ok, Ok, false});
    else
      qWarning().noquote() << text;
  } catch (...) {
    // Showing the box failed as well: nothing is left to do but go on.
  }
}

}  // namespace qvo
