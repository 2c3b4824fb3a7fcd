// The password change window: the current password and the new one typed
// twice, every box masked.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

class TFormPasswordChange : public QDialog {
  Q_OBJECT
 public:
  explicit TFormPasswordChange(QWidget* parent = nullptr);

  QLineEdit* EditCurrentPassword;
  QLineEdit* EditNewPassword;
  QLineEdit* EditRetypePassword;
  QPushButton* ButtonOK;
  QPushButton* ButtonCancel;

 protected:
  void showEvent(QShowEvent* event) override;
};
