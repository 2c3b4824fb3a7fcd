// The progress window, which runs the install and migrate worker, and the end
// window with the outcome, the desktop shortcut and the start of the organizer.
#pragma once

#include "setup/setuppage.h"
#include "setup/softwaresetup.h"

class QCheckBox;
class QLabel;
class QProgressBar;

namespace qvo::setup {

class TFormSetupProgress : public SetupWindow, public SetupProgressView {
  Q_OBJECT
 public:
  explicit TFormSetupProgress(SetupWizard* wizard);

  QLabel* LabelProgress;
  QProgressBar* ProgressBar1;
  QLabel* LabelBackup;
  QProgressBar* ProgressBarBackup;
  QPushButton* CmdCancel;
  bool ProgressCanClose = true;
  // The run, made when the window shows.
  TSoftwareSetup* Worker = nullptr;

  void PrepareStart() override;
  void SetProgress(int percent) override;
  void DisableCancel() override;
  void ShowBackupProgress() override;
  void SetBackupProgress(int percent) override;
  void FinishSetup(const SetupOutcome& outcome) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
};

class TFormSetupEnd : public SetupWindow {
  Q_OBJECT
 public:
  explicit TFormSetupEnd(SetupWizard* wizard);

  QLabel* Label1;
  QWidget* PanelLastOp;
  QCheckBox* CheckBoxCreateShortCut;
  QCheckBox* CheckBoxStartSoftware;
  // Where the launcher goes whatever the boxes say.
  QLabel* LabelMenu;
  QPushButton* CmdClose;

  void ShowOutcome(const SetupOutcome& outcome);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  bool lastOperations_ = false;
};

// "Quarvo 1.2.0.1 [_home_me_MyCBD]": the shortcut's name for a common base.
QString shortcutName(const QString& cbdPath);

}  // namespace qvo::setup
