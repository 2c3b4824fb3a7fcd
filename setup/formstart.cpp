/*
 * Checks that the setup cabinet beside the program holds exactly the expected items and size
 * before the main page shows. The first show defers startCheck to the event loop; startCheck
 * builds the cabinet path and, if the file is there, starts TCheckCabThread. The thread reads item
 * names, hands each to the GUI thread through Worker::synchronize to append it and move the bar,
 * checks the recorded size against the file, and finally calls CompareWithExpected on the GUI
 * thread. That either moves to FormMain or ends the program with code 1, and CheckDone decides
 * whether the window may close.
 */
#include "setup/formstart.h"

#include "setup/cabinet.h"
#include "setup/formpages.h"
#include "setup/setupstate.h"
#include "setup/setuputils.h"
#include "setup/setupwizard.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace qvo::setup {

TCheckCabThread::TCheckCabThread(TFormStart* form, const QString& cabinet)
    : Worker(form), form_(form), cabinet_(cabinet) {}

// Waits for Execute to return, so the thread object is never destroyed while it still runs.
TCheckCabThread::~TCheckCabThread() { wait(); }

void TCheckCabThread::Execute() {
  // The reader is made, and the list and bar reset, on the GUI thread; CompareWithExpected later
  // drops it there too.
  Worker::synchronize([&] {
    Browser = std::make_unique<CabinetReader>(cabinet_);
    CabItems.clear();
    form_->ProgressBar->setValue(0);
  });
  ReadFailed = !Browser->open();
  // Stops when the cabinet cannot be opened or next reports no more items; an error met part-way
  // is picked up from error() just below.
  while (!ReadFailed && Browser->next(&ItemName)) {
    Worker::synchronize([&] {
      CabItems << ItemName;
      ItemCount = int(CabItems.size());
      form_->ProgressBar->setValue(Browser->percentRead());
    });
  }
  if (!Browser->error().isEmpty()) ReadFailed = true;
  // The size the header records, which must also be the size of the file: a
  // cut-off cabinet keeps its header.
  const std::optional<quint32> recorded = cabinetHeaderSize(cabinet_);
  // No readable header fails the check and leaves CabSize at 0; a header recording 1000 bytes on
  // an 800-byte file also fails.
  if (!recorded || QFileInfo(cabinet_).size() != qint64(*recorded)) ReadFailed = true;
  CabSize = recorded.value_or(0);
  Worker::synchronize([&] { form_->CompareWithExpected(*this); });
}

TFormStart::TFormStart(SetupWizard* wizard) : SetupWindow(wizard, QStringLiteral("FormStart")) {
  LabelWait = new QLabel(QStringLiteral("Quarvo Setup is checking files, please wait..."), this);
  ProgressBar = new QProgressBar(this);
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  body()->addWidget(LabelWait);
  body()->addWidget(ProgressBar);
}

void TFormStart::showEvent(QShowEvent* event) {
  SetupWindow::showEvent(event);
  // showEvent runs on every show; started_ keeps the check to one run.
  if (started_) return;
  started_ = true;
  // The check starts once the window is on screen.
  QTimer::singleShot(0, this, &TFormStart::startCheck);
}

void TFormStart::startCheck() {
  SetupState& state = setupState();
  state.CabFileName = withSeparator(wizard_->setupFolder) + cabinetFileName();
  if (!QFileInfo(state.CabFileName).isFile()) {
    failed(QStringLiteral("Setup files are missing !\r\nPlease, make sure to download setup from original source."));
    return;
  }
  auto* check = new TCheckCabThread(this, state.CabFileName);
  check->start();
}

void TFormStart::CompareWithExpected(TCheckCabThread& check) {
  check.Browser.reset();
  const ExpectedCabinet& expected = wizard_->expected;
  const QString separator = QStringLiteral("\r\n");
  // The joined strings compare the names in order, so the same items in another order still fail;
  // the count test lets a different length fail before the join.
  const bool complete = !check.ReadFailed && check.CabItems.size() == expected.items.size() &&
                        check.CabItems.join(separator) == expected.items.join(separator) && check.CabSize == expected.size;
  if (!complete) {
    failed(QStringLiteral("Setup files are corrupted !\r\nPlease, make sure to download setup from original source."));
    return;
  }
  CheckDone = true;
  wizard_->FormMain->setVersionText(versionText());
  wizard_->moveTo(this, wizard_->FormMain);
}

// CheckDone is set so that closeEvent accepts while the wizard ends the program with exit code 1.
void TFormStart::failed(const QString& text) {
  SetupMessage(text, MsgIcon::Critical);
  wizard_->openMakerWebSite();
  CheckDone = true;
  wizard_->endProgram(1);
}

void TFormStart::closeEvent(QCloseEvent* event) {
  // The window stays until the check is done.
  if (CheckDone || wizard_->ending()) event->accept();
  else event->ignore();
}

}  // namespace qvo::setup
