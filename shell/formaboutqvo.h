// The About window: the program's name and version.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class TFormAboutQVO : public QDialog {
  Q_OBJECT
 public:
  explicit TFormAboutQVO(QWidget* parent = nullptr);

  QLabel* LabelName;     // the application title, set at start-up
  QLabel* LabelVersion;  // "Version " + the version text
  QPushButton* ButtonOK;
};
