// Long processes through the one guard: a second is refused while the first
// runs, the guard is cleared once the worker has ended whatever happened in
// it, and a failure escaping the worker is shown, never ending the program.
#include "scripteddialogs.h"

#include "platform/processguard.h"

#include <QSemaphore>
#include <QtTest>
#include <stdexcept>

using namespace qvo;

class ProcessGuardTest : public QObject {
  Q_OBJECT

 private slots:
  void oneProcessAtATime() {
    test::TestServices services;
    QSemaphore release;
    std::atomic<bool> ran{false};
    QVERIFY(!ProcessGuard::isSet());
    QVERIFY(StartProcess([&] {
      release.acquire();
      ran = true;
    }));
    QVERIFY(ProcessGuard::isSet());
    QVERIFY(!NoProcessRunning());
    QVERIFY(!StartProcess([] { QFAIL("a second process ran"); }));
    QCOMPARE(services.dialogs->messageTexts(),
             (QStringList{processRunningText(), processRunningText()}));
    QCOMPARE(processRunningText(), QStringLiteral("A process is running, please wait for its end !"));
    release.release();
    QVERIFY(QTest::qWaitFor([] { return !ProcessGuard::isSet(); }, 10000));
    QVERIFY(ran);
    QVERIFY(NoProcessRunning());
    QCOMPARE(services.dialogs->shown().size(), 2);
  }

  void aFailureInTheWorkerIsShownAndClearsTheGuard() {
    test::TestServices services;
    QVERIFY(StartProcess([] { throw std::runtime_error("cannot read the folder"); }));
    QVERIFY(QTest::qWaitFor([] { return !ProcessGuard::isSet(); }, 10000));
    QCOMPARE(services.dialogs->messageTexts(), QStringList{"cannot read the folder"});
    QCOMPARE(services.dialogs->shown().constFirst().icon, MsgIcon::Critical);
    QVERIFY(StartProcess([] {}));
    QVERIFY(QTest::qWaitFor([] { return !ProcessGuard::isSet(); }, 10000));
  }
};

QTEST_GUILESS_MAIN(ProcessGuardTest)
#include "tst_processguard.moc"
