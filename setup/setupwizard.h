// The setup program: every window created at start, the page flow, and the
// end of the program.
#pragma once

#include "setup/release.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

namespace qvo::setup {

class TFormStart;
class TFormMain;
class TFormEULA;
class TFormSetupType;
class TFormSelectPartitions;
class TFormDefineFirstVolume;
class TFormSetupSummary;
class TFormSelectYourCBD;
class TFormSetupProgress;
class TFormSetupEnd;

class SetupWizard : public QObject {
  Q_OBJECT
 public:
  explicit SetupWizard(QObject* parent = nullptr);
  ~SetupWizard() override;

  // What the cabinet beside the program must hold, and which of its items
  // are programs: the release's unless a test gives others.
  ExpectedCabinet expected;
  QSet<QString> executables;
  // The folder of the setup program, where the cabinet is looked for.
  QString setupFolder;
  QUrl makerWebSite;
  // Ends the program with an exit code; tests record it instead.
  std::function<void(int)> quit;

  // Shows the start window, which checks the cabinet.
  void start();
  // Hides one window and shows the next.
  void moveTo(QWidget* from, QWidget* to);
  void openMakerWebSite();
  // Ends the program: every window goes without a further question.
  void endProgram(int code = 0);
  bool ending() const { return ending_; }
  bool ended() const { return ended_; }

  TFormStart* FormStart;
  TFormMain* FormMain;
  TFormEULA* FormEULA;
  TFormSetupType* FormSetupType;
  TFormSelectPartitions* FormSelectPartitions;
  TFormDefineFirstVolume* FormDefineFirstVolume;
  TFormSetupSummary* FormSetupSummary;
  TFormSelectYourCBD* FormSelectYourCBD;
  TFormSetupProgress* FormSetupProgress;
  TFormSetupEnd* FormSetupEnd;

 private:
  QList<QWidget*> windows_;
  bool ending_ = false;
  bool ended_ = false;
};

}  // namespace qvo::setup
