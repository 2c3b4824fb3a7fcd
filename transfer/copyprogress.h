// The copy progress window and its result log, as the copy engine and the
// processes that write into the log see them. The window itself (quarvo_gui)
// puts itself in place; every call runs on the GUI thread.
#pragma once

#include <QString>
#include <QStringList>
#include <atomic>

namespace qvo {

class CopyProgressView {
 public:
  virtual ~CopyProgressView() = default;
  // A run begins: header := title, the global bar's range, both bars at 0,
  // the three labels and the log emptied, "Cancel" enabled, "Save..."
  // disabled, the window collapsed and shown.
  virtual void initWindow(const QString& title, int globalMax) = 0;
  // A phase begins: its text, the phase bar's range, position 0, labels emptied.
  virtual void showPhase(const QString& phaseText, int stepMax) = 0;
  // The phase bar's position and the entry being worked on.
  virtual void showStep(int position, const QString& source, const QString& target) = 0;
  virtual void setGlobalPosition(int position) = 0;
  // One line at the end of the log (a text beginning with a line break
  // gives an empty line first).
  virtual void appendLine(const QString& line) = 0;
  virtual void expandWindow() = 0;
  // The run is over: "Close" enabled, "Save..." enabled, both bars at 0,
  // the labels emptied.
  virtual void finishWindow() = 0;
  // A process that keeps the window after the copy (the integrity check):
  // while busy, "Save..." and "Close" are disabled; afterwards both are
  // enabled and the button reads "Close".
  virtual void setBusy(bool busy) = 0;
  // The lines of the log, as they would be saved.
  virtual QStringList logLines() const = 0;
};

// The window in place, or null (the log then goes nowhere).
CopyProgressView* copyProgressView();
void setCopyProgressView(CopyProgressView* view);

// While false the window refuses to close. GUI thread.
extern bool CopyWindowMayClose;
// Set by a process that keeps the window for several workers in turn (the
// archiver): while set, the window refuses to close and "Close" and "Save..."
// stay disabled, whatever a worker that ends in between does. GUI thread.
extern bool CopyWindowHeld;
// Set by the Cancel button; the engine reads it at every step, from its own
// thread, and stops at the next one.
extern std::atomic<bool> CopyCancelRequested;

// Log lines shared by every process.
QString CopyStartLine();                  // "COPY START >: Starting copy at " + stamp
QString EndLine(bool success);            // "END >: Successfully terminated ---> At " + stamp, or Unsuccessfully
// Appends a line to the log from a worker thread (a synchronized step) or
// from the GUI thread.
void AppendLogLine(const QString& line);
// Expands the window so that the log can be read; any thread.
void ExpandLogWindow();

// Writes log lines to a file as the user saves them: UTF-8 without a
// byte-order mark, each line ended by CR LF, the file replaced whole (a
// failed write leaves the old file as it was). False on failure.
[[nodiscard]] bool SaveLogFile(const QString& path, const QStringList& lines);

}  // namespace qvo
