/*
 * Reads and writes wiki page bytes in the encoding they came in. detectEncoding checks for a
 * leading byte order mark, then for strict UTF-8, and otherwise falls back to Windows-1252.
 * decodePage strips the mark and decodes the rest; encodePage turns text back into bytes in the
 * encoding decodePage reported, and gives nullopt when Windows-1252 cannot hold a character.
 * encodingName labels each encoding, and splitLines breaks text into lines.
 */
#include "wikibind/pagetext.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <array>

namespace qvo::wiki {

namespace {

// Windows-1252 from 0x80 to 0x9F; the five unassigned bytes map to the C1
// controls of the same number, as the system's own conversion does, so every
// byte reads and writes back unchanged.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Each byte becomes exactly one character, so the string is sized to the byte count up front. Only
// 0x80 to 0x9F go through the table; every other byte keeps its own code point, for example 0x41
// gives 'A' and 0xE9 gives U+00E9.
QString decodeCp1252(const QByteArray& bytes) {
  QString text(bytes.size(), Qt::Uninitialized);
  QChar* out = text.data();
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    *out++ = (b >= 0x80 && b < 0xA0) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
  }
  return text;
}

// The reverse mapping: a character below 0x80 or from 0xA0 to 0xFF is written as its own byte, and
// a character found at table index i is written as byte 0x80 + i.
std::optional<QByteArray> encodeCp1252(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  for (const QChar ch : text) {
    const char16_t u = ch.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
      bytes += char(u);
      continue;
    }
    int found = -1;
    for (int i = 0; i < int(kCp1252High.size()); ++i)
      if (kCp1252High[std::size_t(i)] == u) found = i;
    // Any other character, including each half of a surrogate pair, makes the whole page
    // unencodable; nothing is substituted.
    if (found < 0) return std::nullopt;
    bytes += char(0x80 + found);
  }
  return bytes;
}

bool startsWith(const QByteArray& bytes, std::initializer_list<unsigned char> mark) {
  // Input shorter than the mark, an empty page included, never matches it.
  if (bytes.size() < qsizetype(mark.size())) return false;
  qsizetype i = 0;
  for (const unsigned char m : mark)
    if (static_cast<unsigned char>(bytes[i++]) != m) return false;
  return true;
}

bool isValidUtf8(const QByteArray& bytes) {
  // A stateless decoder treats an incomplete sequence at the end as an error too, so a truncated
  // multibyte character is not counted as UTF-8.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = decoder.decode(bytes);
  return !decoder.hasError();
}

QString decodeWith(QStringConverter::Encoding encoding, const QByteArray& bytes) {
  // The mark is skipped here and written again on saving.
  QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  return decoder.decode(bytes);
}

QByteArray encodeWith(QStringConverter::Encoding encoding, const QString& text) {
  // The encoder writes the byte order mark first, putting back the mark decodePage removed.
  QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
  return encoder.encode(text);
}

}  // namespace

PageEncoding detectEncoding(const QByteArray& bytes) {
  if (startsWith(bytes, {0xEF, 0xBB, 0xBF})) return PageEncoding::Utf8Bom;
  // The four-byte UTF-32 LE mark must be tested before the two-byte UTF-16 LE mark it begins with;
  // otherwise FF FE 00 00 would read as UTF-16 LE.
  if (startsWith(bytes, {0xFF, 0xFE, 0x00, 0x00})) return PageEncoding::Utf32LE;
  if (startsWith(bytes, {0x00, 0x00, 0xFE, 0xFF})) return PageEncoding::Utf32BE;
  if (startsWith(bytes, {0xFF, 0xFE})) return PageEncoding::Utf16LE;
  if (startsWith(bytes, {0xFE, 0xFF})) return PageEncoding::Utf16BE;
  // Without a mark, valid UTF-8 (plain ASCII and an empty page included) is Utf8; anything else is
  // read as Windows-1252, which can decode every byte.
  return isValidUtf8(bytes) ? PageEncoding::Utf8 : PageEncoding::Windows1252;
}

PageText decodePage(const QByteArray& bytes) {
  const PageEncoding encoding = detectEncoding(bytes);
  switch (encoding) {
    case PageEncoding::Utf8: return {QString::fromUtf8(bytes), encoding};
    // mid drops the mark before decoding: 3 bytes for UTF-8, 2 for UTF-16 and 4 for UTF-32.
    case PageEncoding::Utf8Bom: return {QString::fromUtf8(bytes.mid(3)), encoding};
    case PageEncoding::Utf16LE: return {decodeWith(QStringConverter::Utf16LE, bytes.mid(2)), encoding};
    case PageEncoding::Utf16BE: return {decodeWith(QStringConverter::Utf16BE, bytes.mid(2)), encoding};
    case PageEncoding::Utf32LE: return {decodeWith(QStringConverter::Utf32LE, bytes.mid(4)), encoding};
    case PageEncoding::Utf32BE: return {decodeWith(QStringConverter::Utf32BE, bytes.mid(4)), encoding};
    case PageEncoding::Windows1252: return {decodeCp1252(bytes), encoding};
  }
  // Reached only for a value outside the listed encodings.
  return {QString::fromUtf8(bytes), PageEncoding::Utf8};
}

std::optional<QByteArray> encodePage(const QString& text, PageEncoding encoding) {
  switch (encoding) {
    case PageEncoding::Utf8: return text.toUtf8();
    // toUtf8 writes no mark, so the three mark bytes are added in front.
    case PageEncoding::Utf8Bom: return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case PageEncoding::Utf16LE: return encodeWith(QStringConverter::Utf16LE, text);
    case PageEncoding::Utf16BE: return encodeWith(QStringConverter::Utf16BE, text);
    case PageEncoding::Utf32LE: return encodeWith(QStringConverter::Utf32LE, text);
    case PageEncoding::Utf32BE: return encodeWith(QStringConverter::Utf32BE, text);
    case PageEncoding::Windows1252: return encodeCp1252(text);
  }
  return std::nullopt;
}

QString encodingName(PageEncoding encoding) {
  switch (encoding) {
    case PageEncoding::Utf8: return QStringLiteral("UTF-8");
    case PageEncoding::Utf8Bom: return QStringLiteral("UTF-8 with BOM");
    case PageEncoding::Utf16LE: return QStringLiteral("UTF-16 LE");
    case PageEncoding::Utf16BE: return QStringLiteral("UTF-16 BE");
    case PageEncoding::Utf32LE: return QStringLiteral("UTF-32 LE");
    case PageEncoding::Utf32BE: return QStringLiteral("UTF-32 BE");
    case PageEncoding::Windows1252: return QStringLiteral("Windows-1252");
  }
  return {};
}

// Each CR, LF or CRLF ends a line, and a CRLF pair counts once. A final terminator adds no empty
// last line: "a\r\nb\n" gives ["a", "b"], "a\n\nb" gives ["a", "", "b"], "\n" gives [""], and
// empty text gives an empty list.
QStringList splitLines(const QString& text) {
  QStringList lines;
  qsizetype start = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (c != u'\r' && c != u'\n') continue;
    lines << text.mid(start, i - start);
    if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < n) lines << text.mid(start);
  return lines;
}

}  // namespace qvo::wiki
