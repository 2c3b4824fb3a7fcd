// The user password: stored as a salted Argon2id hash in the configuration
// row. A catalogue brought over from the old program holds the password in
// the old fixed-key cipher instead; it is still accepted, and stored as a
// hash as soon as it is given.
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

// The stored password text (a hash, or the old cipher's form); empty when no
// password is set.
QString ReadPassword();
bool PasswordIsSet();
// True for the stored form of this program (an Argon2 hash).
bool isPasswordHash(const QString& stored);
// The text stored for a password: a salted Argon2id hash, never the password.
QString hashPassword(const QString& password);
// True when the typed text is the stored password (letter case significant),
// in either stored form; changes nothing.
bool CheckPassword(const QString& typed);

enum class PasswordAnswer { Right, Wrong, Terminated };
// The password prompt: Right at once when no password is set; otherwise the
// password window. A right password makes its secret-data key known to the
// run, and one stored in the old cipher's form is stored as a hash. A wrong
// one changes nothing and shows nothing. "Terminate" runs the quit command.
PasswordAnswer AskPasswordAnswer();
// The same, true for Right.
bool AskPassword();

// Stores a new password (empty: no password) after checking the current one,
// and seals every subject's secret data anew under the new key, all in one
// transaction: a failure half way leaves the password and every secret as
// they were (and throws the database's failure). False, with nothing changed,
// when current is not the stored password.
[[nodiscard]] bool StorePassword(const QString& current, const QString& next);

// The window AskPassword shows and the quit command it runs; set by the shell.
void setPasswordPrompt(PasswordPrompt* prompt);
void setPasswordTerminateHandler(std::function<void()> quit);
