// The reading shown in the copy window: the bars are fed while the reading
// goes on, once more at its end, and the end is not held up to the next
// repaint.
#include "testmain.h"

#include "verification/readprogress.h"

#include <QtTest>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

using namespace qvo;
using namespace std::chrono_literals;

class ReadProgressTest : public QObject {
  Q_OBJECT

 private slots:
  // The reading waits until it has been shown three times: the bars are fed
  // while it goes on, from the calling thread.
  void showsWhileTheReadingGoesOn() {
    std::atomic<int> shown{0};
    const auto caller = std::this_thread::get_id();
    std::thread::id reader;
    bool fromCaller = true;
    runShowingProgress(
        [&] {
          reader = std::this_thread::get_id();
          while (shown.load() < 3) std::this_thread::yield();
        },
        [&] {
          fromCaller = fromCaller && std::this_thread::get_id() == caller;
          ++shown;
        },
        1ms);
    QVERIFY(fromCaller);
    QVERIFY(reader != caller);
    QVERIFY(shown.load() >= 4);  // three while reading or more, one at the end
  }

  // A reading that ends at once returns at once, shown once: with a repaint
  // interval of an hour, any wait for it would never end.
  void aShortReadingIsNotHeldUp() {
    int shown = 0;
    bool read = false;
    runShowingProgress([&] { read = true; }, [&] { ++shown; }, 1h);
    QVERIFY(read);
    QCOMPARE(shown, 1);
  }

  void failuresOfTheReadingReachTheCallerAndOfTheBarsDoNot() {
    int shown = 0;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             runShowingProgress([] { throw std::runtime_error("the disk went away"); }, [&] { ++shown; }, 1h));
    QCOMPARE(shown, 1);
    bool read = false;
    runShowingProgress([&] { read = true; }, [] { throw std::runtime_error("the window could not be drawn"); }, 1h);
    QVERIFY(read);
  }

  void texts_data() {
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<int>("bar");
    QTest::newRow("first half second") << qint64(1000000) << qint64(4000000) << qint64(400) << "Measuring speed..." << 250;
    QTest::newRow("nothing read yet") << qint64(0) << qint64(4000000) << qint64(2000) << "Measuring speed..." << 0;
    QTest::newRow("2 MB/s, 1 s left") << qint64(2000000) << qint64(4000000) << qint64(1000) << "2.0 MB/s, 00:00:01 left" << 500;
    QTest::newRow("hours left") << qint64(1000000) << qint64(7201000000) << qint64(1000) << "1.0 MB/s, 02:00:00 left" << 0;
    QTest::newRow("more read than counted") << qint64(5000000) << qint64(4000000) << qint64(1000) << "5.0 MB/s, 00:00:00 left" << 1000;
    QTest::newRow("nothing to read") << qint64(0) << qint64(0) << qint64(1000) << "Measuring speed..." << 0;
  }

  void texts() {
    QFETCH(qint64, done);
    QFETCH(qint64, total);
    QFETCH(qint64, elapsedMs);
    QFETCH(QString, rate);
    QFETCH(int, bar);
    QCOMPARE(readRateText(done, total, elapsedMs), rate);
    QCOMPARE(permille(done, total), bar);
  }
};

QVO_TEST_MAIN(ReadProgressTest)
#include "tst_readprogress.moc"
