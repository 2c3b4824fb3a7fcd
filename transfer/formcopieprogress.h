// The copy progress window: the engine's progress and the result log that
// every file-transfer process writes. Shown without a modal loop, so that the
// GUI thread keeps serving the engine, it disables the window beneath while it
// is shown and refuses to close while a process still needs it.
#pragma once

#include "transfer/copyprogress.h"

#include <QDialog>
#include <QPointer>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class TFormCopieProgress : public QDialog, public qvo::CopyProgressView {
  Q_OBJECT
 public:
  // The window's two heights.
  static constexpr int kCollapsedHeight = 258;
  static constexpr int kExpandedHeight = 520;
  static constexpr int kWidth = 560;

  explicit TFormCopieProgress(QWidget* parent = nullptr);
  ~TFormCopieProgress() override;

  // The window that is disabled while this one is shown: the cataloguing
  // window when it is set and visible, otherwise the main window (the
  // program's main window unless another one is set).
  void setCatalogWindow(QWidget* window) { catalogWindow_ = window; }
  void setMainWindow(QWidget* window) { mainWindow_ = window; }
  QWidget* mainWindow() const;

  void CollapseWindow();
  void ExpandWindow();
  bool expanded() const { return expanded_; }

  // CopyProgressView
  void initWindow(const QString& title, int globalMax) override;
  void showPhase(const QString& phaseText, int stepMax) override;
  void showStep(int position, const QString& source, const QString& target) override;
  void setGlobalPosition(int position) override;
  void appendLine(const QString& line) override;
  void expandWindow() override { ExpandWindow(); }
  void finishWindow() override;
  void setBusy(bool busy) override;
  QStringList logLines() const override { return lines_; }

  QLabel* LabelTitle;
  QProgressBar* ProgressBarGlobal;
  QFrame* PanelInfo;
  QLabel* LabelInfo;
  QProgressBar* ProgressBar1;
  QLabel* LabelSource;
  QLabel* LabelTarget;
  QPushButton* CmdMoreInfos;
  QLabel* LabelResults;
  QPlainTextEdit* MemoErrors;
  QPushButton* CmdSave;
  QPushButton* CmdClose;

 signals:
  // A phase was put on screen (its text); observers act before the engine
  // goes on.
  void phaseShown(const QString& phaseText);

 public slots:
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void CmdMoreInfosClick();
  void CmdCloseClick();
  void CmdSaveClick();
  // The window's top after its height changed: centred on the main window's
  // height, halves rounded to even.
  void placeWindow(bool centreHorizontally);
  void showLogEnd();

  QStringList lines_;
  bool expanded_ = false;
  bool placed_ = false;
  QPointer<QWidget> catalogWindow_;
  QPointer<QWidget> mainWindow_;
  QPointer<QWidget> disabled_;
};

extern TFormCopieProgress* FormCopieProgress;
