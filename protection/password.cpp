#include "protection/password.h"

#include "platform/dialogs.h"
#include "platform/services.h"
#include "store/datamodule.h"

#include <sodium.h>

namespace {
void (*terminateHandler)() = nullptr;
}

void setPasswordTerminateHandler(void (*handler)()) { terminateHandler = handler; }

QString ReadPassword() {
  qvo::Statement& q = *DataModule1->GetPassword;
  q.Close();
  q.Open();
  const QString stored = q.FieldByName(QStringLiteral("qvo_password")).asString();
  q.Close();
  return stored;
}

bool PasswordIsSet() { return !ReadPassword().isEmpty(); }

bool CheckPassword(const QString& typed) {
  const QByteArray stored = ReadPassword().toUtf8();
  if (stored.isEmpty()) return typed.isEmpty();
  if (sodium_init() < 0) return false;
  const QByteArray utf8 = typed.toUtf8();
  return crypto_pwhash_str_verify(stored.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

bool AskPassword() {
  if (!PasswordIsSet()) return true;
  const std::optional<QString> typed =
      qvo::dialogs().input({QStringLiteral("Quarvo Password"), QStringLiteral("Password :"), {}, true});
  if (!typed) {
    if (terminateHandler) terminateHandler();
    return false;
  }
  return CheckPassword(*typed);
}
