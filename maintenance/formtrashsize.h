// The two size windows: the trashed subjects' folders and the common base,
// each measured by a worker started when the window shows; "Wait..." until
// the total is there, Cancel meanwhile, and no closing while it runs.
#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;
class TTrashSize;

class TFormTrashSize : public QDialog {
  Q_OBJECT
 public:
  explicit TFormTrashSize(QWidget* parent = nullptr);
  ~TFormTrashSize() override;

  QLabel* LabelCaption;
  QLabel* LabelSize;
  QPushButton* CmdClose;

 signals:
  // The scan has ended and its result is on screen (or the window closed).
  void scanEnded();

 public slots:
  void reject() override;

 protected:
  TFormTrashSize(const QString& name, const QString& caption, const QString& label, QWidget* parent);
  void showEvent(QShowEvent* event) override;
  // The worker for this window, with its folders. GUI thread.
  virtual TTrashSize* makeScan();

 private:
  void CmdCloseClick();
  void scanFinished(bool cancelled, quint64 total);
};

class TFormCommonBaseSize : public TFormTrashSize {
  Q_OBJECT
 public:
  explicit TFormCommonBaseSize(QWidget* parent = nullptr);
  ~TFormCommonBaseSize() override;

 protected:
  TTrashSize* makeScan() override;
};

extern TFormTrashSize* FormTrashSize;
extern TFormCommonBaseSize* FormCommonBaseSize;
