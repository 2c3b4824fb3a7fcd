// One long process at a time. The copy engine's users, the cataloguer, the
// integrity check, the archive scan, archiving, import, export, emptying the
// trash and pasting files all set the one guard before their command returns
// and clear it when their worker has ended. While it is set, a second long
// command, Exit and the end of the session are refused with a message: the
// processes share one progress window and one catalogue connection, and
// leaving the program under a running copy would cut the user's files in half.
#pragma once

#include <QString>
#include <functional>

namespace qvo {

class ProcessGuard {
 public:
  // Sets the guard; false when it was already set. GUI thread.
  [[nodiscard]] static bool tryAcquire();
  // Clears it. GUI thread.
  static void release();
  // True while a process runs. Any thread.
  [[nodiscard]] static bool isSet();
};

// Told on the GUI thread each time a long process has ended (the document
// index then reads what the process added, moved or deleted).
void setProcessEndedHandler(std::function<void()> handler);

// Told by a short command that added, renamed or deleted files outside a
// long process (a new memo, a rename, a scan saved): the same handler runs.
// GUI thread.
void filesChanged();

// The refusal shown while a process runs.
QString processRunningText();

// True when no process runs; otherwise shows the refusal (caption "Quarvo")
// and returns false. For Exit, the end of the session and every long command.
[[nodiscard]] bool NoProcessRunning();

// Starts a long process: the guard is taken (false, and the refusal shown,
// when another process runs), body runs in a worker thread of its own that
// frees itself, and the guard is cleared on the GUI thread once that worker
// has ended, whatever happened in it. A failure escaping body is shown in the
// error box. GUI thread; body may wait for workers of its own (the copy
// engine) but never touches windows or the catalogue outside synchronized
// steps.
bool StartProcess(std::function<void()> body);

}  // namespace qvo
