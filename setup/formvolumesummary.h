// The first volume page and the summary page of a new installation.
#pragma once

#include "setup/setuppage.h"

class QLabel;
class QLineEdit;

namespace qvo::setup {

class TFormDefineFirstVolume : public SetupPage {
  Q_OBJECT
 public:
  explicit TFormDefineFirstVolume(SetupWizard* wizard);

  QLineEdit* EditVolume;
  QLabel* LabelVolume;
  QPushButton* CmdPrevious;
  QPushButton* CmdNext;

 private:
  void CmdNextClick();
};

class TFormSetupSummary : public SetupPage {
  Q_OBJECT
 public:
  explicit TFormSetupSummary(SetupWizard* wizard);

  QLabel* LabelSummary;
  QPushButton* CmdPrevious;
  QPushButton* CmdInstall;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void CmdInstallClick();
};

}  // namespace qvo::setup
