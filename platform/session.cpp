/*
 * Keeps one replaceable callback telling whether the desktop session is ending.
 */
#include "platform/session.h"

namespace qvo {

namespace {
std::function<bool()>& source() {
  static std::function<bool()> s;
  return s;
}
}  // namespace

bool ShutdownPending() { return source() && source()(); }

void setShutdownPendingSource(std::function<bool()> s) { source() = std::move(s); }

}  // namespace qvo
