/*
 * Holds the shared state of the copy window: the view the GUI puts in place, the close and hold
 * flags, and the cancel flag the engine thread reads. Both log helpers reach the view through
 * Worker::synchronize and do nothing while no view is in place. The save helper writes the log
 * through QSaveFile, so the target file is replaced only by a complete write.
 */
#include "transfer/copyprogress.h"

#include "platform/localeformat.h"
#include "platform/worker.h"

#include <QSaveFile>

namespace qvo {

bool CopyWindowMayClose = true;
bool CopyWindowHeld = false;
std::atomic<bool> CopyCancelRequested{false};

namespace {
CopyProgressView* currentView = nullptr;
}

CopyProgressView* copyProgressView() { return currentView; }
void setCopyProgressView(CopyProgressView* view) { currentView = view; }

QString CopyStartLine() { return QStringLiteral("COPY START >: Starting copy at ") + logTimeStamp(); }

QString EndLine(bool success) {
  return (success ? QStringLiteral("END >: Successfully terminated ---> At ")
                  : QStringLiteral("END >: Unsuccessfully terminated ---> At ")) +
         logTimeStamp();
}

void AppendLogLine(const QString& line) {
  Worker::synchronize([&] {
    if (CopyProgressView* view = copyProgressView()) view->appendLine(line);
  });
}

void ExpandLogWindow() {
  Worker::synchronize([] {
    if (CopyProgressView* view = copyProgressView()) view->expandWindow();
  });
}

bool SaveLogFile(const QString& path, const QStringList& lines) {
  QByteArray bytes;
  for (const QString& line : lines) {
    bytes += line.toUtf8();
    bytes += "\r\n";
  }
  // Bytes go to a temporary file; only commit replaces path, and cancelWriting after a short write
  // leaves the old file untouched.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace qvo
