// The desktop shortcut: a freedesktop launcher in the user's desktop folder.
#pragma once

#include <QString>

namespace qvo::setup {

// Saves a launcher of the program named "<name>.desktop" in the desktop
// folder (executable, started in the program's folder). An existing entry of
// that name is always replaced; without one, a launcher is saved only when
// create is true. True when a launcher was saved.
bool CreateDesktopShortcut(const QString& target, const QString& name, bool create);

// The text of that launcher.
QByteArray desktopEntryText(const QString& target, const QString& name);

}  // namespace qvo::setup
