// The Volumes window from its command: the volumes newest first with their
// backup disk counts, and "Update disks nb" with its input box, its refusal
// of what is not a whole number and the volume selected again.
#include "../shell/startedapp.h"
#include "../volumes/volumeswindow.h"
#include "testmain.h"

#include "volumes/formvolumes.h"

#include <QPushButton>
#include <QTableWidget>

using namespace qvo;
using namespace qvo::test;

class VolumesWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<StartedApp> started_;
  ScriptedDialogs& dialogs() { return started_->dialogs(); }

  // The window opened by its command; script acts in it.
  void withWindow(const std::function<void(TFormVolumes&)>& script) { withVolumesWindow(dialogs(), script); }
  static QStringList column(const TFormVolumes& w, int col) {
    QStringList out;
    for (int r = 0; r < w.DBGridVolumes->rowCount(); ++r) out << w.DBGridVolumes->item(r, col)->text();
    return out;
  }

 private slots:
  void init() {
    started_ = std::make_unique<StartedApp>();
    started_->withCatalogue([](Connection& c) {
      c.execute(QStringLiteral("insert into volumes(volume, Nb_Disques) values (1001, 2);"));
    });
    QVERIFY(started_->start());
  }
  void cleanup() {
    QVERIFY(dialogs().unanswered().isEmpty());
    QVERIFY(dialogs().allAnswersUsed());
    started_.reset();
  }

  void listsVolumesNewestFirst() {
    withWindow([](TFormVolumes& w) {
      QCOMPARE(w.windowTitle(), QStringLiteral("Volumes"));
      QCOMPARE(column(w, 0), QStringList({"1003", "1002", "1001"}));
      QCOMPARE(column(w, 1), QStringList({"0", "0", "2"}));
      QCOMPARE(w.DBGridVolumes->horizontalHeaderItem(1)->text(), QStringLiteral("Backup Disks"));
    });
    QCOMPARE(dialogs().shown().first().text, QStringLiteral("FormVolumes"));
  }

  void updateDisksRefusesWhatIsNotANumber() {
    withWindow([this](TFormVolumes& w) {
      w.DBGridVolumes->selectRow(2);
      dialogs().answerInput(QStringLiteral("two"));
      dialogs().answerInput(QStringLiteral("5"));
      w.CmdUpdateDisks->click();
      QCOMPARE(dialogs().messageTexts(), QStringList({"Invalid input !"}));
      QList<Shown> inputs;
      for (const Shown& s : dialogs().shown())
        if (s.kind == Shown::Input) inputs << s;
      QCOMPARE(inputs.size(), 2);
      QCOMPARE(inputs[0].caption, QStringLiteral("Update backup disks number"));
      QCOMPARE(inputs[0].text, QStringLiteral("Backup disks number :"));
      QCOMPARE(inputs[0].initial, QStringLiteral("2"));
      QCOMPARE(inputs[1].initial, QStringLiteral("two"));
      QCOMPARE(column(w, 1), QStringList({"0", "0", "5"}));
      QCOMPARE(w.selectedVolume(), 1001);
    });
  }

  // A catalogue that refuses the write: its message in the error box, the
  // count as it was, the window and the program going on.
  void aRefusedWriteIsReportedAndChangesNothing() {
    started_->data().ADOConnection1.execute(QStringLiteral(
        "create trigger keep_disks before update on volumes begin select raise(abort, 'disks kept'); end;"));
    withWindow([this](TFormVolumes& w) {
      w.DBGridVolumes->selectRow(2);
      dialogs().answerInput(QStringLiteral("5"));
      dialogs().answerMessage(Ok);
      w.CmdUpdateDisks->click();
      QCOMPARE(dialogs().messageTexts().size(), 1);
      // What failed in the user's words; the catalogue's own text behind the
      // box's details.
      QCOMPARE(dialogs().messageTexts().first(),
               QStringLiteral("Quarvo could not save the change in its catalogue.\n"
                              "The catalogue refused it: a value is already there, is missing, or is still in use."));
      QVERIFY2(dialogs().shown().last().details.contains(QStringLiteral("disks kept")),
               qPrintable(dialogs().shown().last().details));
      QCOMPARE(column(w, 1), QStringList({"0", "0", "2"}));
      QVERIFY(w.isVisible());
    });
    started_->withCatalogue([](Connection& c) {
      QCOMPARE(test::value(c, QStringLiteral("select Nb_Disques from volumes where volume=1001")).toInt(), 2);
    });
  }

  void cancelChangesNothing() {
    withWindow([this](TFormVolumes& w) {
      w.DBGridVolumes->selectRow(0);
      dialogs().answerInput(std::nullopt);
      w.CmdUpdateDisks->click();
      QCOMPARE(column(w, 1), QStringList({"0", "0", "2"}));
    });
  }
};

QVO_TEST_MAIN(VolumesWindowTest)
#include "tst_volumeswindow.moc"
