// Synchronized steps of worker threads and the cancel flag.
#include "scripteddialogs.h"

#include "platform/processguard.h"
#include "platform/uncaught.h"
#include "platform/worker.h"
#include "platform/workerprocess.h"
#include "store/dberror.h"

#include <QtTest>
#include <sqlite3.h>
#include <functional>

namespace {

// A worker whose body the test gives.
class BodyWorker : public qvo::Worker {
 public:
  // Must be set before start(). Execute runs it on the worker thread and passes the worker itself,
  // so the body can reach isRunning and the cancel flag.
  std::function<void(BodyWorker&)> body;

 protected:
  void Execute() override { body(*this); }
};

}  // namespace

class TestWorker : public QObject {
  Q_OBJECT

 private slots:
  void stepRunsOnGuiThreadWhileWorkerWaits();
  void stepFromGuiThreadRunsAtOnce();
  void cancelStopsBetweenItems();
  void aFailingStepIsReportedAndEndsTheRun();
  void aProcessFailureIsShownOnceWhicheverDoorStartedIt_data();
  void aProcessFailureIsShownOnceWhicheverDoorStartedIt();
};

void TestWorker::stepRunsOnGuiThreadWhileWorkerWaits() {
  QThread* const gui = QThread::currentThread();
  BodyWorker worker;
  QThread* workerThread = nullptr;
  QThread* stepThread = nullptr;
  bool workerRunningDuringStep = false;
  int seenAfterReturn = 0;
  int value = 0;
  worker.body = [&](BodyWorker& self) {
    workerThread = QThread::currentThread();
    // Blocks the worker until the step has run on the GUI thread.
    qvo::Worker::synchronize([&] {
      stepThread = QThread::currentThread();
      workerRunningDuringStep = self.isRunning();
      value = 42;
    });
    // Written on the GUI thread before synchronize returned.
    seenAfterReturn = value;
  };
  worker.start();
  // The GUI thread keeps serving its event loop; it never waits on the worker.
  QTRY_VERIFY_WITH_TIMEOUT(worker.isFinished(), 10000);
  QVERIFY(workerThread != gui);
  // The step ran on the GUI thread while the worker still counted as running, waiting inside
  // synchronize.
  QCOMPARE(stepThread, gui);
  QVERIFY(workerRunningDuringStep);
  QCOMPARE(seenAfterReturn, 42);
}

void TestWorker::stepFromGuiThreadRunsAtOnce() {
  QThread* stepThread = nullptr;
  // Called from the GUI thread itself, synchronize runs the step inline before returning.
  qvo::Worker::synchronize([&] { stepThread = QThread::currentThread(); });
  QCOMPARE(stepThread, QThread::currentThread());
}

void TestWorker::cancelStopsBetweenItems() {
  BodyWorker worker;
  QVERIFY(!worker.cancelRequested());
  QStringList done;
  worker.body = [&](BodyWorker& self) {
    // Cancellation is checked only before each item, so an item already in progress finishes
    // first.
    for (int item = 1; item <= 10 && !self.cancelRequested(); ++item) {
      // The progress window's Cancel button is pressed on the GUI thread while
      // item 3 is reported.
      qvo::Worker::synchronize([&] {
        done << QString::number(item);
        // The flag is set inside the step, before the worker resumes, so the check before item 4
        // sees it and done stops at 3.
        if (item == 3) self.requestCancel();
      });
    }
  };
  worker.start();
  QTRY_VERIFY_WITH_TIMEOUT(worker.isFinished(), 10000);
  QCOMPARE(done, (QStringList{"1", "2", "3"}));
  QVERIFY(worker.cancelRequested());
}

void TestWorker::aFailingStepIsReportedAndEndsTheRun() {
  qvo::test::TestServices services;
  BodyWorker worker;
  QThread* reportedOn = nullptr;
  bool stepFailureSeenByWorker = false;
  bool reachedAfterFailure = false;
  worker.body = [&](BodyWorker&) {
    try {
      // A step that throws is reported on the GUI thread. It then reaches the worker as StepFailed
      // carrying the message, which the body may catch before going on.
      qvo::Worker::synchronize([&] {
        reportedOn = QThread::currentThread();
        throw qvo::DbError(QStringLiteral("move_tasks: database is locked"), SQLITE_BUSY, QStringLiteral("/q/c.quarvo"), true);
      });
    } catch (const qvo::StepFailed& e) {
      stepFailureSeenByWorker = e.message() == QStringLiteral("move_tasks: database is locked");
    }
    // A failure the body does not catch ends the run, not the program.
    qvo::Worker::synchronize(
        [] { throw qvo::DbError(QStringLiteral("Last_ID: disk I/O error"), SQLITE_IOERR_READ, QStringLiteral("/q/c.quarvo"), false); });
    // Never reached: the second step's failure leaves the body uncaught and ends Execute, which
    // failed() and failureText() then record.
    reachedAfterFailure = true;
  };
  worker.start();
  QTRY_VERIFY_WITH_TIMEOUT(worker.isFinished(), 10000);
  QCOMPARE(reportedOn, QThread::currentThread());
  QVERIFY(stepFailureSeenByWorker);
  QVERIFY(!reachedAfterFailure);
  QVERIFY(worker.failed());
  QCOMPARE(worker.failureText(), QStringLiteral("Last_ID: disk I/O error"));
  // Each failure was shown on the GUI thread as the error box, in words, the
  // database's own message in its details.
  QCOMPARE(services.dialogs->messageTexts(),
           (QStringList{"The catalogue is in use by another program (/q/c.quarvo). Close it and try again.",
                        "Quarvo could not read its catalogue.\nThe disk that holds the catalogue reported an error "
                        "(/q/c.quarvo): check the disk and try again."}));
  // details carries the database's raw message, while the box text is the worded one.
  QCOMPARE(services.dialogs->shown().first().details, QStringLiteral("move_tasks: database is locked"));
  QCOMPARE(services.dialogs->shown().last().details, QStringLiteral("Last_ID: disk I/O error"));
  QCOMPARE(services.dialogs->shown().first().caption, QStringLiteral("Quarvo"));
  QCOMPARE(services.dialogs->shown().first().icon, qvo::MsgIcon::Critical);
}

// Crosses the two ways of starting a process with the two places a failure can arise: inside a
// step or in the body itself.
void TestWorker::aProcessFailureIsShownOnceWhicheverDoorStartedIt_data() {
  QTest::addColumn<bool>("workerDoor");
  QTest::addColumn<bool>("inStep");
  QTest::newRow("worker class, failing step") << true << true;
  QTest::newRow("worker class, failing body") << true << false;
  QTest::newRow("process body, failing step") << false << true;
  QTest::newRow("process body, failing body") << false << false;
}

void TestWorker::aProcessFailureIsShownOnceWhicheverDoorStartedIt() {
  QFETCH(bool, workerDoor);
  QFETCH(bool, inStep);
  qvo::test::TestServices services;
  const QString text = QStringLiteral("the target folder refused the file");
  // In a step, the failure is thrown on the GUI thread and reaches the body as it leaves
  // synchronize.
  auto fail = [inStep, text] {
    if (inStep)
      qvo::Worker::synchronize([text] { throw std::runtime_error(text.toStdString()); });
    else
      throw std::runtime_error(text.toStdString());
  };
  bool finishedRan = false;
  if (workerDoor) {
    auto* worker = new BodyWorker;
    worker->body = [fail](BodyWorker&) { fail(); };
    // The second argument runs once the worker has ended. finishedRan shows it ran even after a
    // failure.
    QVERIFY(qvo::StartWorkerProcess(worker, [&finishedRan] { finishedRan = true; }));
  } else {
    QVERIFY(qvo::StartProcess(fail));
    // StartProcess takes no such callback, so the flag is set by hand to keep the checks the same
    // for both ways.
    finishedRan = true;
  }
  QVERIFY(qvo::ProcessGuard::isSet());
  QTRY_VERIFY_WITH_TIMEOUT(!qvo::ProcessGuard::isSet(), 10000);
  QVERIFY(finishedRan);
  // Exactly one dialog is shown, so a failure in a step that then leaves the body is not shown
  // twice.
  QCOMPARE(services.dialogs->messageTexts(), QStringList{text});
  QCOMPARE(services.dialogs->shown().first().icon, qvo::MsgIcon::Critical);
  QVERIFY(services.dialogs->shown().first().onGuiThread);
}

QTEST_GUILESS_MAIN(TestWorker)
#include "tst_worker.moc"
