// The program's launchers: a freedesktop launcher in the user's applications
// folder (the desktop's menu) and, when asked, on the desktop.
#pragma once

#include <QString>
#include <QStringList>

namespace qvo::setup {

// The user's applications folder: $XDG_DATA_HOME/applications.
QString applicationsFolder();

// Saves the launcher "<name>.desktop" in the applications folder, always
// (the folder made when missing), and on the desktop as CreateDesktopShortcut
// does. Returns what the user must be told: a launcher that could not be
// saved, a desktop folder that does not exist (then also that the launcher
// is in the applications menu, when it is); empty when all went well.
QStringList InstallLaunchers(const QString& target, const QString& name, bool onDesktop);

// Saves a launcher of the program named "<name>.desktop" in the desktop
// folder (executable, started in the program's folder). An existing entry of
// that name is always replaced; without one, a launcher is saved only when
// create is true. True when a launcher was saved.
bool CreateDesktopShortcut(const QString& target, const QString& name, bool create);

// The text of that launcher.
QByteArray desktopEntryText(const QString& target, const QString& name);

}  // namespace qvo::setup
