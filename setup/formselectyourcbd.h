// The existing base page of a migration: the common base of the installation
// to migrate, its version and whether it can be migrated.
#pragma once

#include "setup/setuppage.h"

class QLabel;
class QLineEdit;

namespace qvo::setup {

class TFormSelectYourCBD : public SetupPage {
  Q_OBJECT
 public:
  explicit TFormSelectYourCBD(SetupWizard* wizard);

  QLineEdit* EditCBD;
  QPushButton* CmdBrowse;
  QLabel* LabelVersionCaption;
  QLabel* LabelVersion;
  QLabel* LabelStatusCaption;
  QLabel* LabelStatus;
  QPushButton* CmdPrevious;
  QPushButton* CmdMigrate;

  // Runs the checks on a chosen common base (the "..." button's second half).
  void FolderChosen(const QString& folder);

 private:
  void CmdBrowseClick();
  void CmdMigrateClick();
  void problem(const QString& text);
};

}  // namespace qvo::setup
