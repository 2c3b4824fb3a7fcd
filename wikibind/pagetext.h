// Reading and writing the text of a wiki page in the encoding it came in.
// Pages saved by the viewer over the years may be UTF-8 with or without a
// byte-order mark, UTF-16 or UTF-32 with a mark, or, without a mark and not
// valid UTF-8, the legacy Windows-1252 code page.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace qvo::wiki {

enum class PageEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Utf32LE, Utf32BE, Windows1252 };

struct PageText {
  QString text;
  PageEncoding encoding = PageEncoding::Utf8;
};

// The encoding of a page: from its byte-order mark; without one, UTF-8 when
// the bytes are valid UTF-8, else Windows-1252.
PageEncoding detectEncoding(const QByteArray& bytes);
// The page's text (without its mark) and the encoding it was read in.
PageText decodePage(const QByteArray& bytes);
// The bytes of a text in an encoding, with the encoding's mark where it has
// one; nothing when a character cannot be written in it (only Windows-1252
// lacks characters).
std::optional<QByteArray> encodePage(const QString& text, PageEncoding encoding);
// A short name of the encoding, as the viewer shows it.
QString encodingName(PageEncoding encoding);

// The lines of a text split at CR LF, CR or LF; a line end after the last line
// makes no empty line of its own.
QStringList splitLines(const QString& text);

}  // namespace qvo::wiki
