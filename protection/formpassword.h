// The password window: it has no owner, so it can be reached while the main
// window is hidden.
#pragma once

#include "protection/password.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

class TFormPassword : public QDialog, public PasswordPrompt {
  Q_OBJECT
 public:
  TFormPassword();

  std::optional<QString> askPassword() override;

  QLineEdit* EditPassword;
  QPushButton* ButtonOK;
  QPushButton* ButtonTerminate;

 protected:
  void showEvent(QShowEvent* event) override;
};
