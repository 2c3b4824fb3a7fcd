/*
 * Seals and opens subjects' secret data with XChaCha20-Poly1305, and reads a subject's stored text
 * from the catalogue. sealSecretWith and openSecretWith use the keys they are given.
 * SealSecretData and OpenSecretData choose either the setting key or the run's remembered password
 * key, and ask for the password when that key is not yet known. Texts without one of the prefixes
 * go to DecipherText.
 */
#include "protection/secretdata.h"

#include "protection/cipher.h"
#include "protection/password.h"
#include "protection/secretkeys.h"
#include "store/datamodule.h"

#include <sodium.h>

#include <QByteArray>

namespace qvo {

namespace {

constexpr char kPrefixSetting[] = "qsd1:k:";
constexpr char kPrefixPassword[] = "qsd1:p:";
// Both prefixes have this length, so one value strips either of them. The terminating NUL is not
// counted.
constexpr qsizetype kPrefixLength = sizeof kPrefixSetting - 1;
constexpr std::size_t kNonce = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kTag = crypto_aead_xchacha20poly1305_ietf_ABYTES;

const StatementDef kStoredSecret{"StoredSecret", "select secret_data from qvo_data where id=:vid;",
                                 {{"vid", ParamType::Integer}}, CursorKind::Forward};

// The prefix is also passed as the associated data, so a stored text whose key letter is changed
// no longer opens.
QByteArray prefixOf(SecretKeyKind kind) {
  return QByteArray(kind == SecretKeyKind::Setting ? kPrefixSetting : kPrefixPassword, kPrefixLength);
}

const unsigned char* bytes(const QByteArray& a) { return reinterpret_cast<const unsigned char*>(a.constData()); }

// Clears a buffer that held a secret before it is freed.
void wipe(QByteArray& a) {
  if (!a.isEmpty()) sodium_memzero(a.data(), std::size_t(a.size()));
}

}  // namespace

bool isLegacySecret(const QString& stored) { return !stored.isEmpty() && !secretKeyKind(stored).has_value(); }

std::optional<SecretKeyKind> secretKeyKind(const QString& stored) {
  if (stored.startsWith(QLatin1String(kPrefixSetting))) return SecretKeyKind::Setting;
  if (stored.startsWith(QLatin1String(kPrefixPassword))) return SecretKeyKind::Password;
  return std::nullopt;
}

QString sealSecretWith(const QString& plain, SecretKeyKind kind, const KeyBytes& key) {
  if (plain.isEmpty()) return {};
  ensureSodium();
  QByteArray message = plain.toUtf8();
  const QByteArray prefix = prefixOf(kind);
  // Room for the nonce, the ciphertext and the tag. For example, a 10-byte UTF-8 message needs 24
  // + 10 + 16 = 50 bytes.
  QByteArray sealed(qsizetype(kNonce) + message.size() + qsizetype(kTag), Qt::Uninitialized);
  auto* out = reinterpret_cast<unsigned char*>(sealed.data());
  // A new random nonce for every seal, stored in front of the ciphertext so that opening can read
  // it back.
  randombytes_buf(out, kNonce);
  unsigned long long length = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(out + kNonce, &length, bytes(message), std::size_t(message.size()),
                                             bytes(prefix), std::size_t(prefix.size()), nullptr, out, key.data());
  wipe(message);
  sealed.resize(qsizetype(kNonce + length));
  return QString::fromLatin1(prefix + sealed.toBase64());
}

std::optional<QString> openSecretWith(const QString& stored, const KeyBytes* setting, const KeyBytes* password) {
  if (stored.isEmpty()) return QString();
  const std::optional<SecretKeyKind> kind = secretKeyKind(stored);
  // No prefix means the old program's cipher, which needs no key.
  if (!kind) return DecipherText(stored);
  const KeyBytes* key = *kind == SecretKeyKind::Setting ? setting : password;
  // The key this text needs was not given, so the text is unreadable rather than an error.
  if (key == nullptr) return std::nullopt;
  ensureSodium();
  const QByteArray::FromBase64Result decoded =
      QByteArray::fromBase64Encoding(stored.mid(kPrefixLength).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  // Text that is not valid base64, or that decodes to fewer than 40 bytes (nonce plus tag), cannot
  // hold a sealed text.
  if (!decoded || decoded.decoded.size() < qsizetype(kNonce + kTag)) return std::nullopt;
  const QByteArray& sealed = decoded.decoded;
  const QByteArray prefix = prefixOf(*kind);
  QByteArray message(sealed.size() - qsizetype(kNonce + kTag), Qt::Uninitialized);
  unsigned long long length = 0;
  // Fails on a wrong key or on any changed byte, including the nonce and the prefix.
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(message.data()), &length, nullptr,
                                                 bytes(sealed) + kNonce, std::size_t(sealed.size()) - kNonce,
                                                 bytes(prefix), std::size_t(prefix.size()), bytes(sealed),
                                                 key->data()) != 0)
    return std::nullopt;
  message.resize(qsizetype(length));
  QString text = QString::fromUtf8(message);
  wipe(message);
  return text;
}

QString SealSecretData(const QString& plain) {
  if (plain.isEmpty()) return {};
  // The password's key when a password is set; the setting's otherwise, also
  // while the password is still in the old program's form.
  const QString stored = ReadPassword();
  if (!isPasswordHash(stored)) return sealSecretWith(plain, SecretKeyKind::Setting, settingKey());
  const KeyBytes* key = rememberedPasswordKey(stored);
  // The password is asked only when no key is remembered for this hash. A right answer remembers
  // the key, which is then found by reading the stored hash again.
  if (key == nullptr && AskPassword()) key = rememberedPasswordKey(ReadPassword());
  // Without the key nothing is sealed.
  if (key == nullptr) throw SecretDataLocked();
  return sealSecretWith(plain, SecretKeyKind::Password, *key);
}

std::optional<QString> OpenSecretData(const QString& stored) {
  if (stored.isEmpty()) return QString();
  const std::optional<SecretKeyKind> kind = secretKeyKind(stored);
  if (kind == SecretKeyKind::Password) {
    const QString password = ReadPassword();
    const KeyBytes* key = rememberedPasswordKey(password);
    // The password is asked only when a hashed password is stored. With no password, or one in the
    // old form, there is no password key, and opening gives an empty optional.
    if (key == nullptr && isPasswordHash(password) && AskPassword()) key = rememberedPasswordKey(ReadPassword());
    return openSecretWith(stored, nullptr, key);
  }
  if (kind == SecretKeyKind::Setting) {
    const KeyBytes setting = settingKey();
    return openSecretWith(stored, &setting, nullptr);
  }
  // Legacy or unknown forms: openSecretWith deciphers them without any key.
  return openSecretWith(stored, nullptr, nullptr);
}

QString StoredSecretData(qint64 id) {
  Statement q(DataModule1->ADOConnection1, kStoredSecret);
  q.ParamByName(QStringLiteral("vid")) = id;
  q.Open();
  // A missing row gives empty text, the same as a subject without secret data.
  const QString stored = q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("secret_data")).asString();
  q.Close();
  return stored;
}

}  // namespace qvo
