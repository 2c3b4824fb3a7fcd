// The copy progress window driven as the user drives it: More/Less and the
// placement rule, the window beneath disabled while it is shown, closing
// refused while a process needs it, Cancel, and the saved log.
#include "scripteddialogs.h"
#include "testmain.h"

#include "transfer/copyprogress.h"
#include "transfer/formcopieprogress.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace qvo;
using namespace qvo::test;

// Each slot starts from a fresh set of services, a shown 800 by 700 main window at (100, 50) and a
// new copy window tied to it. The global CopyWindowMayClose is set to true at both ends of every
// test, so a test that leaves it false does not carry a refusal into the next one.
class CopyWindowTest : public QObject {
  Q_OBJECT

 private:
  // Supplies the scripted dialogs. cleanup checks that no dialog was left unanswered before it
  // releases them.
  std::unique_ptr<TestServices> services_;
  std::unique_ptr<QWidget> main_;
  std::unique_ptr<TFormCopieProgress> form_;

  ScriptedDialogs& dialogs() { return *services_->dialogs; }

 private slots:
  // The main window is shown and exposed before the copy window is made, so the geometry the form
  // is placed against is the one the window really has.
  void init() {
    services_ = std::make_unique<TestServices>();
    main_ = std::make_unique<QWidget>();
    main_->setGeometry(100, 50, 800, 700);
    main_->show();
    QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
    form_ = std::make_unique<TFormCopieProgress>();
    form_->setMainWindow(main_.get());
    CopyWindowMayClose = true;
  }

  // The form is destroyed before the main window it was given by setMainWindow. The dialog check
  // comes after both are gone, so anything shown while they close is counted too.
  void cleanup() {
    CopyWindowMayClose = true;
    form_.reset();
    main_.reset();
    QVERIFY(dialogs().unanswered().isEmpty());
    services_.reset();
  }

  // The tops follow from centring the form's height in the main window's height, with a half
  // rounded to the even neighbour. For 700: (700-258)/2 = 221 collapsed and (700-520)/2 = 90
  // expanded. For 701: 221.5 becomes 222 and 90.5 becomes 90. For 703: 222.5 becomes 222 and 91.5
  // becomes 92.
  void placement_data() {
    QTest::addColumn<int>("mainHeight");
    QTest::addColumn<int>("collapsedTop");  // below the main window's top
    QTest::addColumn<int>("expandedTop");
    QTest::newRow("even differences") << 700 << 221 << 90;
    QTest::newRow("halves rounded down to even") << 701 << 222 << 90;
    QTest::newRow("halves rounded up to even") << 703 << 222 << 92;
  }

  // The horizontal place is checked as (800-560)/2 = 120 past the main window's left edge, so the
  // form is 560 wide. Collapsing again must return to the exact collapsed top, not stay at the
  // expanded one.
  void placement() {
    QFETCH(int, mainHeight);
    QFETCH(int, collapsedTop);
    QFETCH(int, expandedTop);
    main_->setGeometry(100, 50, 800, mainHeight);
    const int mainTop = main_->geometry().top();
    form_->show();
    // Centred on the main window when first shown.
    QCOMPARE(form_->geometry().topLeft(), QPoint(main_->geometry().left() + (800 - 560) / 2, mainTop + collapsedTop));
    QCOMPARE(form_->height(), 258);
    QCOMPARE(form_->CmdMoreInfos->text(), QStringLiteral("More..."));
    QVERIFY(!form_->MemoErrors->isVisible());

    // Expanding shows the log memo and grows the form to 520. It also re-centres the form
    // vertically, which is why the top moves.
    form_->CmdMoreInfos->click();
    QCOMPARE(form_->height(), 520);
    QCOMPARE(form_->geometry().top(), mainTop + expandedTop);
    QCOMPARE(form_->CmdMoreInfos->text(), QStringLiteral("Less"));
    QVERIFY(form_->MemoErrors->isVisible());

    form_->CmdMoreInfos->click();
    QCOMPARE(form_->height(), 258);
    QCOMPARE(form_->geometry().top(), mainTop + collapsedTop);
    QCOMPARE(form_->CmdMoreInfos->text(), QStringLiteral("More..."));
    QVERIFY(!form_->MemoErrors->isVisible());
  }

  // Which window the copy window must disable: the cataloguing window when it is shown, otherwise
  // the main window.
  void disablesTheWindowBeneath_data() {
    QTest::addColumn<bool>("catalogVisible");
    QTest::newRow("main window") << false;
    QTest::newRow("cataloguing window shown") << true;
  }

  // The cataloguing window is given to the form in both rows. Only whether it is visible decides
  // which window beneath gets disabled, and the main window stays enabled when the cataloguing
  // window is the one beneath.
  void disablesTheWindowBeneath() {
    QFETCH(bool, catalogVisible);
    QWidget catalog;
    form_->setCatalogWindow(&catalog);
    if (catalogVisible) catalog.show();
    QWidget* beneath = catalogVisible ? &catalog : main_.get();

    form_->initWindow(QStringLiteral("Quarvo Cataloguer"), 3);
    QVERIFY(form_->isVisible());
    QVERIFY(!beneath->isEnabled());
    if (catalogVisible) QVERIFY(main_->isEnabled());
    // After finishWindow, with closing allowed, the Close click must hide the form and re-enable
    // both the window beneath and the main window.
    form_->finishWindow();
    CopyWindowMayClose = true;
    form_->CmdClose->click();
    QVERIFY(!form_->isVisible());
    QVERIFY(beneath->isEnabled());
    QVERIFY(main_->isEnabled());
  }

  // way 0 closes the form through close() and way 1 through the Escape key. Both paths must obey
  // CopyWindowMayClose.
  void refusesToCloseWhileBusy_data() {
    QTest::addColumn<int>("way");
    QTest::newRow("close") << 0;
    QTest::newRow("Escape key") << 1;
  }

  // While the flag is false, the attempt leaves the form shown and the main window disabled. The
  // same attempt succeeds once the flag is true.
  void refusesToCloseWhileBusy() {
    QFETCH(int, way);
    form_->initWindow(QStringLiteral("Quarvo Archiver"), 1);
    CopyWindowMayClose = false;
    auto tryClose = [&] {
      if (way == 0) form_->close();
      else QTest::keyClick(form_.get(), Qt::Key_Escape);
    };
    tryClose();
    QVERIFY(form_->isVisible());
    QVERIFY(!main_->isEnabled());
    CopyWindowMayClose = true;
    tryClose();
    QVERIFY(!form_->isVisible());
    QVERIFY(main_->isEnabled());
  }

  // Leftovers from an earlier run (a log line, the expanded state) must be wiped by initWindow. It
  // also sets the title and the bar's maximum from its arguments and turns CmdClose into an
  // enabled Cancel button with Save disabled.
  void initWindowStartsAFreshLog() {
    form_->appendLine(QStringLiteral("an older run"));
    form_->ExpandWindow();
    CopyCancelRequested = true;
    form_->initWindow(QStringLiteral("Quarvo Exporter"), 7);
    QCOMPARE(form_->LabelTitle->text(), QStringLiteral("Quarvo Exporter"));
    QCOMPARE(form_->ProgressBarGlobal->maximum(), 7);
    QCOMPARE(form_->ProgressBarGlobal->value(), 0);
    QVERIFY(form_->logLines().isEmpty());
    QVERIFY(form_->MemoErrors->toPlainText().isEmpty());
    QVERIFY(!form_->expanded());
    QCOMPARE(form_->CmdClose->text(), QStringLiteral("Cancel"));
    QVERIFY(form_->CmdClose->isEnabled());
    QVERIFY(!form_->CmdSave->isEnabled());

    // Cancel asks the engine to stop and cannot be pressed twice.
    CopyCancelRequested = false;
    // Cancel sets the global request flag and disables itself, but the window stays shown until
    // the run finishes. The flag is cleared afterwards so it does not reach other tests.
    form_->CmdClose->click();
    QVERIFY(CopyCancelRequested);
    QVERIFY(!form_->CmdClose->isEnabled());
    QVERIFY(form_->isVisible());
    CopyCancelRequested = false;
  }

  // The log opens on its newest line and at the start of the lines, however
  // long a path in it; the global bar keeps where the run took it.
  void theEndOfARunShowsTheLogStartAndAFullBar() {
    // Sixty short lines give the memo a vertical scroll range. The 400-character path gives it a
    // horizontal one, so both checks below have something to scroll.
    form_->initWindow(QStringLiteral("Quarvo Importer"), 3);
    for (int i = 0; i < 60; ++i) form_->appendLine(QStringLiteral(" Copied : /home/me/papers/%1").arg(i));
    form_->appendLine(QStringLiteral(" Error 1 : Error on copying -> /home/me/") + QString(400, u'x') +
                      QStringLiteral("/ TO -> /b/"));
    form_->appendLine(QStringLiteral("COPY RESULT >: Successfully terminated ---> At 11/12/2025 20:15:07"));
    // The bar is stepped to each position up to its maximum of 3 before finishWindow, and it must
    // still read the maximum afterwards.
    for (int i = 1; i <= 3; ++i) form_->setGlobalPosition(i);
    form_->finishWindow();
    QCOMPARE(form_->ProgressBarGlobal->value(), form_->ProgressBarGlobal->maximum());
    form_->CmdMoreInfos->click();
    QVERIFY(form_->MemoErrors->isVisible());
    QTest::qWait(50);  // the memo is laid out at its size
    QScrollBar* across = form_->MemoErrors->horizontalScrollBar();
    QScrollBar* down = form_->MemoErrors->verticalScrollBar();
    QVERIFY(across->maximum() > 0);
    QCOMPARE(across->value(), 0);
    QVERIFY(down->maximum() > 0);
    QCOMPARE(down->value(), down->maximum());
  }

  // A line appended with a leading newline becomes an empty line followed by the text. Four lines
  // are therefore expected, both in logLines and in the memo.
  void saveWritesTheMemoLines() {
    form_->initWindow(QStringLiteral("Quarvo Importer"), 1);
    form_->appendLine(QStringLiteral("COPY START >: Starting copy at 11/12/2025 20:15:07"));
    form_->appendLine(QStringLiteral(" Error 1 : Error on copying -> /home/zoé/a/ TO -> /b/"));
    form_->appendLine(QStringLiteral("\nSTARTING COPY INTEGRITY CHECK >: Please wait...."));
    form_->finishWindow();
    const QStringList lines{QStringLiteral("COPY START >: Starting copy at 11/12/2025 20:15:07"),
                            QStringLiteral(" Error 1 : Error on copying -> /home/zoé/a/ TO -> /b/"), QString(),
                            QStringLiteral("STARTING COPY INTEGRITY CHECK >: Please wait....")};
    QCOMPARE(form_->logLines(), lines);
    QCOMPARE(form_->MemoErrors->toPlainText().split(u'\n'), lines);

    // The older file is longer than the log. The exact byte comparison below therefore also proves
    // that the file is truncated, not overwritten in place.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("saved.log"));
    {
      QFile old(file);
      QVERIFY(old.open(QIODevice::WriteOnly));
      old.write("an older and longer log that is replaced whole\r\n");
    }
    // The save dialog is offered with a fixed caption, default name and two filters, and asks
    // before overwriting. Lines are written with CRLF endings and the é as two UTF-8 bytes.
    dialogs().answerSaveFile(file);
    form_->CmdSave->click();
    const Shown& box = dialogs().shown().constLast();
    QCOMPARE(box.kind, Shown::SaveFile);
    QCOMPARE(box.caption, QStringLiteral("QVO - Save Log File"));
    QCOMPARE(box.text, QStringLiteral("Quarvo_copy_errors.log"));
    QCOMPARE(box.filters, (QStringList{"Log (*.log)", "Texte (*.txt)"}));
    QVERIFY(box.confirmOverwrite);
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("COPY START >: Starting copy at 11/12/2025 20:15:07\r\n"
                                         " Error 1 : Error on copying -> /home/zo\xc3\xa9/a/ TO -> /b/\r\n"
                                         "\r\n"
                                         "STARTING COPY INTEGRITY CHECK >: Please wait....\r\n"));

    // Cancelled: nothing written. A folder that refuses the file: a message.
    dialogs().answerSaveFile(std::nullopt);
    form_->CmdSave->click();
    const QString refused = dir.filePath(QStringLiteral("no such folder/saved.log"));
    dialogs().answerSaveFile(refused);
    form_->CmdSave->click();
    QCOMPARE(dialogs().messageTexts(), QStringList{QStringLiteral("Can not write the file ") + refused + QStringLiteral(" !")});
    QCOMPARE(dialogs().shown().constLast().caption, QStringLiteral("Quarvo"));
    QVERIFY(dialogs().allAnswersUsed());
  }
};

QVO_TEST_MAIN(CopyWindowTest)
#include "tst_copywindow.moc"
