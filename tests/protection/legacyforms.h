// The old program's stored forms, made here as it made them: its text went
// through the Windows-1252 code page (one byte per character), each byte was
// enciphered with the fixed key, and the result came back as text through
// the same code page.
#pragma once

#include <QByteArray>
#include <QString>

namespace qvo::test {

inline constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                             0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                             0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                             0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

inline QChar cp1252Char(unsigned char b) { return b >= 0x80 && b <= 0x9F ? QChar(kCp1252High[b - 0x80]) : QChar(b); }

inline QString cp1252Text(const QByteArray& bytes) {
  QString out;
  for (char c : bytes) out += cp1252Char(static_cast<unsigned char>(c));
  return out;
}

// The old program's stored text for these code-page bytes.
inline QString oldProgramCipher(const QByteArray& bytes, const QByteArray& key = "QW7TH04ZN352Y619") {
  QByteArray out;
  for (qsizetype i = 0; i < bytes.size(); ++i)
    out += char((static_cast<unsigned char>(bytes[i]) + static_cast<unsigned char>(key[i % key.size()])) % 256);
  return cp1252Text(out);
}

// The code-page bytes of a text the old program could hold.
inline QByteArray cp1252Bytes(const QString& text) {
  QByteArray out;
  for (QChar c : text) {
    const char16_t u = c.unicode();
    int b = u <= 0xFF ? u : -1;
    for (int i = 0; i < 32 && b < 0; ++i)
      if (kCp1252High[i] == u) b = 0x80 + i;
    out += char(b < 0 ? '?' : b);
  }
  return out;
}

}  // namespace qvo::test
