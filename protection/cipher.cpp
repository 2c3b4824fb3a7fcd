/*
 * Turns a text to and from the stored form of a byte-wise additive cipher. EncipherText adds the
 * key's bytes in turn to the text's UTF-8 bytes and stores each sum as one character from U+0000
 * to U+00FF. DecipherText maps each stored character back to a byte with byteOf, subtracts the
 * same key bytes, and decodes the result as UTF-8, falling back to Windows-1252 when that fails.
 */
#include "protection/cipher.h"

#include "buildsettings.h"

#include <QByteArray>
#include <QStringDecoder>

namespace qvo {

namespace {

// Windows-1252 bytes 0x80-0x9F and the characters they stand for; the rest
// of the code page is Latin-1.
constexpr char16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

int byteOf(QChar c) {
  const char16_t u = c.unicode();
  // Characters up to U+00FF are their own byte.
  if (u <= 0xFF) return u;
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] == u) return 0x80 + i;
  return '?';  // a character the old code page could not hold
}

QString fromCp1252(const QByteArray& bytes) {
  QString out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    // Table entries of zero have no character, so those bytes stay as the character of the same
    // number.
    out += (b >= 0x80 && b <= 0x9F && kCp1252High[b - 0x80] != 0) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
  }
  return out;
}

QByteArray keyBytes(const QString& key) {
  QByteArray k = key.toLatin1();
  // An empty key becomes one byte so that the modulo by k.size() never divides by zero.
  if (k.isEmpty()) k = QByteArray(1, '\0');
  return k;
}

}  // namespace

QString cipherKey() { return QStringLiteral(QVO_CIPHER_KEY_DEFAULT); }

QString EncipherText(const QString& text, const QString& key) {
  const QByteArray bytes = text.toUtf8();
  const QByteArray k = keyBytes(key);
  QString out;
  out.reserve(bytes.size());
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    // For example, byte 0x41 with key byte 0xC8 gives 0x109 % 256 = 0x09.
    const int b = (static_cast<unsigned char>(bytes[i]) + static_cast<unsigned char>(k[i % k.size()])) % 256;
    out += QChar(char16_t(b));
  }
  return out;
}

QString DecipherText(const QString& stored, const QString& key) {
  const QByteArray k = keyBytes(key);
  QByteArray bytes;
  bytes.reserve(stored.size());
  for (qsizetype i = 0; i < stored.size(); ++i) {
    // Adding 256 keeps the difference positive: 0x09 - 0xC8 + 256 = 0x41, the byte enciphered
    // above.
    const int b = (byteOf(stored[i]) - static_cast<unsigned char>(k[i % k.size()]) + 256) % 256;
    bytes += char(b);
  }
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8.decode(bytes);
  // The stateless decoder only sets hasError when the whole byte string is not valid UTF-8.
  if (!utf8.hasError()) return text;
  return fromCp1252(bytes);
}

}  // namespace qvo
