// The first pages: welcome, licence agreement and setup type.
#pragma once

#include "setup/setuppage.h"

// Forward declarations are enough here because the members are only pointers.
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;

namespace qvo::setup {

// The welcome page.
class TFormMain : public SetupPage {
  Q_OBJECT
 public:
  explicit TFormMain(SetupWizard* wizard);
  void setVersionText(const QString& text);

  QLabel* LabelWelcome;
  QLabel* LabelIntro;
  QLabel* LabelVersion;
  QPushButton* CmdNext;
};

class TFormEULA : public SetupPage {
  Q_OBJECT
 public:
  explicit TFormEULA(SetupWizard* wizard);

  QPlainTextEdit* MemoEULA;
  QCheckBox* CheckBoxAccept;
  QPushButton* CmdNext;
};

class TFormSetupType : public SetupPage {
  Q_OBJECT
 public:
  explicit TFormSetupType(SetupWizard* wizard);

  QRadioButton* RadioInstall;
  QRadioButton* RadioMigrate;
  QLabel* LabelMigrate;
  QPushButton* CmdNext;

 private:
  // Stores the chosen mode in the setup state and moves to the first page of that mode.
  void CmdNextClick();
};

}  // namespace qvo::setup
