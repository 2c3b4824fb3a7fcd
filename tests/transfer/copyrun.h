// Running the copy engine as a process does: from a worker thread of its own,
// the GUI event loop serving the engine's steps meanwhile; and reading the
// result log with its time stamps checked.
#pragma once

#include "platform/processguard.h"
#include "transfer/copyengine.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QtTest>
#include <atomic>
#include <functional>
#include <memory>

namespace qvo::test {

// Runs the job to its end; the engine's result code, -1 when it never ended.
// after, when given, runs in the process's worker once the engine is done,
// as the processes that use the engine append their own lines.
// digests, when given, receives the checksums the engine took.
inline int runCopy(CopyJob job, std::function<void(int)> after = {}, std::vector<FileDigests>* digests = nullptr) {
  auto result = std::make_shared<std::atomic<int>>(-1);
  if (!StartProcess([job = std::move(job), result, after, digests] {
        const int r = RunCopyEngine(job, digests);
        if (after) after(r);
        result->store(r);
      }))
    return -2;
  if (!QTest::qWaitFor([] { return !ProcessGuard::isSet(); }, 120000)) return -1;
  return result->load();
}

// A log line's time stamp: today in the user's short date format, a blank,
// the time with hours, minutes and seconds and no time zone.
inline bool isLogStamp(const QString& stamp) {
  const QString date = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat) + u' ';
  static const QRegularExpression time(QStringLiteral("^\\d{1,2}[:.]\\d{2}[:.]\\d{2}( ?[AaPp]\\.?[Mm]\\.?)?$"));
  return stamp.startsWith(date) && time.match(stamp.mid(date.size())).hasMatch();
}

// The log with every time stamp checked and written as <stamp>.
inline QStringList normalizedLog(const QStringList& lines) {
  QStringList out;
  const QString start = QStringLiteral("COPY START >: Starting copy at ");
  const QString at = QStringLiteral(" ---> At ");
  for (const QString& line : lines) {
    qsizetype cut = -1;
    if (line.startsWith(start)) cut = start.size();
    else if (line.contains(at)) cut = line.indexOf(at) + at.size();
    if (cut < 0) {
      out << line;
    } else {
      const QString stamp = line.mid(cut);
      out << line.left(cut) + (isLogStamp(stamp) ? QStringLiteral("<stamp>") : QStringLiteral("<bad stamp: ") + stamp + u'>');
    }
  }
  return out;
}

}  // namespace qvo::test
