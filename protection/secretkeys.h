// The keys that protect subjects' secret data. Without a user password the
// secret data is sealed under the key setting of the build; with one, under a
// key derived from the password, known to the run only once the password was
// given. Keys live in guarded memory (locked, never swapped out, wiped when
// freed).
#pragma once

#include <QString>
#include <cstddef>

namespace qvo {

// Starts the cryptography library; throws when it cannot.
void ensureSodium();

// A 32-byte key in guarded memory. Moves, never copies.
class KeyBytes {
 public:
  static constexpr std::size_t kSize = 32;
  KeyBytes();
  ~KeyBytes();
  KeyBytes(KeyBytes&& other) noexcept;
  KeyBytes& operator=(KeyBytes&& other) noexcept;
  KeyBytes(const KeyBytes&) = delete;
  KeyBytes& operator=(const KeyBytes&) = delete;

  unsigned char* data() { return bytes_; }
  const unsigned char* data() const { return bytes_; }
  bool operator==(const KeyBytes& other) const;

 private:
  unsigned char* bytes_ = nullptr;
};

// The key of the key setting (the old cipher key of the build by default),
// hashed to a key of its own: what secret data is sealed under while no
// password is set.
KeyBytes settingKey();

// The key derived from the password (Argon2id) with a salt drawn from the
// stored password hash, so that each new password brings a new salt and the
// stored hash never equals the key.
KeyBytes passwordKey(const QString& password, const QString& storedHash);

// The password key of the run: remembered once the password was given, for
// the stored hash it belongs to. nullptr when the password was not given yet
// for that hash.
const KeyBytes* rememberedPasswordKey(const QString& storedHash);
void rememberPasswordKey(const QString& storedHash, KeyBytes key);
void forgetPasswordKey();

}  // namespace qvo
