// Secret data of subjects as the catalogue stores it. Every part of the
// program that writes or reads the secret_data column goes through these two.
#pragma once

#include <QString>
#include <optional>

namespace qvo {

// The text to store for the secret the user typed; an empty secret stays
// empty (the subject then has no secret data).
QString SealSecretData(const QString& plain);
// The secret a stored text holds; empty for an empty text. Empty optional
// when the stored text cannot be read.
std::optional<QString> OpenSecretData(const QString& stored);

}  // namespace qvo
