// The fault campaign over the operations on subjects and on the catalogue:
// each run once to count the calls that change the disk, then once per call
// with that call failed (and for a sample of calls, the program killed there
// and started again on the same folders), each on a fresh fixture, with the
// invariants checked after every run.
#include "campaign.h"
#include "subjectops.h"

#include "catalogue.h"

#include "platform/application.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvo;
using namespace qvo::faults;

class SubjectFaults : public QObject {
  Q_OBJECT

  bool full_ = false;
  std::unique_ptr<QTemporaryDir> dir_;  // made once root is given up

  // A fresh fixture in fixture/data; what it holds.
  Tree fresh(const QString& fixture) {
    QDir(fixture).removeRecursively();
    if (!QDir().mkpath(fixture + QStringLiteral("/data"))) return {};
    makeFixture(QFileInfo(fixture + QStringLiteral("/data")).canonicalFilePath());
    return snapshot(fixture + QStringLiteral("/data"));
  }

 public:
  explicit SubjectFaults(bool full) : full_(full) {}

 private slots:
  void initTestCase() {
    // Read while the build folder is within reach.
    QVERIFY(!test::shippedCatalogueBytes().isEmpty());
    QVERIFY(test::dropRootPrivileges());
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
  }

  void campaign_data() {
    QTest::addColumn<int>("index");
    const QList<Operation> ops = operations(QStringLiteral(QVO_FAULTS_GROUP));
    for (int i = 0; i < ops.size(); ++i) QTest::newRow(qPrintable(ops[i].scenario)) << i;
  }
  void campaign() {
    QFETCH(int, index);
    const Operation op = operations(QStringLiteral(QVO_FAULTS_GROUP)).at(index);
    const QString fixture = QFileInfo(dir_->path()).canonicalFilePath() + u'/' + op.scenario;
    const QString data = fixture + QStringLiteral("/data");
    QElapsedTimer time;
    time.start();

    // The clean run: the calls counted, what success leaves.
    const Tree start = fresh(fixture);
    QVERIFY(!start.isEmpty());
    const ChildRun counted = runChild(op.scenario, fixture, Fault{});
    QVERIFY2(counted.started && !counted.crashed && counted.exitCode == 0,
             qPrintable(op.name + QStringLiteral(": the clean run ended badly: ") + QString::fromLocal8Bit(counted.output)));
    const Tree clean = snapshot(data);
    const QStringList cleanBroken = brokenInvariants(op, data, start, clean, clean, readOutcome(fixture), false, false);
    QVERIFY2(cleanBroken.isEmpty(), qPrintable(op.name + QStringLiteral(", a clean run: ") + cleanBroken.join(u"; ")));
    const long long n = counted.calls();
    QVERIFY2(n > 0, qPrintable(op.name + QStringLiteral(" changed nothing on the disk")));

    QStringList failures;
    const QList<Point> all = points(n, full_);
    for (const Point& point : all) {
      const Tree before = fresh(fixture);
      const ChildRun run = runChild(op.scenario, fixture, Fault{point.at, point.kind});
      const bool killed = run.hit && run.hit->killed;
      const bool failed = run.hit && run.hit->failed;
      const QString where = op.name + QStringLiteral(", ") + run.callText(point.at) + QStringLiteral(" with ") + point.kind + QStringLiteral(": ");
      if (!run.endedBadly().isEmpty()) {
        failures << where + run.endedBadly();
        continue;
      }
      if (killed) {
        // The program started again on the same folders.
        const ChildRun again = runChild(QStringLiteral("restart"), fixture, Fault{});
        if (!again.endedBadly().isEmpty()) failures << where + QStringLiteral("started again after the kill, ") + again.endedBadly();
      }
      for (const QString& broken : brokenInvariants(op, data, before, clean, snapshot(data), readOutcome(fixture), failed, killed))
        failures << where + broken;
    }
    qInfo().noquote() << op.name << ":" << n << "calls," << all.size() << "runs in" << time.elapsed() / 1000 << "s";
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
  }
};

int main(int argc, char* argv[]) { return campaignMain<SubjectFaults>(argc, argv, runScenario); }

#include "tst_subjectfaults.moc"
