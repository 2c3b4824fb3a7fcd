// The start window: checks that the setup cabinet beside the program is the
// complete one before the first page shows.
#pragma once

#include "platform/worker.h"
#include "setup/setuppage.h"

#include <QStringList>
#include <memory>

class QLabel;
class QProgressBar;

namespace qvo::setup {

class CabinetReader;
class TFormStart;

// Reads the cabinet's table of items; everything that touches the window or
// the list runs on the GUI thread.
class TCheckCabThread : public Worker {
  Q_OBJECT
 public:
  TCheckCabThread(TFormStart* form, const QString& cabinet);
  ~TCheckCabThread() override;

  std::unique_ptr<CabinetReader> Browser;
  quint32 CabSize = 0;
  int ItemCount = 0;
  QString ItemName;
  QStringList CabItems;
  // The cabinet could not be opened or read to its end.
  bool ReadFailed = false;

 protected:
  void Execute() override;

 private:
  TFormStart* form_;
  QString cabinet_;
};

class TFormStart : public SetupWindow {
  Q_OBJECT
 public:
  explicit TFormStart(SetupWizard* wizard);

  QLabel* LabelWait;
  QProgressBar* ProgressBar;
  bool CheckDone = false;

  // Runs on the GUI thread once the thread has read the cabinet.
  void CompareWithExpected(TCheckCabThread& check);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void startCheck();
  void failed(const QString& text);
  bool started_ = false;
};

}  // namespace qvo::setup
