// The partitions page: the drives (mount points) and folder names of the
// common base, the archive base and the database backup folder.
#pragma once

#include "setup/setuppage.h"

class QComboBox;
class QLineEdit;

namespace qvo::setup {

class TFormSelectPartitions : public SetupPage {
  Q_OBJECT
 public:
  explicit TFormSelectPartitions(SetupWizard* wizard);

  QComboBox* DriveRWP;
  QComboBox* DriveROP;
  QComboBox* DriveDBBP;
  QLineEdit* EditCBD;
  QLineEdit* EditABD;
  QLineEdit* EditDBBD;
  QPushButton* CmdPrevious;
  QPushButton* CmdNext;

  // Lists the drives offered now, keeping the ones chosen while they remain.
  void RefreshDrives();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void UpdateNext();
  void CmdNextClick();
};

}  // namespace qvo::setup
