/*
 * Builds the password change window: three masked boxes in a form, then OK and Cancel bound to
 * accept and reject. The window compares none of the passwords; whoever runs it reads the three
 * boxes after it is accepted. The focus starts in the current-password box each time it is shown.
 */
#include "protection/formpasswordchange.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Room the title bar takes besides the caption: the icon and the buttons.
constexpr int kTitleBarExtras = 160;

// Each typed character shows as one star, character code 42.
QLineEdit* maskedBox(const QString& name, QWidget* parent) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setEchoMode(QLineEdit::Password);
  box->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // "*"
  return box;
}

}  // namespace

TFormPasswordChange::TFormPasswordChange(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormPasswordChange"));
  setWindowTitle(QStringLiteral("Quarvo Security Password Setting"));
  EditCurrentPassword = maskedBox(QStringLiteral("EditCurrentPassword"), this);
  EditNewPassword = maskedBox(QStringLiteral("EditNewPassword"), this);
  EditRetypePassword = maskedBox(QStringLiteral("EditRetypePassword"), this);
  ButtonOK = new QPushButton(QStringLiteral("OK"), this);
  ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
  ButtonOK->setDefault(true);
  ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
  ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* boxes = new QFormLayout;
  boxes->addRow(QStringLiteral("Current Password :"), EditCurrentPassword);
  boxes->addRow(QStringLiteral("New Password :"), EditNewPassword);
  boxes->addRow(QStringLiteral("Retype Password :"), EditRetypePassword);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(boxes);
  layout->addLayout(buttons);
  // Tab goes from the current box to the new one, then to the retyped one.
  setTabOrder(EditCurrentPassword, EditNewPassword);
  setTabOrder(EditNewPassword, EditRetypePassword);
  // Wide enough for the whole caption beside the title bar's buttons and
  // icon; the boxes alone would leave it cut.
  const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
  setMinimumWidth(std::max(title.horizontalAdvance(windowTitle()), fontMetrics().horizontalAdvance(windowTitle())) +
                  kTitleBarExtras);
}

void TFormPasswordChange::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Set after the base class shows the window, so typing starts in the first box.
  EditCurrentPassword->setFocus();
}
