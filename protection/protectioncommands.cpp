/*
 * Runs the protection commands that have their own windows: the password change, the lock that
 * hides the program until the password is given, and the secret data viewer. The password module
 * does the checking: StorePassword in the change, AskPasswordAnswer for each try of the lock, and
 * AskPassword before a secret is opened. Afterwards the forms are emptied, so no password or
 * secret stays in them between uses.
 */
#include "protection/protectioncommands.h"

#include "platform/dialogs.h"
#include "platform/services.h"
#include "protection/formpasswordchange.h"
#include "protection/formsecretdata.h"
#include "protection/password.h"
#include "protection/secretdata.h"
#include "store/datamodule.h"

#include <QDialog>
#include <QLineEdit>

namespace {

// The boxes keep no password once the command is over.
struct EmptiedAfter {
  // Clears the boxes however the command returns, including when StorePassword throws.
  TFormPasswordChange& form;
  ~EmptiedAfter() {
    form.EditCurrentPassword->clear();
    form.EditNewPassword->clear();
    form.EditRetypePassword->clear();
  }
};

}  // namespace

bool CmdChangePassword(TFormPasswordChange& form) {
  const EmptiedAfter emptied{form};
  form.EditCurrentPassword->clear();
  form.EditNewPassword->clear();
  form.EditRetypePassword->clear();
  for (;;) {
    if (qvo::dialogs().execForm(&form) != QDialog::Accepted) return false;
    // Only a mismatch loops back. The current password is checked only after the new one has been
    // typed the same way twice.
    if (form.EditNewPassword->text() == form.EditRetypePassword->text()) break;
    qvo::ShowMessage(QStringLiteral("New password was not retyped correctly !"));
    form.EditNewPassword->clear();
    form.EditRetypePassword->clear();
  }
  if (StorePassword(form.EditCurrentPassword->text(), form.EditNewPassword->text())) return true;
  qvo::ShowMessage(QStringLiteral("Wrong password !"));
  return false;
}

void LockApplication(const LockHooks& hooks) {
  if (!PasswordIsSet()) return;
  hooks.hide();
  try {
    for (;;) {
      // Each round allows three answers, and a refused Terminate uses up one of them.
      for (int tries = 0; tries < 3; ++tries) {
        switch (AskPasswordAnswer()) {
          case PasswordAnswer::Right:
            hooks.show();
            return;
          case PasswordAnswer::Terminated:
            // The quit command ran; when it was refused (a process runs) the
            // program stays locked.
            if (hooks.ending()) return;
            break;
          case PasswordAnswer::Wrong:
            break;
        }
      }
      // After three wrong answers the quit command runs. If quitting is refused, another round of
      // three tries follows.
      hooks.quit();
      if (hooks.ending()) return;
    }
  } catch (...) {
    // A failure while locked quits the program instead of showing it again.
    hooks.quit();
    throw;
  }
}

void CmdShowSecretData(TFormSecretData& form) {
  const qvo::Statement& results = *DataModule1->Recherche;
  if (!results.Active() || results.IsEmpty()) return;
  const QString stored = qvo::StoredSecretData(results.FieldByName(QStringLiteral("id")).asInt64());
  if (stored.isEmpty()) {
    qvo::ShowMessage(QStringLiteral("No Data to View !"));
    return;
  }
  if (!AskPassword()) return;
  const std::optional<QString> secret = qvo::OpenSecretData(stored);
  if (!secret) {
    qvo::ShowMessage(QStringLiteral("Secret data can not be read !"));
    return;
  }
  form.setSecret(*secret);
  qvo::dialogs().execForm(&form);
  // The shown secret is emptied from the form as soon as the window closes.
  form.setSecret(QString());
}
