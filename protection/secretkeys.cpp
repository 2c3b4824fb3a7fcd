/*
 * Makes the 32-byte keys for secret data in libsodium's guarded memory: one hashed from the cipher
 * key setting, and one derived from the password by Argon2id with a salt taken from the stored
 * hash. The password key is remembered for the run together with the stored hash it was made for,
 * so any other stored hash finds no key.
 */
#include "protection/secretkeys.h"

#include "protection/cipher.h"

#include <sodium.h>

#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

namespace qvo {

static_assert(KeyBytes::kSize == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);

namespace {

// Domain separation: the same text never gives the same bytes for two uses.
constexpr char kSettingContext[] = "Quarvo secret data key setting";
constexpr char kSaltContext[] = "Quarvo secret data salt";

// The one remembered key and the stored hash it belongs to.
struct Remembered {
  QString storedHash;
  std::unique_ptr<KeyBytes> key;
};

Remembered& remembered() {
  static Remembered r;
  return r;
}

}  // namespace

void ensureSodium() {
  // sodium_init returns 1 when the library has already started, so calling this before each use is
  // harmless. Only a negative result is a failure.
  if (sodium_init() < 0) throw std::runtime_error("The cryptography library cannot start");
}

KeyBytes::KeyBytes() {
  ensureSodium();
  bytes_ = static_cast<unsigned char*>(sodium_malloc(kSize));
  if (bytes_ == nullptr) throw std::bad_alloc();
  sodium_memzero(bytes_, kSize);
}

KeyBytes::~KeyBytes() {
  if (bytes_ != nullptr) sodium_free(bytes_);
}

// The moved-from key is left holding null, so its destructor frees nothing.
KeyBytes::KeyBytes(KeyBytes&& other) noexcept : bytes_(std::exchange(other.bytes_, nullptr)) {}

KeyBytes& KeyBytes::operator=(KeyBytes&& other) noexcept {
  if (this != &other) {
    if (bytes_ != nullptr) sodium_free(bytes_);
    bytes_ = std::exchange(other.bytes_, nullptr);
  }
  return *this;
}

bool KeyBytes::operator==(const KeyBytes& other) const {
  // Two emptied keys compare equal, and an emptied key never equals a live one. sodium_memcmp
  // takes the same time wherever the bytes differ.
  if (bytes_ == nullptr || other.bytes_ == nullptr) return bytes_ == other.bytes_;
  return sodium_memcmp(bytes_, other.bytes_, kSize) == 0;
}

KeyBytes settingKey() {
  KeyBytes key;
  const QByteArray setting = cipherKey().toUtf8();
  crypto_generichash(key.data(), KeyBytes::kSize, reinterpret_cast<const unsigned char*>(setting.constData()),
                     std::size_t(setting.size()), reinterpret_cast<const unsigned char*>(kSettingContext),
                     sizeof kSettingContext - 1);
  return key;
}

KeyBytes passwordKey(const QString& password, const QString& storedHash) {
  KeyBytes key;
  unsigned char salt[crypto_pwhash_SALTBYTES];
  const QByteArray hash = storedHash.toUtf8();
  // A different stored hash gives a different salt, and so a different key for the same password.
  crypto_generichash(salt, sizeof salt, reinterpret_cast<const unsigned char*>(hash.constData()),
                     std::size_t(hash.size()), reinterpret_cast<const unsigned char*>(kSaltContext),
                     sizeof kSaltContext - 1);
  QByteArray utf8 = password.toUtf8();
  const int rc = crypto_pwhash(key.data(), KeyBytes::kSize, utf8.constData(), quint64(utf8.size()), salt,
                               crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                               crypto_pwhash_ALG_ARGON2ID13);
  sodium_memzero(utf8.data(), std::size_t(utf8.size()));
  if (rc != 0) throw std::bad_alloc();  // the derivation's memory could not be had
  return key;
}

const KeyBytes* rememberedPasswordKey(const QString& storedHash) {
  const Remembered& r = remembered();
  // An empty hash never matches, and after a password change the old key is no longer returned.
  if (!r.key || storedHash.isEmpty() || r.storedHash != storedHash) return nullptr;
  return r.key.get();
}

void rememberPasswordKey(const QString& storedHash, KeyBytes key) {
  Remembered& r = remembered();
  r.storedHash = storedHash;
  r.key = std::make_unique<KeyBytes>(std::move(key));
}

void forgetPasswordKey() {
  Remembered& r = remembered();
  r.storedHash.clear();
  r.key.reset();
}

}  // namespace qvo
