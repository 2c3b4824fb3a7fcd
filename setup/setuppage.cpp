/*
 * Lays out each setup window as a body column over a right-aligned button row. Pages also get an
 * Exit button, whose close asks first unless the wizard is already ending.
 */
#include "setup/setuppage.h"

#include "setup/setupstate.h"
#include "setup/setuputils.h"
#include "setup/setupwizard.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qvo::setup {

SetupWindow::SetupWindow(SetupWizard* wizard, const QString& objectName) : wizard_(wizard) {
  setObjectName(objectName);
  setWindowTitle(applicationTitle());
  auto* layout = new QVBoxLayout(this);
  body_ = new QVBoxLayout;
  layout->addLayout(body_);
  layout->addStretch(1);
  buttons_ = new QHBoxLayout;
  // The leading stretch pushes every button to the right edge.
  buttons_->addStretch(1);
  layout->addLayout(buttons_);
  setMinimumWidth(520);
}

QPushButton* SetupWindow::addButton(const QString& text, const QString& objectName) {
  auto* b = new QPushButton(text, this);
  b->setObjectName(objectName);
  // A trailing button stays last: after the stretch and Exit the count is 2, so the next button
  // goes in at index 1, before Exit.
  buttons_->insertWidget(buttons_->count() - (trailing_ ? 1 : 0), b);
  return b;
}

QPushButton* SetupWindow::addTrailingButton(const QString& text, const QString& objectName) {
  QPushButton* b = addButton(text, objectName);
  trailing_ = true;
  return b;
}

SetupPage::SetupPage(SetupWizard* wizard, const QString& objectName) : SetupWindow(wizard, objectName) {
  CmdExit = addTrailingButton(QStringLiteral("Exit"), QStringLiteral("CmdExit"));
  // Exit only calls close(), so it goes through closeEvent and its question like any other close.
  connect(CmdExit, &QPushButton::clicked, this, &QWidget::close);
}

void SetupPage::closeEvent(QCloseEvent* event) {
  // A close during the wizard's own ending passes without a question; otherwise only Yes ends the
  // program.
  if (wizard_->ending() || ConfirmExitSetup()) {
    event->accept();
    wizard_->endProgram();
  } else {
    event->ignore();
  }
}

}  // namespace qvo::setup
