// Quarvo_Setup: installs the organizer into a new common base, or migrates an
// earlier installation, from the cabinet beside this program.
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/qtservices.h"
#include "platform/services.h"
#include "setup/setupstate.h"
#include "setup/setupwizard.h"

int main(int argc, char** argv) {
  qvo::Application application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quarvo_Setup"));
  // The program ends when the wizard says so, not when a page hides.
  QApplication::setQuitOnLastWindowClosed(false);
  qvo::setApplicationTitle(qvo::setup::applicationTitle());
  qvo::Services& s = qvo::services();
  s.dialogs = qvo::makeQtDialogs();
  s.shell = qvo::makeSystemShell();
  s.mounts = qvo::makeSystemMountTable();
  s.desktop = qvo::makeSystemDesktop();
  s.programFolder = QApplication::applicationDirPath();

  qvo::setup::SetupWizard wizard;
  wizard.start();
  return application.exec();
}
