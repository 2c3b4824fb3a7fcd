#include "protection/secretdata.h"

#include "protection/cipher.h"

namespace qvo {

QString SealSecretData(const QString& plain) {
  if (plain.isEmpty()) return {};
  return EncipherText(plain);
}

std::optional<QString> OpenSecretData(const QString& stored) {
  if (stored.isEmpty()) return QString();
  return DecipherText(stored);
}

}  // namespace qvo
