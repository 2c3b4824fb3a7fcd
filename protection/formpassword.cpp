/*
 * The password window, built in code: a masked box, with OK bound to accept and Terminate bound to
 * reject. askPassword, the PasswordPrompt entry point, empties the box, runs the window through
 * dialogs().execForm and returns the text only when it was accepted.
 */
#include "protection/formpassword.h"

#include "platform/dialogs.h"
#include "platform/services.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// With no parent and the Qt::Window flag, the window is top-level.
TFormPassword::TFormPassword() : QDialog(nullptr, Qt::Window) {
  setObjectName(QStringLiteral("FormPassword"));
  setWindowTitle(QStringLiteral("Quarvo Password"));
  EditPassword = new QLineEdit(this);
  EditPassword->setObjectName(QStringLiteral("EditPassword"));
  EditPassword->setEchoMode(QLineEdit::Password);
  EditPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // "*"
  ButtonOK = new QPushButton(QStringLiteral("OK"), this);
  // The default button, so Enter in the box accepts.
  ButtonOK->setDefault(true);
  ButtonTerminate = new QPushButton(QStringLiteral("Terminate"), this);
  connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(ButtonTerminate, &QPushButton::clicked, this, &QDialog::reject);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Password :"), this));
  row->addWidget(EditPassword, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonTerminate);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addLayout(buttons);
}

void TFormPassword::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The focus is set after the base class shows the window, so typing goes straight into the box.
  EditPassword->setFocus();
}

std::optional<QString> TFormPassword::askPassword() {
  // Each showing starts with an empty box.
  EditPassword->clear();
  // Terminate, closing the window, or any other result but Accepted gives no answer.
  if (qvo::dialogs().execForm(this) != QDialog::Accepted) return std::nullopt;
  return EditPassword->text();
}
