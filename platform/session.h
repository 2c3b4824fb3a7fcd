// Whether the desktop session is ending (logout, shutdown). The program's
// run sets where the answer comes from; windows that check what the user
// typed let themselves be closed without asking while it is true.
#pragma once

#include <functional>

namespace qvo {

// False when no source is set.
bool ShutdownPending();
void setShutdownPendingSource(std::function<bool()> source);

}  // namespace qvo
