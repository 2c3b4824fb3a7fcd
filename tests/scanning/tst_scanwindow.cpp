// "Scan..." of the files panel on SANE's virtual scanners, through the real
// window: the scanners and their settings, two pages turned and reordered and
// saved as one PDF into the listed folder (read back with poppler's tools),
// the settings remembered per scanner, a feeder's stack, a cancel half way, a
// scanner that is busy, jammed or unplugged, and closing with unsaved pages.
#include "saneconfig.h"
#include "startedapp.h"
#include "testmain.h"
#include "trees.h"

#include "platform/processguard.h"
#include "scanning/formscan.h"
#include "search/searcher.h"
#include "shell/filespanel.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <cmath>

using namespace qvo;

namespace {

const QString kUnplugged = QStringLiteral(
    "The scanner was unplugged or cannot be reached. Check its cable or network and its power, and try again.");
const QString kKept = QStringLiteral(" The pages scanned before are kept.");

}  // namespace

class ScanWindowTest : public QObject {
  Q_OBJECT

  // Made once the test runs as an ordinary user, who can then remove it.
  std::unique_ptr<test::SaneConfig> config_;
  std::unique_ptr<QTemporaryDir> settingsDir_;
  std::unique_ptr<test::StartedApp> started_;
  int filesChanged_ = 0;

  test::ScriptedDialogs& dialogs() { return started_->dialogs(); }
  TFilesPanel& files() { return *started_->window().filesPanel(); }
  QString content() const { return started_->common + "1003/1003-01/Tax return"; }

  void startInCurrentVolume() {
    test::writeFile(content() + "/letter.txt", "dear");
    const qint64 id = started_->addSubject({{"mots_cles", "Tax return"}, {"volume", 1003}, {"num_ordre", 1}});
    QVERIFY(started_->start());
    started_->window().EditKeyWord->clear();
    RunSearch(true);
    QVERIFY(LocateSubject(id));
    QCOMPARE(files().listedFolder(), content());
    filesChanged_ = 0;
    setProcessEndedHandler([this] { ++filesChanged_; });
  }

  // Runs "Scan..." from the panel's menu; script works the window once it
  // has opened its first scanner.
  void scan(const std::function<void(TFormScan&)>& script) {
    bool ran = false;
    dialogs().answerForm([&](QObject* form) {
      auto* window = qobject_cast<TFormScan*>(form);
      if (window == nullptr) return -1;
      ran = true;
      window->show();
      // The window is up before the scanners are listed: listing runs in a
      // worker, and may take seconds.
      if (!window->busy() || window->LabelStatus->text() != u"Looking for scanners...") return -2;
      if (!QTest::qWaitFor([window] { return !window->busy() && window->device(); }, 30000)) return -3;
      script(*window);
      // Whatever the script did, no worker is left running.
      if (!QTest::qWaitFor([window] { return !window->busy(); }, 30000)) return -4;
      return window->result();
    });
    files().CmdScanPopUp->trigger();
    QVERIFY(ran);
  }
  static bool idle(TFormScan& w) { return QTest::qWaitFor([&w] { return !w.busy(); }, 30000); }
  static void click(QPushButton* b) {
    QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
    QTest::mouseClick(b, Qt::LeftButton);
  }
  // Scans with "Scan page" and waits for the end.
  static void scanPage(TFormScan& w) {
    click(w.CmdScanPage);
    QVERIFY(idle(w));
  }
  // Chooses an entry of a combo box the way the user does, with the keyboard.
  static void choose(QComboBox* combo, const QString& text) {
    const int wanted = combo->findText(text);
    QVERIFY2(wanted >= 0, qPrintable(text));
    combo->setFocus();
    while (combo->currentIndex() != wanted) {
      const int before = combo->currentIndex();
      QTest::keyClick(combo, wanted > before ? Qt::Key_Down : Qt::Key_Up);
      QVERIFY(combo->currentIndex() != before);
    }
  }
  static QStringList texts(const QComboBox* combo) {
    QStringList out;
    for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
    return out;
  }
  static QStringList captions(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
  }
  QStringList pdfsInFolder() const { return QDir(content()).entryList({"*.pdf"}, QDir::Files | QDir::Hidden); }

 private slots:
  void initTestCase() {
    QVERIFY2(test::dropRootPrivileges(), "cannot become an ordinary user");
    config_ = std::make_unique<test::SaneConfig>();
    QVERIFY(config_->ok());
    settingsDir_ = std::make_unique<QTemporaryDir>();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir_->path());
  }
  void init() {
    QVERIFY(test::resetVirtualScanners());
    started_ = std::make_unique<test::StartedApp>();
  }
  void cleanup() {
    const QStringList unanswered = dialogs().unanswered();
    const bool allUsed = dialogs().allAnswersUsed();
    started_.reset();
    setProcessEndedHandler({});
    QSettings(QStringLiteral("Quarvo"), QStringLiteral("Quarvo")).remove(QStringLiteral("Scanning"));
    QCOMPARE(unanswered, QStringList());
    QVERIFY(allUsed);
  }

  void twoPagesSavedAsOnePdf() {
    startInCurrentVolume();
    scan([this](TFormScan& w) {
      QCOMPARE(texts(w.ComboScanners), (QStringList{"Noname frontend-tester (test:0)", "Noname frontend-tester (test:1)"}));
      QCOMPARE(w.ComboResolution->currentText(), QStringLiteral("50 dpi"));
      QVERIFY(texts(w.ComboResolution).contains(QStringLiteral("300 dpi")));
      QCOMPARE(texts(w.ComboMode), (QStringList{"Gray", "Color"}));
      QCOMPARE(texts(w.ComboSource), (QStringList{"Flatbed", "Automatic Document Feeder"}));
      QCOMPARE(w.LabelStatus->text(), QStringLiteral("Ready."));
      QVERIFY(!w.CmdSave->isEnabled());

      scanPage(w);
      QCOMPARE(w.LabelStatus->text(), QStringLiteral("Page 1 scanned."));
      choose(w.ComboMode, QStringLiteral("Color"));
      choose(w.ComboResolution, QStringLiteral("75 dpi"));
      scanPage(w);
      QCOMPARE(w.LabelStatus->text(), QStringLiteral("Page 2 scanned."));
      QCOMPARE(captions(w.ListPages), (QStringList{"Page 1", "Page 2"}));
      QCOMPARE(w.pages().at(0).image.format(), QImage::Format_Grayscale8);
      QCOMPARE(w.pages().at(1).image.format(), QImage::Format_RGB888);

      // The colour page turned and put first.
      const QSize colourSize = w.pages().at(1).image.size();
      w.ListPages->setCurrentRow(1);
      click(w.CmdRotateRight);
      click(w.CmdMoveLeft);
      QCOMPARE(w.ListPages->currentRow(), 0);
      QCOMPARE(captions(w.ListPages), (QStringList{"Page 1", "Page 2"}));
      QCOMPARE(w.pages().at(0).image.size(), colourSize.transposed());
      QCOMPARE(w.pages().at(1).image.format(), QImage::Format_Grayscale8);

      QCOMPARE(filesChanged_, 0);
      click(w.CmdSave);
      QVERIFY(idle(w));
      const QStringList pdfs = pdfsInFolder();
      QCOMPARE(pdfs.size(), 1);
      QVERIFY2(QRegularExpression(QStringLiteral("^Scan \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.pdf$")).match(pdfs.first()).hasMatch(),
               qPrintable(pdfs.first()));
      QCOMPARE(w.LabelStatus->text(), QStringLiteral("Saved as ") + pdfs.first() + u'.');
      QCOMPARE(w.ListPages->count(), 0);
      QVERIFY(!w.CmdSave->isEnabled());
      // The panel lists the new file and the document index is told.
      QCOMPARE(files().entries(), (QStringList{"letter.txt", pdfs.first()}));
      QCOMPARE(filesChanged_, 1);

      const test::PdfPages pdf = test::pdfPages(content() + u'/' + pdfs.first());
      QCOMPARE(pdf.count, 2);
      QCOMPARE(pdf.sizes.size(), 2);
      const double width = test::kAreaWidthMm / 25.4 * 72, height = test::kAreaHeightMm / 25.4 * 72;
      // The turned colour page at 75 dpi lies across; the grey one at 50 dpi stands.
      QVERIFY(std::abs(pdf.sizes[0].width() - height) <= 72.0 / 75 + 0.5);
      QVERIFY(std::abs(pdf.sizes[0].height() - width) <= 72.0 / 75 + 0.5);
      QVERIFY(std::abs(pdf.sizes[1].width() - width) <= 72.0 / 50 + 0.5);
      QVERIFY(std::abs(pdf.sizes[1].height() - height) <= 72.0 / 50 + 0.5);
      const QList<test::PdfImage> images = test::pdfImages(content() + u'/' + pdfs.first());
      QCOMPARE(images.size(), 2);
      QCOMPARE(images[0].colour, QStringLiteral("rgb"));
      QCOMPARE(QSize(images[0].width, images[0].height), colourSize.transposed());
      QCOMPARE(images[1].encoding, QStringLiteral("jpeg"));

      // Nothing unsaved: Close closes without a question.
      click(w.CmdClose);
      QVERIFY(!w.isVisible());
    });
    QCOMPARE(dialogs().messageTexts(), QStringList());
  }

  void settingsRememberedPerScanner() {
    startInCurrentVolume();
    scan([](TFormScan& w) {
      QCOMPARE(w.ComboScanners->currentIndex(), 0);
      choose(w.ComboMode, QStringLiteral("Color"));
      choose(w.ComboResolution, QStringLiteral("100 dpi"));
      click(w.CmdClose);
    });
    // The scanner itself forgets (as a real one does when switched off).
    QVERIFY(test::resetVirtualScanners());
    scan([](TFormScan& w) {
      QCOMPARE(w.ComboMode->currentText(), QStringLiteral("Color"));
      QCOMPARE(w.ComboResolution->currentText(), QStringLiteral("100 dpi"));
      // The other scanner keeps its own.
      choose(w.ComboScanners, QStringLiteral("Noname frontend-tester (test:1)"));
      QVERIFY(QTest::qWaitFor([&w] { return !w.busy() && w.device() && w.device()->name() == u"test:1"; }, 30000));
      QCOMPARE(w.ComboMode->currentText(), QStringLiteral("Gray"));
      QCOMPARE(w.ComboResolution->currentText(), QStringLiteral("50 dpi"));
      choose(w.ComboResolution, QStringLiteral("150 dpi"));
      click(w.CmdClose);
    });
    QVERIFY(test::resetVirtualScanners());
    // The last scanner used comes first next time, with its settings.
    scan([this](TFormScan& w) {
      QCOMPARE(w.device()->name(), QStringLiteral("test:1"));
      QCOMPARE(w.ComboResolution->currentText(), QStringLiteral("150 dpi"));
      // The scan takes what the window shows.
      scanPage(w);
      QCOMPARE(w.pages().at(0).dpi, 150.0);
      QCOMPARE(w.pages().at(0).image.format(), QImage::Format_Grayscale8);
      dialogsAnswerYes();
      click(w.CmdClose);
    });
  }

  void feederScansTheWholeStack() {
    startInCurrentVolume();
    scan([](TFormScan& w) {
      choose(w.ComboSource, QStringLiteral("Automatic Document Feeder"));
      scanPage(w);
      const int pages = w.ListPages->count();
      QVERIFY2(pages > 1, qPrintable(QString::number(pages)));
      QCOMPARE(w.LabelStatus->text(), QStringLiteral("%1 page(s) scanned from the feeder.").arg(pages));
      QCOMPARE(captions(w.ListPages).last(), QStringLiteral("Page %1").arg(pages));
      click(w.CmdSave);
      QVERIFY(idle(w));
      click(w.CmdClose);
    });
    // The end of the stack is no trouble to report.
    QCOMPARE(dialogs().messageTexts(), QStringList());
    QCOMPARE(pdfsInFolder().size(), 1);
    QVERIFY(test::pdfPages(content() + u'/' + pdfsInFolder().first()).count > 1);
  }

  void cancelHalfWayKeepsThePagesBefore() {
    startInCurrentVolume();
    scan([this](TFormScan& w) {
      scanPage(w);
      QCOMPARE(w.ListPages->count(), 1);
      // Small slow reads (the virtual scanner's own switches): a page takes
      // a few seconds.
      auto device = w.device();
      QVERIFY(device->setOption(QStringLiteral("read-limit"), true, nullptr));
      QVERIFY(device->setOption(QStringLiteral("read-limit-size"), 256, nullptr));
      QVERIFY(device->setOption(QStringLiteral("read-delay"), true, nullptr));
      QVERIFY(device->setOption(QStringLiteral("read-delay-duration"), 20000, nullptr));
      click(w.CmdScanPage);
      QVERIFY(w.busy());
      QVERIFY(w.ProgressScan->isVisible());
      QVERIFY(!w.CmdScanPage->isEnabled());
      QVERIFY(!w.CmdSave->isEnabled());
      QVERIFY(QTest::qWaitFor([&w] { return w.ProgressScan->value() >= 20; }, 30000));
      QVERIFY(w.busy());
      click(w.CmdCancelScan);
      QVERIFY(idle(w));
      QCOMPARE(w.LabelStatus->text(), QStringLiteral("The scan was cancelled.") + kKept);
      QCOMPARE(w.ListPages->count(), 1);
      QVERIFY(!w.ProgressScan->isVisible());

      // Closing asks; "No" keeps the window and its page.
      dialogs().answerMessage(qvo::No);
      click(w.CmdClose);
      QVERIFY(w.isVisible());
      QCOMPARE(w.ListPages->count(), 1);
      click(w.CmdSave);
      QVERIFY(idle(w));
      QCOMPARE(pdfsInFolder().size(), 1);
      click(w.CmdClose);
      QVERIFY(!w.isVisible());
    });
    QCOMPARE(dialogs().messageTexts(), QStringList{"The scanned pages are not saved. Close the window and lose them?"});
    const test::Shown& asked = dialogs().shown().at(1);
    QCOMPARE(asked.caption, QStringLiteral("Quarvo - Scan"));
    QCOMPARE(asked.icon, qvo::MsgIcon::Question);
    QCOMPARE(test::pdfPages(content() + u'/' + pdfsInFolder().first()).count, 1);
  }

  void scannerTroubleIsAMessage_data() {
    QTest::addColumn<QString>("returned");
    QTest::addColumn<QString>("text");
    QTest::newRow("busy") << "SANE_STATUS_DEVICE_BUSY"
                          << "The scanner is busy. Wait until it is free, or close the program that uses it, and try again.";
    QTest::newRow("jammed") << "SANE_STATUS_JAMMED" << "The scanner's feeder is jammed. Clear the paper path and try again.";
    QTest::newRow("unplugged") << "SANE_STATUS_IO_ERROR" << kUnplugged;
  }
  void scannerTroubleIsAMessage() {
    QFETCH(QString, returned);
    QFETCH(QString, text);
    startInCurrentVolume();
    scan([&](TFormScan& w) {
      scanPage(w);
      // From now on the virtual scanner answers its reads with the fault.
      QVERIFY(w.device()->setOption(QStringLiteral("read-return-value"), returned, nullptr));
      scanPage(w);
      QCOMPARE(w.ListPages->count(), 1);
      QCOMPARE(w.LabelStatus->text(), text + kKept);
      // The page scanned before is saved all the same.
      click(w.CmdSave);
      QVERIFY(idle(w));
      QCOMPARE(w.ListPages->count(), 0);
      click(w.CmdClose);
    });
    QCOMPARE(dialogs().messageTexts(), QStringList{text});
    const test::Shown& shown = dialogs().shown().at(1);
    QCOMPARE(shown.caption, QStringLiteral("Quarvo - Scan"));
    QCOMPARE(shown.icon, qvo::MsgIcon::Warning);
    QVERIFY(shown.onGuiThread);
    QCOMPARE(pdfsInFolder().size(), 1);
    QCOMPARE(test::pdfPages(content() + u'/' + pdfsInFolder().first()).count, 1);
  }

  void closingWithUnsavedPagesAsks_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("Close") << false;
    QTest::newRow("Escape") << true;
  }
  void closingWithUnsavedPagesAsks() {
    QFETCH(bool, escape);
    startInCurrentVolume();
    scan([&](TFormScan& w) {
      scanPage(w);
      dialogs().answerMessage(qvo::Yes);
      if (escape)
        QTest::keyClick(&w, Qt::Key_Escape);
      else
        click(w.CmdClose);
      QVERIFY(!w.isVisible());
    });
    QCOMPARE(dialogs().messageTexts(), QStringList{"The scanned pages are not saved. Close the window and lose them?"});
    QCOMPARE(pdfsInFolder(), QStringList());
    QCOMPARE(filesChanged_, 0);
  }

 private:
  void dialogsAnswerYes() { dialogs().answerMessage(qvo::Yes); }
};

QVO_TEST_MAIN(ScanWindowTest)
#include "tst_scanwindow.moc"
