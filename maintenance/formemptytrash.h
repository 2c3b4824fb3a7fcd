// The empty-trash window: the folder being emptied, a bar, and Cancel. It
// runs the whole emptying when it shows and closes itself at the end.
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class TFormEmptyTrash : public QDialog {
  Q_OBJECT
 public:
  explicit TFormEmptyTrash(QWidget* parent = nullptr);
  ~TFormEmptyTrash() override;

  QLabel* LabelFile;
  QProgressBar* JvProgressBar_File;
  QPushButton* CmdAnnuler;

  // What the last run did: folders emptied, kept for subjects in use, and
  // whether the fingerprint was renewed.
  QStringList LastEmptied;
  QStringList LastKept;
  bool LastFingerprintRenewed = false;

 signals:
  void runEnded();

 public slots:
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void begin();
  void finish();
};

extern TFormEmptyTrash* FormEmptyTrash;
