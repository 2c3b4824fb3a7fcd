// The user password: stored as a salted Argon2id hash in the configuration row.
#pragma once

#include <QString>

// The stored password text; empty when no password is set.
QString ReadPassword();
bool PasswordIsSet();
// True when the typed text is the stored password (letter case significant).
bool CheckPassword(const QString& typed);

// The password prompt: true at once when no password is set; otherwise the
// password window, true for the right password. "Terminate" runs the quit
// command and returns false.
bool AskPassword();
// What AskPassword calls when the user chooses "Terminate"; set by the shell.
void setPasswordTerminateHandler(void (*handler)());
