// The reading of archived files as the copy window shows it: a long reading
// runs on threads of its own while the process's thread feeds the bars and
// labels (bytes read, speed, time left) a few times a second.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <chrono>
#include <functional>

namespace qvo {

// How often the bars are fed while the reading goes on.
constexpr std::chrono::milliseconds ReadProgressInterval{200};

// Runs work on a thread of its own and calls show on the calling thread
// every interval while work goes on, and once more when it has ended, so
// that the bars show where it ended; returns as soon as it has ended (a short
// reading is never held up to the next repaint). What work throws is thrown
// here once it has ended; what show throws stops nothing (the bars merely
// stay as they are).
void runShowingProgress(const std::function<void()>& work, const std::function<void()>& show,
                        std::chrono::milliseconds interval = ReadProgressInterval);

// "<x.x> MB/s, hh:mm:ss left" from what was read since the start, or
// "Measuring speed..." during the first half second.
QString readRateText(qint64 done, qint64 total, qint64 elapsedMs);

// "<n> of <total> bytes read".
QString bytesReadText(qint64 done, qint64 total);

// A bar's position in thousandths.
int permille(qint64 part, qint64 whole);

// The copy window as the readings of archived files ("Verify archive
// contents...", "Create manifest") hold it. On the GUI thread: the run
// begins, its title shown, Cancel reset, the window kept open and expanded.
void openReadingWindow(const QString& title, int globalMax);
// From the reading's thread: the result lines, then the window given back to
// the user ("Close" and "Save..." enabled).
void closeReadingWindow(const QStringList& lines);
// A reading's whole run: what body throws unforeseen is an error line of the
// log, then finish() ends the run as a failure; the window is given back to
// the user whatever happens.
void runReading(const std::function<void()>& body, const std::function<void()>& finish);

}  // namespace qvo
