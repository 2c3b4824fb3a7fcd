/*
 * Shows the license agreement read from the embedded resource. The dialog can only be accepted
 * after the acceptance box is ticked: Agree accepts and Cancel rejects.
 */
#include "shell/formeula.h"

#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The agreement text is a resource of the windows library, which is linked
// statically: its resources must be registered by hand.
static void loadShellResources() { Q_INIT_RESOURCE(shell); }

TFormEULA::TFormEULA(QWidget* parent) : QDialog(parent) {
  // Registration has to come before the QFile below opens the resource path.
  loadShellResources();
  setObjectName(QStringLiteral("FormEULA"));
  setWindowTitle(QStringLiteral("Quarvo - End User License Agreement"));
  MemoEULA = new QPlainTextEdit(this);
  MemoEULA->setReadOnly(true);
  QFile text(QStringLiteral(":/quarvo/EULA.txt"));
  // If the resource can't be opened, the text area stays empty and the dialog is still shown.
  if (text.open(QIODevice::ReadOnly)) MemoEULA->setPlainText(QString::fromUtf8(text.readAll()));
  MemoEULA->setMinimumSize(520, 320);
  CheckBoxAccept = new QCheckBox(QStringLiteral("I accept the terms of this End User License Agreement"), this);
  ButtonAgree = new QPushButton(QStringLiteral("I Agree"), this);
  // It starts disabled; the toggled connection then keeps its enabled state equal to the check
  // box's state, so unticking disables it again.
  ButtonAgree->setEnabled(false);
  ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
  connect(CheckBoxAccept, &QCheckBox::toggled, ButtonAgree, &QPushButton::setEnabled);
  connect(ButtonAgree, &QPushButton::clicked, this, &QDialog::accept);
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(CheckBoxAccept);
  buttons->addStretch();
  buttons->addWidget(ButtonAgree);
  buttons->addWidget(ButtonCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MemoEULA);
  layout->addLayout(buttons);
}
