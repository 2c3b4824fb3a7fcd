#include "setup/setupwizard.h"

#include "platform/services.h"
#include "setup/formpages.h"
#include "setup/formselectpartitions.h"
#include "setup/formselectyourcbd.h"
#include "setup/formsetupprogress.h"
#include "setup/formstart.h"
#include "setup/formvolumesummary.h"
#include "setup/setupstate.h"
#include "setupsettings.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

// The resources live in a static library: they are brought in by name.
static void initSetupResources() { Q_INIT_RESOURCE(setup); }

namespace qvo::setup {

SetupWizard::SetupWizard(QObject* parent)
    : QObject(parent),
      expected(releaseCabinet()),
      executables(releaseExecutables()),
      setupFolder(QCoreApplication::applicationDirPath()),
      makerWebSite(QUrl(QStringLiteral(QVO_MAKER_WEB_SITE))),
      quit([](int code) { QCoreApplication::exit(code); }) {
  initSetupResources();
  // Every window is made now and lives until the program ends.
  windows_ << (FormStart = new TFormStart(this));
  windows_ << (FormMain = new TFormMain(this));
  windows_ << (FormEULA = new TFormEULA(this));
  windows_ << (FormSetupType = new TFormSetupType(this));
  windows_ << (FormSelectPartitions = new TFormSelectPartitions(this));
  windows_ << (FormDefineFirstVolume = new TFormDefineFirstVolume(this));
  windows_ << (FormSetupSummary = new TFormSetupSummary(this));
  windows_ << (FormSelectYourCBD = new TFormSelectYourCBD(this));
  windows_ << (FormSetupProgress = new TFormSetupProgress(this));
  windows_ << (FormSetupEnd = new TFormSetupEnd(this));
}

SetupWizard::~SetupWizard() {
  ending_ = true;
  qDeleteAll(windows_);
}

void SetupWizard::start() {
  // The first window in the middle of the screen; every later one takes its
  // place.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    FormStart->adjustSize();
    FormStart->move(screen->availableGeometry().center() - FormStart->rect().center());
  }
  FormStart->show();
}

void SetupWizard::moveTo(QWidget* from, QWidget* to) {
  // One position for every window: the next opens where the last one was.
  to->move(from->pos());
  to->show();
  from->hide();
}

void SetupWizard::openMakerWebSite() { openOrTell(makerWebSite, QStringLiteral("the address"), applicationTitle()); }

void SetupWizard::endProgram(int code) {
  if (ended_) return;
  ending_ = true;
  ended_ = true;
  for (QWidget* w : windows_) w->hide();
  quit(code);
}

}  // namespace qvo::setup
