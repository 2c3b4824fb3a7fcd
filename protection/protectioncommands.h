// The protection commands that have windows of their own: the password
// change, the lock and the secret data window.
#pragma once

#include <functional>

class TFormPasswordChange;
class TFormSecretData;

// "Password...": the change window until the new password is typed twice
// alike (or Cancel); then the current password checked ("Wrong password !")
// and the new one stored, every secret sealed anew under it. True when the
// password changed.
bool CmdChangePassword(TFormPasswordChange& form);

// What locking does to the program around the password window.
struct LockHooks {
  std::function<void()> hide;    // tray icon and main window hidden
  std::function<void()> show;    // both back
  std::function<void()> quit;    // the quit command
  std::function<bool()> ending;  // the program is ending (quit went through)
};
// "Lock Quarvo" and F11: nothing without a password; otherwise the program
// hidden until the password is given, three tries, then the quit command.
// "Terminate" quits at once. The lock never opens without the password: a
// failure while locked ends the program.
void LockApplication(const LockHooks& hooks);

// "Show SD..." and F12: the current subject's secret data, after the password.
void CmdShowSecretData(TFormSecretData& form);
