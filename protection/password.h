// The user password: stored as a salted Argon2id hash in the configuration row.
#pragma once

#include <QString>
#include <functional>
#include <optional>

// The password window, as AskPassword uses it.
class PasswordPrompt {
 public:
  virtual ~PasswordPrompt() = default;
  // The typed text; empty optional when the user chose "Terminate".
  virtual std::optional<QString> askPassword() = 0;
};

// The stored password text; empty when no password is set.
QString ReadPassword();
bool PasswordIsSet();
// The text stored for a password: a salted Argon2id hash, never the password.
QString hashPassword(const QString& password);
// True when the typed text is the stored password (letter case significant).
bool CheckPassword(const QString& typed);

// The password prompt: true at once when no password is set; otherwise the
// password window, true for the right password. "Terminate" runs the quit
// command and returns false.
bool AskPassword();
// The window AskPassword shows and the quit command it runs; set by the shell.
void setPasswordPrompt(PasswordPrompt* prompt);
void setPasswordTerminateHandler(std::function<void()> quit);
