/*
 * Runs the setup in a worker and shows how it ends. The progress window starts one TSoftwareSetup
 * the first time it is shown. Its Cancel button only raises a flag that the worker reads. The
 * window refuses to close until FinishSetup or the wizard's ending allows it. FinishSetup hands
 * the outcome to the end window, places that window where the progress window was, and closes.
 * Closing the end window saves the launchers, may start the program, and ends Setup.
 */
#include "setup/formsetupprogress.h"

#include "platform/services.h"
#include "setup/desktoplauncher.h"
#include "setup/setupstate.h"
#include "setup/setuputils.h"
#include "setup/setupwizard.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace qvo::setup {

TFormSetupProgress::TFormSetupProgress(SetupWizard* wizard) : SetupWindow(wizard, QStringLiteral("FormSetupProgress")) {
  LabelProgress = new QLabel(this);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setRange(0, 100);
  LabelBackup = new QLabel(this);
  ProgressBarBackup = new QProgressBar(this);
  ProgressBarBackup->setRange(0, 100);
  LabelBackup->hide();
  ProgressBarBackup->hide();
  for (QWidget* w : std::initializer_list<QWidget*>{LabelProgress, ProgressBar1, LabelBackup, ProgressBarBackup})
    body()->addWidget(w);
  CmdCancel = addButton(QStringLiteral("Cancel"), QStringLiteral("CmdCancel"));
  connect(CmdCancel, &QPushButton::clicked, this, [this] {
    // Cancel only sets a flag, and the worker decides when to stop. Before the worker exists the
    // click does nothing.
    if (Worker) Worker->CancelRequested.store(true);
  });
}

void TFormSetupProgress::showEvent(QShowEvent* event) {
  SetupWindow::showEvent(event);
  // One run per start of the program.
  if (Worker) return;
  ProgressCanClose = false;
  Worker = new TSoftwareSetup(setupState(), wizard_->executables, this, this);
  Worker->start();
}

void TFormSetupProgress::closeEvent(QCloseEvent* event) {
  // A close from the user during a run is ignored. Only a finished run or the wizard's ending lets
  // it through.
  if (ProgressCanClose || wizard_->ending()) event->accept();
  else event->ignore();
}

void TFormSetupProgress::PrepareStart() {
  ProgressCanClose = false;
  ProgressBar1->setValue(0);
}

void TFormSetupProgress::SetProgress(int percent) { ProgressBar1->setValue(percent); }

void TFormSetupProgress::DisableCancel() { CmdCancel->setEnabled(false); }

void TFormSetupProgress::ShowBackupProgress() {
  LabelBackup->setText(QStringLiteral("Backing up your old version..."));
  LabelBackup->show();
  ProgressBarBackup->show();
}

void TFormSetupProgress::SetBackupProgress(int percent) { ProgressBarBackup->setValue(percent); }

void TFormSetupProgress::FinishSetup(const SetupOutcome& outcome) {
  wizard_->FormSetupEnd->ShowOutcome(outcome);
  wizard_->FormSetupEnd->move(pos());
  wizard_->FormSetupEnd->show();
  // This must be set before close(), or closeEvent would ignore the close.
  ProgressCanClose = true;
  close();
}

TFormSetupEnd::TFormSetupEnd(SetupWizard* wizard) : SetupWindow(wizard, QStringLiteral("FormSetupEnd")) {
  Label1 = new QLabel(this);
  Label1->setWordWrap(true);
  Label1->setTextFormat(Qt::PlainText);
  PanelLastOp = new QWidget(this);
  auto* panel = new QVBoxLayout(PanelLastOp);
  CheckBoxCreateShortCut = new QCheckBox(QStringLiteral("Create shortcut on desktop"), PanelLastOp);
  CheckBoxStartSoftware = new QCheckBox(QStringLiteral("Start Quarvo"), PanelLastOp);
  CheckBoxCreateShortCut->setChecked(true);
  CheckBoxStartSoftware->setChecked(true);
  LabelMenu = new QLabel(QStringLiteral("A Quarvo launcher is put in your applications menu."), PanelLastOp);
  LabelMenu->setObjectName(QStringLiteral("LabelMenu"));
  panel->addWidget(LabelMenu);
  panel->addWidget(CheckBoxCreateShortCut);
  panel->addWidget(CheckBoxStartSoftware);
  body()->addWidget(Label1);
  body()->addWidget(PanelLastOp);
  CmdClose = addButton(QStringLiteral("OK"), QStringLiteral("CmdClose"));
  connect(CmdClose, &QPushButton::clicked, this, &QWidget::close);
}

void TFormSetupEnd::ShowOutcome(const SetupOutcome& outcome) {
  Label1->setText(outcome.lines.join(u'\n'));
  // The outcome decides whether the launcher and start options apply, and closeEvent reads the
  // stored result.
  lastOperations_ = outcome.offersLastOperations();
  PanelLastOp->setVisible(lastOperations_);
}

// A CBD of "/data/MyCBD/" gives "_data_MyCBD", so the name is "Quarvo <version> [_data_MyCBD]".
// Colons are removed.
QString shortcutName(const QString& cbdPath) {
  QString place = withoutSeparator(cbdPath);
  place.replace(u'/', u'_').remove(u':');
  return QStringLiteral("Quarvo %1 [%2]").arg(currentVersion(), place);
}

void TFormSetupEnd::closeEvent(QCloseEvent* event) {
  event->accept();
  // Nothing is saved or started once the wizard has ended, or when the outcome offers no last
  // operations.
  if (lastOperations_ && !wizard_->ended()) {
    const SetupState& s = setupState();
    const QString program = QString::fromUtf16(kProgramName);
    const QString exe = s.CBDPath + program + u'/' + program;
    // Each returned line is a problem the user must be told about; the list is empty when all went
    // well.
    for (const QString& text : InstallLaunchers(exe, shortcutName(s.CBDPath), CheckBoxCreateShortCut->isChecked()))
      SetupMessage(text);
    if (CheckBoxStartSoftware->isChecked()) startOrTell(exe, s.CBDPath + program, applicationTitle());
  }
  // Every close of this window ends the program with code 0, whether or not the steps above ran.
  wizard_->endProgram(0);
}

}  // namespace qvo::setup
