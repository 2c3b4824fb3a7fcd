// The services that need widgets: Qt's dialogs and the desktop's tray.
#pragma once

#include <memory>

class QMessageBox;
class QWidget;

namespace qvo {

class Dialogs;
class Desktop;
class Shell;

std::unique_ptr<Dialogs> makeQtDialogs();
std::unique_ptr<Shell> makeSystemShell();
std::unique_ptr<Desktop> makeSystemDesktop();
struct MessageRequest;

// Widens a small box so that its title bar shows the whole caption.
void fitCaption(QWidget& box);
// The width a window needs for its title bar to show its whole caption, with
// room for the title bar's own buttons.
int captionWidth(const QWidget& window);
// Makes a window at least as wide as its caption needs (a fixed-size window's
// fixed width too). The program's application object does it for every window
// it shows.
void widenForCaption(QWidget& window);
// Fills a message box from a request: text, caption, icon, buttons, details,
// and a width that shows the whole caption.
void prepareMessageBox(QMessageBox& box, const MessageRequest& request);
// Puts every real service in place, with the program's own folder.
void installSystemServices();

}  // namespace qvo
