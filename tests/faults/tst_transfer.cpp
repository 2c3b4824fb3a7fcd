// Cataloguing a folder (its files copied, or catalogued only) and pasting
// into a subject's folder (copied or moved) with every call that changes the
// disk failed in turn, and killed at a sample of them and the program started
// again: no file of the source is lost, nothing else changes, the catalogue
// stays whole and agrees with the folders, and the log and the boxes tell
// what happened.
#include "campaign.h"
#include "fixtureapp.h"
#include "trees.h"

#include "platform/application.h"
#include "platform/fsauxhost.h"
#include "search/searcher.h"
#include "shell/commands.h"
#include "shell/filedroplist.h"
#include "transfer/formcatalogfolder.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace qvo;
using namespace qvo::faults;

namespace {

// An operation of the campaign: where its files come from and go, and the
// folders it may change.
struct Operation {
  QString scenario;
  QString sentence;  // how a sentence names it
  QString source;    // below data; empty when no file moves
  QStringList targets;
  QStringList folders;  // the folders it may change (the catalogue's among them)
  bool cataloguer = false;
};

const QList<Operation>& operations() {
  static const QList<Operation> all{
      {QStringLiteral("catalogue"), QStringLiteral("Cataloguing a folder, its files copied"), QStringLiteral("source"),
       {QStringLiteral("common/1003")}, {QStringLiteral("common/1003"), QStringLiteral("program")}, true},
      {QStringLiteral("catalogue-only"), QStringLiteral("Cataloguing a folder, catalogue only"), QString(), {},
       {QStringLiteral("program")}, true},
      {QStringLiteral("paste-copy"), QStringLiteral("Pasting into a subject's folder (copy)"), QStringLiteral("source"),
       {QStringLiteral("common/1003/1003-01/Tax return")}, {QStringLiteral("common/1003/1003-01"), QStringLiteral("program")}},
      {QStringLiteral("paste-move"), QStringLiteral("Pasting into a subject's folder (move)"), QStringLiteral("source"),
       {QStringLiteral("common/1003/1003-01/Tax return")},
       {QStringLiteral("common/1003/1003-01"), QStringLiteral("source"), QStringLiteral("program")}},
  };
  return all;
}

const Operation* operation(const QString& scenario) {
  for (const Operation& o : operations())
    if (o.scenario == scenario) return &o;
  return nullptr;
}

// The cataloguer's window filled as a user fills it: every folder and file
// of the source ticked, the subject defaults chosen.
void catalogue(FixtureApp& started, const QString& source, bool copyFiles) {
  started.dialogs().answerForm([&](QObject* shown) {
    auto* f = qobject_cast<TFormCatalogFolder*>(shown);
    if (f == nullptr) return 0;
    f->show();
    f->ComboCategorie->setEditText(QStringLiteral("Tax"));
    f->ComboOrganisme->setEditText(QStringLiteral("Bank"));
    f->ComboOrganismeTo->setEditText(QStringLiteral("State"));
    f->EditYear->setText(QStringLiteral("2014"));
    f->ComboSecurite->setCurrentIndex(2);
    f->ComboBoxMethod->setCurrentIndex(copyFiles ? 0 : 1);
    f->setFolder(source);
    f->CheckBoxSelectFolders->click();
    f->CheckBoxSelectFiles->click();
    arm();
    f->CmdAddSubjects->click();
    FixtureApp::waitForTheRun();
    disarm();
    f->close();
    return 0;
  });
  CatalogSubjectsAuto();
}

// The subject 1003-01 found, its content folder listed, the source's entries
// on the clipboard, pasted.
bool paste(FixtureApp& started, const QString& source, bool move) {
  installFsauxHost();
  started.app->FormMain->EditKeyWord->clear();
  RunSearch(true);
  if (!LocateSubject(1)) return false;
  QStringList paths;
  for (const QString& name : QDir(source).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
    paths << source + u'/' + name;
  QGuiApplication::clipboard()->setMimeData(fileDropData(paths));
  arm();
  FilesPaste(move);
  const bool ended = FixtureApp::waitForTheRun();
  disarm();
  return ended;
}

// The child: one operation run to its end ("start": the program started
// again on the fixture, and nothing else).
int runScenario(const ChildArgs& args) {
  FixtureApp started(args);
  if (!started.start()) return 3;
  const QString source = QDir(args.data()).canonicalPath() + QStringLiteral("/source");
  bool ended = true;
  if (args.scenario == u"catalogue") catalogue(started, source, true);
  else if (args.scenario == u"catalogue-only") catalogue(started, source, false);
  else if (args.scenario == u"paste-copy") ended = paste(started, source, false);
  else if (args.scenario == u"paste-move") ended = paste(started, source, true);
  else if (args.scenario != u"start") return 5;
  started.writeWhatWasTold();
  return ended ? 0 : 4;
}

}  // namespace

class TransferCampaign : public QObject {
  Q_OBJECT

 public:
  explicit TransferCampaign(bool full) : full_(full) {}

 private:
  bool full_;
  std::unique_ptr<QTemporaryDir> root_;
  int fixtures_ = 0;
  QMap<QString, Tree> cleanAfter_;  // per operation, what a run without a fault leaves

  // A fresh fixture: the subject 1003-01 "Tax return" with a letter; a
  // source of two folders and a file (a few files, a link, a sparse file,
  // a hidden file, a read-only file); a folder nothing may touch.
  QString freshFixture() {
    const QString fixture = root_->filePath(QStringLiteral("run%1").arg(++fixtures_));
    const QString data = fixture + QStringLiteral("/data");
    makeProgramFixture(data, [](Connection& c) {
      test::insertSubject(c, {{"volume", 1003}, {"num_ordre", 1}, {"mots_cles", "Tax return"}});
    });
    test::writeFile(data + QStringLiteral("/common/1003/1003-01/Tax return/letter.txt"), "dear");
    const QString s = data + QStringLiteral("/source/");
    test::writeFile(s + QStringLiteral("Taxes 2014/a.pdf"), "%PDF a");
    test::writeFile(s + QStringLiteral("Taxes 2014/Sub/b.txt"), "bb");
    test::writeFile(s + QStringLiteral("Taxes 2014/Sub/c.txt"), QByteArray(5000, 'c'));
    test::makeLink(QStringLiteral("a.pdf"), s + QStringLiteral("Taxes 2014/latest"));
    test::makeSparseFile(s + QStringLiteral("Taxes 2014/scan.raw"), 1 << 20);
    test::writeFile(s + QStringLiteral("Car/.hidden"), "hidden");
    for (int i = 1; i <= 2; ++i)
      test::writeFile(s + QStringLiteral("Car/bill%1.txt").arg(i), QByteArray(100 * i, char('0' + i)));
    test::setMode(s + QStringLiteral("Car/bill2.txt"), 0444);
    test::writeFile(s + QStringLiteral("report.pdf"), "%PDF report");
    test::writeFile(data + QStringLiteral("/outside/keep.txt"), "keep");
    test::setMode(data + QStringLiteral("/outside/keep.txt"), 0640);
    return fixture;
  }

  static QString catalogueFile(const QString& fixture) {
    return fixture + QStringLiteral("/data/program/Quarvo_DB12.quarvo");
  }

  // The broken invariants after a run. failed: a call failed and the
  // process lived on to tell; killed: the run was ended at a call.
  QStringList problems(const Operation& op, const QString& fixture, const Tree& before, bool failed, bool killed) {
    const Tree after = withoutWriteTests(snapshot(fixture + QStringLiteral("/data")));
    QStringList out;
    if (!op.source.isEmpty())
      for (const QString& lost : summarized(filesLost(before, after, op.source, op.targets)))
        out << QStringLiteral("a file of the source was lost: ") + lost;
    for (const QString& change : summarized(changesOutside(before, after, op.folders)))
      out << QStringLiteral("something outside the operation changed: ") + change;
    const QString integrity = integrityCheck(catalogueFile(fixture));
    if (integrity != QLatin1String("ok")) out << QStringLiteral("the catalogue fails its integrity check: ") + integrity;
    // Each live subject of a volume has its folder; each subject folder of
    // the volume has its row (a run ended by a kill may leave a folder its
    // transaction never committed).
    QString error;
    const auto rows = query(catalogueFile(fixture),
                            QStringLiteral("select volume, num_ordre from qvo_data where supprime=0 and volume is not null"),
                            &error);
    if (!error.isEmpty()) out << QStringLiteral("the catalogue cannot be read: ") + error;
    QSet<QString> withRow;
    for (const QStringList& r : rows) {
      const QString folder = QStringLiteral("common/%1/%1-%2").arg(r.value(0), r.value(1).rightJustified(2, u'0'));
      withRow << folder;
      if (after.value(folder).kind != 'D') out << QStringLiteral("the subject %1 has no folder").arg(folder);
    }
    if (!killed)
      for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (it.value().kind == 'D' && it.key().count(u'/') == 2 && it.key().startsWith(QLatin1String("common/1003/")) &&
            !withRow.contains(it.key()))
          out << QStringLiteral("the folder %1 has no subject").arg(it.key());
    const int all = query(catalogueFile(fixture), QStringLiteral("select count(*) from qvo_data"), &error).value(0).value(0).toInt();
    if (op.cataloguer && all != 1 && all != 4)
      out << QStringLiteral("the catalogue holds %1 subjects: the cataloguer's rows are neither all there nor none").arg(all);
    // What the log claims.
    const Outcome told = readOutcome(fixture);
    const QString result = lastResultLine(told.log);
    bool copyClaimed = false;
    for (const QString& line : told.log)
      if (line.startsWith(QLatin1String("COPY RESULT >: Successfully terminated")) ||
          line == QLatin1String("CATALOGING PROCESS RESULT >: Subjects where successfully cataloged."))
        copyClaimed = true;
    if (copyClaimed && !op.source.isEmpty())
      for (const QString& lost : summarized(filesLost(before, without(after, {op.source}), op.source, op.targets)))
        out << QStringLiteral("the log says the copy succeeded, but the target lacks ") + lost;
    if (failed) {
      // A call whose failure changed nothing (the run left what a run
      // without a fault leaves) may end in a success.
      const bool asIfClean = without(after, {QStringLiteral("program")}) ==
                                 without(cleanAfter_.value(op.scenario), {QStringLiteral("program")}) &&
                             all == cleanSubjects_.value(op.scenario);
      QStringList successes;
      for (const Told& t : told.told)
        if (t.text == QLatin1String("Subjects where successfully cataloged !")) successes << t.text;
      if (!asIfClean && (!successes.isEmpty() || (!told.log.isEmpty() && !reportsFailure(result))))
        out << QStringLiteral("the run left another state than a successful one, yet it said success (%1)")
                   .arg(successes.isEmpty() ? result : successes.first());
      if (!asIfClean && told.messages() == successes.size() && !(told.windowShown && reportsFailure(result)))
        out << QStringLiteral("the user was not told");
    }
    if (!out.isEmpty())
      out << QStringLiteral("(the user was shown: %1; the log's result: \"%2\")").arg(told.toldText(), result);
    return out;
  }
  QMap<QString, int> cleanSubjects_;

  static QString sentence(const Operation& op, const ChildRun& run, qlonglong at, const QString& kind,
                          const QString& stage, const QStringList& broken) {
    return QStringLiteral("%1, %2 %3%4: %5").arg(op.sentence, kind, run.callText(at), stage, broken.join(QStringLiteral("; ")));
  }

 private slots:
  void initTestCase() {
    QVERIFY(test::dropRootPrivileges());
    root_ = std::make_unique<QTemporaryDir>();
    QVERIFY(root_->isValid());
  }

  void operation_data() {
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<qlonglong>("at");
    QTest::addColumn<QString>("kind");
    if (!root_) initTestCase();
    for (const Operation& op : operations()) {
      const QString fixture = freshFixture();
      const Tree before = snapshot(fixture + QStringLiteral("/data"));
      const ChildRun clean = runChild(op.scenario, fixture, Fault{});
      QVERIFY2(clean.started && !clean.crashed && clean.exitCode == 0, clean.output.constData());
      cleanAfter_[op.scenario] = withoutWriteTests(snapshot(fixture + QStringLiteral("/data")));
      QString error;
      cleanSubjects_[op.scenario] =
          query(catalogueFile(fixture), QStringLiteral("select count(*) from qvo_data"), &error).value(0).value(0).toInt();
      const QStringList broken = problems(op, fixture, before, false, false);
      QVERIFY2(broken.isEmpty(), qPrintable(op.sentence + QStringLiteral(", a clean run: ") + broken.join(u'\n')));
      QVERIFY2(cleanAfter_[op.scenario] != without(before, {}), qPrintable(op.sentence + QStringLiteral(" did nothing")));
      const long long n = clean.calls();
      QVERIFY2(n > 0, qPrintable(op.sentence + QStringLiteral(": the clean run counted no call")));
      qInfo("%s: %lld calls that change the disk", qPrintable(op.sentence), n);
      for (const Point& p : points(n, full_))
        QTest::newRow(qPrintable(QStringLiteral("%1 %2@%3").arg(op.scenario, p.kind).arg(p.at))) << op.scenario << qlonglong(p.at)
                                                                                                 << p.kind;
    }
  }

  void operation() {
    QFETCH(QString, scenario);
    QFETCH(qlonglong, at);
    QFETCH(QString, kind);
    const Operation& op = *::operation(scenario);
    const QString fixture = freshFixture();
    const Tree before = snapshot(fixture + QStringLiteral("/data"));
    const ChildRun run = runChild(scenario, fixture, Fault{at, kind});
    QVERIFY2(run.endedBadly().isEmpty(), qPrintable(sentence(op, run, at, kind, QString(), {run.endedBadly()})));
    const bool killed = run.hit && run.hit->killed;
    QStringList broken = problems(op, fixture, before, run.hit && run.hit->failed, killed);
    QVERIFY2(broken.isEmpty(), qPrintable(sentence(op, run, at, kind, QString(), broken)));
    if (!killed) return;
    // The program started again on the same folders.
    const ChildRun again = runChild(QStringLiteral("start"), fixture, Fault{});
    QVERIFY2(again.endedBadly().isEmpty(),
             qPrintable(sentence(op, run, at, kind, QStringLiteral(", then started again"), {again.endedBadly()})));
    broken = problems(op, fixture, before, false, true);
    QVERIFY2(broken.isEmpty(), qPrintable(sentence(op, run, at, kind, QStringLiteral(", then started again"), broken)));
  }
};

int main(int argc, char* argv[]) { return campaignMain<TransferCampaign>(argc, argv, runScenario); }

#include "tst_transfer.moc"
