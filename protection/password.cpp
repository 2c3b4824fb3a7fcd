#include "protection/password.h"

#include "store/datamodule.h"
#include "store/dberror.h"

#include <sodium.h>

namespace {
PasswordPrompt* prompt = nullptr;
std::function<void()> terminateHandler;

void ensureSodium() {
  if (sodium_init() < 0) throw qvo::DbError(QStringLiteral("The password library cannot start"));
}
}  // namespace

void setPasswordPrompt(PasswordPrompt* p) { prompt = p; }
void setPasswordTerminateHandler(std::function<void()> quit) { terminateHandler = std::move(quit); }

QString ReadPassword() {
  qvo::Statement& q = *DataModule1->GetPassword;
  q.Close();
  q.Open();
  const QString stored = q.FieldByName(QStringLiteral("qvo_password")).asString();
  q.Close();
  return stored;
}

bool PasswordIsSet() { return !ReadPassword().isEmpty(); }

QString hashPassword(const QString& password) {
  ensureSodium();
  const QByteArray utf8 = password.toUtf8();
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw qvo::DbError(QStringLiteral("Not enough memory to protect the password"));
  return QString::fromLatin1(hash);
}

namespace {
bool matches(const QString& stored, const QString& typed) {
  if (stored.isEmpty()) return typed.isEmpty();
  ensureSodium();
  const QByteArray hash = stored.toLatin1();
  const QByteArray utf8 = typed.toUtf8();
  return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}
}  // namespace

bool CheckPassword(const QString& typed) { return matches(ReadPassword(), typed); }

bool AskPassword() {
  const QString stored = ReadPassword();
  if (stored.isEmpty()) return true;
  const std::optional<QString> typed = prompt ? prompt->askPassword() : std::nullopt;
  if (!typed) {
    if (terminateHandler) terminateHandler();
    return false;
  }
  return matches(stored, *typed);
}
