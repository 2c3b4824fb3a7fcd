// The wait window: shown without a border over the main window while a
// command works for a while on the GUI thread; the main window takes no
// input meanwhile. It closes only when the command allows it.
#pragma once

#include "platform/waitwindow.h"

#include <QDialog>
#include <functional>

class QLabel;
class QMainWindow;

class TFormPatienter : public QDialog, public qvo::WaitWindow {
  Q_OBJECT
 public:
  explicit TFormPatienter(QMainWindow* mainWindow);

  // Shows the window with the command's one-line text and disables the main window.
  void Start(const QString& text);
  // Allows the window to close and closes it.
  void Finish();
  // WaitWindow
  void start(const QString& text) override { Start(text); }
  void finish() override { Finish(); }
  // Set just before the window is closed; until then it refuses to close.
  bool MayClose = false;
  // Where the focus goes when the window closes (the results grid).
  std::function<void()> focusAfterClose;

  QLabel* LabelText;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void setMainWindowEnabled(bool enabled);
  QMainWindow* mainWindow_;
};

extern TFormPatienter* FormPatienter;
