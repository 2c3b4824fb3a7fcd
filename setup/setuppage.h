// What every window of the setup program shares: the application title as
// caption, and for the wizard's pages an "Exit" button; closing a page asks
// "Exit Setup ?" and ends the program on Yes.
#pragma once

#include <QWidget>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace qvo::setup {

class SetupWizard;

class SetupWindow : public QWidget {
  Q_OBJECT
 public:
  SetupWindow(SetupWizard* wizard, const QString& objectName);

 protected:
  // The window's own controls go here, above the button row.
  QVBoxLayout* body() const { return body_; }
  QHBoxLayout* buttonRow() const { return buttons_; }
  // Buttons are added left to right, before a trailing one ("Exit").
  QPushButton* addButton(const QString& text, const QString& objectName);
  QPushButton* addTrailingButton(const QString& text, const QString& objectName);
  SetupWizard* wizard_;

 private:
  bool trailing_ = false;
  QVBoxLayout* body_;
  QHBoxLayout* buttons_;
};

class SetupPage : public SetupWindow {
  Q_OBJECT
 public:
  SetupPage(SetupWizard* wizard, const QString& objectName);
  QPushButton* CmdExit;

 protected:
  void closeEvent(QCloseEvent* event) override;
};

}  // namespace qvo::setup
