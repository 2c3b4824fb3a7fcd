// The list of the keyboard shortcuts.
#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

class TShortCutsForm : public QDialog {
  Q_OBJECT
 public:
  explicit TShortCutsForm(QWidget* parent = nullptr);
  // The lines of the list, blank ones included.
  static const QStringList& lines();

  QListWidget* ListShortCuts;
  QPushButton* ButtonClose;
};
