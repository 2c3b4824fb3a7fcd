// The services that need widgets: Qt's dialogs and the desktop's tray.
#pragma once

#include <memory>

class QWidget;

namespace qvo {

class Dialogs;
class Desktop;
class Shell;

std::unique_ptr<Dialogs> makeQtDialogs();
std::unique_ptr<Shell> makeSystemShell();
std::unique_ptr<Desktop> makeSystemDesktop();
// Widens a small box so that its title bar shows the whole caption.
void fitCaption(QWidget& box);
// Puts every real service in place, with the program's own folder.
void installSystemServices();

}  // namespace qvo
