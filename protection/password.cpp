#include "protection/password.h"

#include "protection/cipher.h"
#include "protection/secretdata.h"
#include "protection/secretkeys.h"
#include "store/datamodule.h"
#include "store/dberror.h"

#include <sodium.h>

#include <QDebug>
#include <new>
#include <vector>

namespace {
PasswordPrompt* prompt = nullptr;
std::function<void()> terminateHandler;

// Every subject holding secret data, read whole before any is written.
const qvo::StatementDef kSecrets{
    "SecretsToSeal", "select id, secret_data from qvo_data where secret_data is not null and secret_data<>'';", {},
    qvo::CursorKind::Static};
const qvo::StatementDef kSealOne{"SealSecret", "update qvo_data set secret_data=:vsecret_data where id=:vid;",
                                 {{"vsecret_data", qvo::ParamType::Text}, {"vid", qvo::ParamType::Integer}},
                                 qvo::CursorKind::Forward};
const qvo::StatementDef kSecureDelete{"SecureDelete", "pragma secure_delete;", {}, qvo::CursorKind::Static};

bool verifyHash(const QString& stored, const QString& typed) {
  qvo::ensureSodium();
  const QByteArray hash = stored.toLatin1();
  QByteArray utf8 = typed.toUtf8();
  const bool right = crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
  sodium_memzero(utf8.data(), std::size_t(utf8.size()));
  return right;
}

bool matches(const QString& stored, const QString& typed) {
  if (stored.isEmpty()) return typed.isEmpty();
  if (isPasswordHash(stored)) return verifyHash(stored, typed);
  // The old program's cipher: deciphered and compared.
  return qvo::DecipherText(stored) == typed;
}

// The run knows the key of the password just given; a password still in the
// old cipher's form is stored as a hash (with every secret sealed anew).
void acceptPassword(const QString& stored, const QString& typed) {
  if (isPasswordHash(stored)) {
    if (qvo::rememberedPasswordKey(stored) == nullptr) qvo::rememberPasswordKey(stored, qvo::passwordKey(typed, stored));
    return;
  }
  try {
    if (!StorePassword(typed, typed)) return;
  } catch (const qvo::DbError& e) {
    // The password was right and stays usable in its old form; the hash is
    // stored at the next chance.
    qWarning().noquote() << "Quarvo: the password could not be stored in its new form:" << e.message();
  }
}

// What secure_delete was before a password change turned it on.
class SecureDelete {
 public:
  explicit SecureDelete(qvo::Connection& db) : db_(db) {
    qvo::Statement read(db_, kSecureDelete);
    read.Open();
    was_ = read.FieldByName(QStringLiteral("secure_delete")).asInteger();
    read.Close();
    // Freed pages keep no trace of the secrets' former forms.
    db_.execute(QStringLiteral("pragma secure_delete=1;"));
  }
  ~SecureDelete() {
    try {
      if (was_ != 1) db_.execute(QStringLiteral("pragma secure_delete=%1;").arg(was_));
    } catch (...) {
      // Left on: only slower deletes.
    }
  }

 private:
  qvo::Connection& db_;
  int was_ = 1;
};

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

bool isPasswordHash(const QString& stored) { return stored.startsWith(QLatin1String("$argon2")); }

QString hashPassword(const QString& password) {
  qvo::ensureSodium();
  QByteArray utf8 = password.toUtf8();
  char hash[crypto_pwhash_STRBYTES];
  const int rc = crypto_pwhash_str(hash, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                   crypto_pwhash_MEMLIMIT_INTERACTIVE);
  sodium_memzero(utf8.data(), std::size_t(utf8.size()));
  if (rc != 0) throw std::bad_alloc();
  return QString::fromLatin1(hash);
}

bool CheckPassword(const QString& typed) { return matches(ReadPassword(), typed); }

PasswordAnswer AskPasswordAnswer() {
  const QString stored = ReadPassword();
  if (stored.isEmpty()) return PasswordAnswer::Right;
  const std::optional<QString> typed = prompt ? prompt->askPassword() : std::nullopt;
  if (!typed) {
    if (terminateHandler) terminateHandler();
    return PasswordAnswer::Terminated;
  }
  if (!matches(stored, *typed)) return PasswordAnswer::Wrong;
  acceptPassword(stored, *typed);
  return PasswordAnswer::Right;
}

bool AskPassword() { return AskPasswordAnswer() == PasswordAnswer::Right; }

bool StorePassword(const QString& current, const QString& next) {
  const QString stored = ReadPassword();
  if (!matches(stored, current)) return false;
  // The keys the secrets are sealed under now. Under a password still in the
  // old cipher's form nothing was sealed with a password key.
  const qvo::KeyBytes setting = qvo::settingKey();
  std::optional<qvo::KeyBytes> derived;
  const qvo::KeyBytes* oldKey = nullptr;
  if (isPasswordHash(stored)) {
    oldKey = qvo::rememberedPasswordKey(stored);
    if (oldKey == nullptr) oldKey = &derived.emplace(qvo::passwordKey(current, stored));
  }
  // The new ones.
  const QString newStored = next.isEmpty() ? QString() : hashPassword(next);
  std::optional<qvo::KeyBytes> newKey;
  if (!newStored.isEmpty()) newKey = qvo::passwordKey(next, newStored);
  const qvo::SecretKeyKind newKind = newKey ? qvo::SecretKeyKind::Password : qvo::SecretKeyKind::Setting;
  const qvo::KeyBytes& sealWith = newKey ? *newKey : setting;

  qvo::Connection& db = DataModule1->ADOConnection1;
  const SecureDelete secureDelete(db);
  int unreadable = 0;
  db.execute(QStringLiteral("BEGIN IMMEDIATE;"));
  try {
    qvo::Statement secrets(db, kSecrets);
    secrets.Open();
    qvo::Statement seal(db, kSealOne);
    for (secrets.First(); !secrets.Eof(); secrets.Next()) {
      const std::optional<QString> plain =
          qvo::openSecretWith(secrets.FieldByName(QStringLiteral("secret_data")).asString(), &setting, oldKey);
      if (!plain) {
        // Already unreadable with the right password: kept as it is.
        ++unreadable;
        continue;
      }
      seal.ParamByName(QStringLiteral("vsecret_data")) = qvo::sealSecretWith(*plain, newKind, sealWith);
      seal.ParamByName(QStringLiteral("vid")) = secrets.FieldByName(QStringLiteral("id")).asInt64();
      seal.ExecSQL();
    }
    secrets.Close();
    qvo::Statement& update = *DataModule1->UpdatePassword;
    update.ParamByName(QStringLiteral("vqvo_password")) = newStored;
    update.ExecSQL();
    db.execute(QStringLiteral("COMMIT;"));
  } catch (...) {
    db.rollbackOpenTransaction();
    throw;
  }
  if (unreadable > 0)
    qWarning().noquote() << "Quarvo: the secret data of" << unreadable << "subject(s) could not be read and was kept as it was";
  if (newKey)
    qvo::rememberPasswordKey(newStored, std::move(*newKey));
  else
    qvo::forgetPasswordKey();
  return true;
}
