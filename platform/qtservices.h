// The services that need widgets: Qt's dialogs and the desktop's tray.
#pragma once

#include <memory>

namespace qvo {

class Dialogs;
class Desktop;
class Shell;

std::unique_ptr<Dialogs> makeQtDialogs();
std::unique_ptr<Shell> makeSystemShell();
std::unique_ptr<Desktop> makeSystemDesktop();
// Puts every real service in place, with the program's own folder.
void installSystemServices();

}  // namespace qvo
