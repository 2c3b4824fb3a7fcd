/*
 * Builds the version texts, window title and cabinet name from the build's version macros, and
 * keeps the one SetupState shared by the whole run.
 */
#include "setup/setupstate.h"

#include "buildsettings.h"

namespace qvo::setup {

QString currentVersion() {
  return QStringLiteral("%1.%2.%3.%4").arg(QVO_VERSION_MAJOR).arg(QVO_VERSION_MINOR).arg(QVO_VERSION_PATCH).arg(QVO_VERSION_BUILD);
}

QString versionText() {
  return QStringLiteral("%1.%2.%3 Rev %4").arg(QVO_VERSION_MAJOR).arg(QVO_VERSION_MINOR).arg(QVO_VERSION_PATCH).arg(QVO_VERSION_BUILD);
}

QString applicationTitle() { return QStringLiteral("Quarvo ") + versionText() + QStringLiteral(" Setup"); }

QString cabinetFileName() {
  QString name = QStringLiteral("Quarvo ") + versionText();
  // Every space becomes an underscore, so "Quarvo 1.2.0 Rev 1" gives "Quarvo_1.2.0_Rev_1".
  return name.replace(u' ', u'_') + QStringLiteral(".cab");
}

SetupState& setupState() {
  // Created on the first call and kept for the process, so every caller reads and writes the same
  // fields.
  static SetupState state;
  return state;
}

}  // namespace qvo::setup
