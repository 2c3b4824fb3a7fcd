// The setup program's state: what the wizard's pages collect and the worker
// reads, living for the whole run, and the names and texts of the version
// this setup lays down.
#pragma once

#include <QString>

namespace qvo::setup {

// The version installed, "1.2.0.1", and as shown to the user, "1.2.0 Rev 1".
QString currentVersion();
QString versionText();
// "Quarvo 1.2.0 Rev 1 Setup": the caption of every window and message box.
QString applicationTitle();
// "Quarvo_1.2.0_Rev_1.cab", beside the setup program.
QString cabinetFileName();

// The organizer's program file, and the folder holding it in the common base.
inline constexpr char16_t kProgramName[] = u"Quarvo";

inline constexpr char16_t kModeInstall[] = u"INSTALL";
inline constexpr char16_t kModeMigrate[] = u"MIGRATE";

// The common base must leave this much room beyond what a migration needs.
inline constexpr quint64 kSpareBytes = 41943040;  // 40 MB

struct SetupState {
  QString CabFileName;
  QString SetupMode;
  QString RWPRoot;
  QString ROPRoot;
  QString DBBPRoot;
  QString CBDPath;
  QString ABDPath;
  QString DBBDPath;
  QString FirstVolume;
  QString InstallDir;
  QString MigrationDir;
  QString OldVersion;
};

SetupState& setupState();

}  // namespace qvo::setup
