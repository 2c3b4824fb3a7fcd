// First-use rules that need no window.
#pragma once

#include <QString>

// Reads the first volume typed at first use. Returns the volume, or sets
// message to the refusal to show and returns 0.
int readFirstVolume(const QString& text, QString* message);

// True when any of the three base paths is empty, a trailing separator removed.
bool needsFirstUsePaths(const QString& common, const QString& archive, const QString& backup);

// "1.2.0 Rev 1", from the version block of the program file.
QString VersionText();
// The user manual beside the program: "Quarvo_1.2.0_Rev_1.html".
QString HelpFilePath();
