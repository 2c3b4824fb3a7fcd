// Archiving the current volume with every call that changes the disk failed
// in turn, and killed at a sample of them and then archived again: the
// volume is never lost, the catalogue stays whole and agrees with the
// folders, and the log and the boxes tell what happened.
#include "campaign.h"
#include "fixtureapp.h"
#include "trees.h"

#include "platform/application.h"
#include "shell/commands.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace qvo;
using namespace qvo::faults;

namespace {

const QString kOperation = QStringLiteral("Archiving the current volume");

// The child: the command answered as a user would (OK to the warning, the
// next volume typed, "Yes" to removing a partial copy), run to its end.
int runScenario(const ChildArgs& args) {
  FixtureApp started(args);
  if (!started.start()) return 3;
  started.dialogs().answerMessage(Ok);
  started.dialogs().answerInput(QStringLiteral("1005"));
  started.dialogs().answerMessage(Yes);
  arm();
  ArchiveCurrentVolume();
  const bool ended = FixtureApp::waitForTheRun();
  disarm();
  started.writeWhatWasTold();
  return ended ? 0 : 4;
}

}  // namespace

class ArchiveCampaign : public QObject {
  Q_OBJECT

 public:
  explicit ArchiveCampaign(bool full) : full_(full) {}

 private:
  bool full_;
  std::unique_ptr<QTemporaryDir> root_;
  int fixtures_ = 0;
  Tree cleanAfter_;  // what a run without a fault leaves (the catalogue aside)

  // A fresh fixture: volume 1003 of three subjects (a few files, a link, a
  // sparse file, a hidden file, an empty folder), volume 1002 archived, and
  // a folder the run has no business with.
  QString freshFixture() {
    const QString fixture = root_->filePath(QStringLiteral("run%1").arg(++fixtures_));
    const QString data = fixture + QStringLiteral("/data");
    makeProgramFixture(data, [](Connection& c) {
      test::insertSubject(c, {{"volume", 1003}, {"num_ordre", 1}, {"mots_cles", "Taxes"}});
      test::insertSubject(c, {{"volume", 1003}, {"num_ordre", 2}, {"mots_cles", "Car"}});
      test::insertSubject(c, {{"volume", 1003}, {"num_ordre", 3}, {"mots_cles", "Empty"}});
      test::insertSubject(c, {{"volume", 1002}, {"num_ordre", 1}, {"mots_cles", "Old"}});
    });
    const QString v = data + QStringLiteral("/common/1003/");
    test::writeFile(v + QStringLiteral("1003-01/Taxes/a.pdf"), "%PDF a");
    test::writeFile(v + QStringLiteral("1003-01/Taxes/Sub/b.txt"), "bb");
    test::writeFile(v + QStringLiteral("1003-01/Taxes/Sub/c.txt"), QByteArray(5000, 'c'));
    test::makeLink(QStringLiteral("a.pdf"), v + QStringLiteral("1003-01/Taxes/latest"));
    test::makeSparseFile(v + QStringLiteral("1003-01/Taxes/scan.raw"), 1 << 20);
    test::writeFile(v + QStringLiteral("1003-02/Car/.hidden"), "hidden");
    for (int i = 1; i <= 2; ++i)
      test::writeFile(v + QStringLiteral("1003-02/Car/bill%1.txt").arg(i), QByteArray(100 * i, char('0' + i)));
    test::setMode(v + QStringLiteral("1003-02/Car/bill2.txt"), 0600);
    test::makeFolder(v + QStringLiteral("1003-03/Empty"));
    test::writeFile(data + QStringLiteral("/archive/1002/1002-01/Old/o.txt"), "old");
    test::writeFile(data + QStringLiteral("/outside/keep.txt"), "keep");
    test::setMode(data + QStringLiteral("/outside/keep.txt"), 0640);
    return fixture;
  }

  static QString catalogueFile(const QString& fixture) {
    return fixture + QStringLiteral("/data/program/Quarvo_DB12.quarvo");
  }

  // The broken invariants after a run (failed is true when a call failed
  // and the process lived on to tell).
  QStringList problems(const QString& fixture, const Tree& before, bool failed) {
    const QString data = fixture + QStringLiteral("/data");
    const Tree after = withoutWriteTests(snapshot(data));
    QStringList out;
    for (const QString& lost :
         summarized(filesLost(before, after, QStringLiteral("common/1003"), {QStringLiteral("archive/1003")})))
      out << QStringLiteral("a file of the volume was lost: ") + lost;
    for (const QString& change : summarized(changesOutside(before, after,
                                                           {QStringLiteral("common/1003"), QStringLiteral("common/1005"),
                                                            QStringLiteral("archive/1003"), QStringLiteral("program")})))
      out << QStringLiteral("something outside the archiving changed: ") + change;
    const QString integrity = integrityCheck(catalogueFile(fixture));
    if (integrity != QLatin1String("ok")) out << QStringLiteral("the catalogue fails its integrity check: ") + integrity;
    QString error;
    const auto volumes = query(catalogueFile(fixture), QStringLiteral("select volume from volumes"), &error);
    QStringList volumeList;
    for (const QStringList& r : volumes) volumeList << r.value(0);
    if (volumeList.contains(QLatin1String("1005")) && after.value(QStringLiteral("common/1005")).kind != 'D')
      out << QStringLiteral("the catalogue has volume 1005 but the common base has no folder 1005");
    const auto subjects = query(catalogueFile(fixture),
                                QStringLiteral("select volume, num_ordre from qvo_data where supprime=0 and volume is not null"),
                                &error);
    if (!error.isEmpty()) out << QStringLiteral("the catalogue cannot be read: ") + error;
    for (const QStringList& r : subjects) {
      const QString folder = QStringLiteral("%1/%1-%2").arg(r.value(0), r.value(1).rightJustified(2, u'0'));
      if (after.value(QStringLiteral("common/") + folder).kind != 'D' &&
          after.value(QStringLiteral("archive/") + folder).kind != 'D')
        out << QStringLiteral("the subject %1 has no folder in either base").arg(folder);
    }
    // What the log claims happened.
    const Outcome told = readOutcome(fixture);
    const QStringList& log = told.log;
    if (log.contains(QStringLiteral(" Old current volume successfully deleted.")) && after.contains(QStringLiteral("common/1003")))
      out << QStringLiteral("the log says the old volume was deleted, but common/1003 is still there");
    if (log.contains(QStringLiteral(" New current volume successfully created.")) &&
        (!volumeList.contains(QLatin1String("1005")) || after.value(QStringLiteral("common/1005")).kind != 'D'))
      out << QStringLiteral("the log says the new volume was created, but it is not in both the catalogue and the common base");
    // The copy said made stands unless a later line says it was cancelled
    // (removed), which must then be true.
    bool copyClaimed = false;
    for (const QString& line : log) {
      if (line.startsWith(QLatin1String("COPY RESULT >: Successfully terminated"))) copyClaimed = true;
      if (line == QLatin1String(" Copy successfully canceled.")) copyClaimed = false;
    }
    if (copyClaimed)
      for (const QString& lost : summarized(filesLost(before, without(after, {QStringLiteral("common/1003")}),
                                                      QStringLiteral("common/1003"), {QStringLiteral("archive/1003")})))
        out << QStringLiteral("the log says the copy succeeded, but the archive lacks ") + lost;
    if (log.contains(QStringLiteral(" Copy successfully canceled.")) && after.contains(QStringLiteral("archive/1003")))
      out << QStringLiteral("the log says the copy was cancelled, but archive/1003 is still there");
    if (failed) {
      const QString result = lastResultLine(log);
      // A call whose failure changed nothing (the run left what a run
      // without a fault leaves) may end in a success.
      auto comparable = [](const Tree& t) {
        Tree c = without(t, {QStringLiteral("program")});
        c.remove(QStringLiteral("archive/1003/SHA256SUMS"));
        return c;
      };
      const bool asIfClean = comparable(after) == comparable(cleanAfter_);
      if (log.isEmpty()) {
        // Stopped before its log was opened: nothing may have changed.
        for (const QString& change : summarized(changesOutside(before, after, {QStringLiteral("program")})))
          out << QStringLiteral("the run stopped before its log, yet changed ") + change;
      } else if (!asIfClean && !reportsFailure(result)) {
        out << QStringLiteral("the run left another state than a successful one, yet the log's last result line is \"%1\"")
                   .arg(result);
      }
      // The warning is always the first box; the log window left shown with
      // the failure tells it too.
      if (!asIfClean && told.messages() < 2 && !(told.windowShown && reportsFailure(result)))
        out << QStringLiteral("the user was not told");
    }
    if (!out.isEmpty())
      out << QStringLiteral("(the user was shown: %1; the log's result: \"%2\")").arg(told.toldText(), lastResultLine(log));
    return out;
  }

  QString sentence(const ChildRun& run, const Point& p, const QString& stage, const QStringList& broken) const {
    return QStringLiteral("%1, %2 %3%4: %5")
        .arg(kOperation, p.kind, run.callText(p.at), stage, broken.join(QStringLiteral("; ")));
  }

 private slots:
  void initTestCase() {
    QVERIFY(test::dropRootPrivileges());
    root_ = std::make_unique<QTemporaryDir>();
    QVERIFY(root_->isValid());
  }

  void archive_data() {
    QTest::addColumn<qlonglong>("at");
    QTest::addColumn<QString>("kind");
    if (!root_) initTestCase();
    const QString fixture = freshFixture();
    const Tree before = snapshot(fixture + QStringLiteral("/data"));
    const ChildRun clean = runChild(QStringLiteral("archive"), fixture, Fault{});
    QVERIFY2(clean.started && !clean.crashed && clean.exitCode == 0, clean.output.constData());
    cleanAfter_ = snapshot(fixture + QStringLiteral("/data"));
    const QStringList broken = problems(fixture, before, false);
    QVERIFY2(broken.isEmpty(), qPrintable(broken.join(u'\n')));
    QVERIFY2(!cleanAfter_.contains(QStringLiteral("common/1003")), "the clean run did not archive the volume");
    const long long n = clean.calls();
    QVERIFY2(n > 0, "the clean run counted no call");
    qInfo("%s: %lld calls that change the disk", qPrintable(kOperation), n);
    for (const Point& p : points(n, full_))
      QTest::newRow(qPrintable(QStringLiteral("%1@%2").arg(p.kind).arg(p.at))) << qlonglong(p.at) << p.kind;
  }

  void archive() {
    QFETCH(qlonglong, at);
    QFETCH(QString, kind);
    const Point p{at, kind};
    const QString fixture = freshFixture();
    const Tree before = snapshot(fixture + QStringLiteral("/data"));
    const ChildRun run = runChild(QStringLiteral("archive"), fixture, Fault{at, kind});
    QVERIFY2(run.endedBadly().isEmpty(), qPrintable(sentence(run, p, QString(), {run.endedBadly()})));
    const bool killed = run.hit && run.hit->killed;
    const bool failed = run.hit && run.hit->failed;
    QStringList broken = problems(fixture, before, failed);
    QVERIFY2(broken.isEmpty(), qPrintable(sentence(run, p, QString(), broken)));
    if (!killed) return;
    // Started again on the same folders, the archiving asked again: a copy
    // the kill left marked is offered for removal.
    const bool marked = QFileInfo::exists(fixture + QStringLiteral("/data/archive/1003/.quarvo-archiving"));
    const ChildRun again = runChild(QStringLiteral("archive"), fixture, Fault{});
    QVERIFY2(again.endedBadly().isEmpty(), qPrintable(sentence(run, p, QStringLiteral(", then started again"), {again.endedBadly()})));
    broken = problems(fixture, before, false);
    if (marked) {
      bool offered = false;
      for (const Told& t : readOutcome(fixture).told)
        offered = offered || (t.kind == QLatin1String("message") && t.text.endsWith(QLatin1String("Remove it and archive again ?")));
      if (!offered) broken << QStringLiteral("the partial copy the kill left marked was not offered for removal");
    }
    QVERIFY2(broken.isEmpty(), qPrintable(sentence(run, p, QStringLiteral(", then started again"), broken)));
  }
};

int main(int argc, char* argv[]) { return campaignMain<ArchiveCampaign>(argc, argv, runScenario); }

#include "tst_archive.moc"
