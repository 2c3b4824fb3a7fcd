// The window that shows one subject's secret data, read-only. Its text can be
// read and scrolled but not selected, so nothing of it reaches the clipboard
// or the desktop's selection.
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class TFormSecretData : public QDialog {
  Q_OBJECT
 public:
  explicit TFormSecretData(QWidget* parent = nullptr);

  // Shows the text; emptied again when the window closes.
  void setSecret(const QString& text);

  QPlainTextEdit* MemoSecretData;
  QPushButton* ButtonClose;

 protected:
  void hideEvent(QHideEvent* event) override;
};
