// Secret data of subjects as the catalogue stores it. Every part of the
// program that writes or reads the secret_data column goes through
// SealSecretData and OpenSecretData.
//
// Stored form: "qsd1:" + the key's letter + ":" + base64 of a 24-byte nonce
// followed by the XChaCha20-Poly1305 ciphertext of the UTF-8 text; the prefix
// is authenticated with it. Letter "k": sealed under the key setting (no
// password set); letter "p": under the key derived from the password. The
// row's id is not bound, so a subject copied with its stored secret reads the
// same. A stored text without the prefix is the old program's cipher
// (DecipherText), read as it is and sealed anew when next written.
#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

namespace qvo {

class KeyBytes;

// The password was needed to seal or open secret data and was not given.
class SecretDataLocked : public std::runtime_error {
 public:
  SecretDataLocked() : std::runtime_error("The password is needed for the secret data: nothing was stored") {}
};

// The text to store for the secret the user typed; an empty secret stays
// empty (the subject then has no secret data). With a password set whose key
// the run does not know yet, the password is asked first; throws
// SecretDataLocked when it is not given.
QString SealSecretData(const QString& plain);
// The secret a stored text holds; empty for an empty text. Empty optional
// when the stored text cannot be read (damaged, or sealed under a password
// that was not given: the password is asked first when its key is unknown).
std::optional<QString> OpenSecretData(const QString& stored);

// The stored text of a subject's secret data, read from the catalogue now by
// the subject's id; empty when it has none or is gone. The secret is always
// read this way, never from a row of the results: a password change seals
// every secret anew, and a row read before it still holds the old form.
QString StoredSecretData(qint64 id);

// --- The pieces, for re-sealing every secret when the password changes.
enum class SecretKeyKind { Setting, Password };
// True for the old program's cipher (no prefix of ours).
bool isLegacySecret(const QString& stored);
// The kind of key a stored text of ours was sealed under; empty for a legacy
// or unknown form.
std::optional<SecretKeyKind> secretKeyKind(const QString& stored);
QString sealSecretWith(const QString& plain, SecretKeyKind kind, const KeyBytes& key);
// Opens a stored text with the keys given (either may be missing); legacy
// texts need none. Empty optional when it cannot be read.
std::optional<QString> openSecretWith(const QString& stored, const KeyBytes* settingKey, const KeyBytes* passwordKey);

}  // namespace qvo
