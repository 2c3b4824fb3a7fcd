// Every real service in place, the file utilities' host included. Kept apart
// from the Qt services themselves: a program that does not load libfsaux
// (the setup program) uses those without pulling the library in.
#include "platform/dialogs.h"
#include "platform/fsauxhost.h"
#include "platform/qtservices.h"
#include "platform/services.h"

#include <QApplication>

namespace qvo {

void installSystemServices() {
  Services& s = services();
  s.dialogs = makeQtDialogs();
  s.shell = makeSystemShell();
  s.mounts = makeSystemMountTable();
  s.desktop = makeSystemDesktop();
  s.programFolder = QApplication::applicationDirPath();
  installFsauxHost();
}

}  // namespace qvo
