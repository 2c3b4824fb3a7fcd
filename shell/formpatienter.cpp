/*
 * Runs the wait window. Start sets the text, makes the window at least 420 pixels wide, centres it
 * on the main window, disables that window's content and menu bar, and paints at once. Finish
 * lifts the close refusal and closes the window. The allowed close enables the main window again
 * and then runs focusAfterClose, if one is set.
 */
#include "shell/formpatienter.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QVBoxLayout>

TFormPatienter* FormPatienter = nullptr;

TFormPatienter::TFormPatienter(QMainWindow* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::FramelessWindowHint), mainWindow_(mainWindow) {
  setObjectName(QStringLiteral("FormPatienter"));
  setWindowTitle(QStringLiteral("QVO - Please wait"));
  setModal(false);
  LabelText = new QLabel(this);
  LabelText->setObjectName(QStringLiteral("LabelText"));
  LabelText->setTextFormat(Qt::PlainText);
  LabelText->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 18, 24, 18);
  layout->addWidget(LabelText);
  setStyleSheet(QStringLiteral("TFormPatienter { border: 1px solid palette(dark); }"));
  resize(420, 70);
}

void TFormPatienter::setMainWindowEnabled(bool enabled) {
  // The wait window is the main window's child: the main window's content
  // and menus are disabled, not the wait window with them.
  if (mainWindow_->centralWidget()) mainWindow_->centralWidget()->setEnabled(enabled);
  if (mainWindow_->menuBar()) mainWindow_->menuBar()->setEnabled(enabled);
}

void TFormPatienter::Start(const QString& text) {
  MayClose = false;
  LabelText->setText(text);
  adjustSize();
  // adjustSize fits the text, but the width never drops below 420: a text that fits at 200 pixels
  // still gets a 420-wide window.
  resize(qMax(width(), 420), height());
  // This centres the window on the main window's geometry, which is in screen coordinates, as move
  // needs for a top-level window.
  move(mainWindow_->geometry().center() - rect().center());
  setMainWindowEnabled(false);
  show();
  raise();
  // repaint paints now instead of at the next event-loop pass, which a command busy on the GUI
  // thread would hold back.
  repaint();
}

void TFormPatienter::Finish() {
  MayClose = true;
  close();
}

void TFormPatienter::reject() {
  // Escape closes nothing while the command works.
  if (MayClose) QDialog::reject();
}

void TFormPatienter::closeEvent(QCloseEvent* event) {
  if (!MayClose) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
  // The main window is enabled again only on a close that was allowed; a refused close leaves it
  // disabled.
  setMainWindowEnabled(true);
  if (focusAfterClose) focusAfterClose();
}
