// The fixed-key text cipher the catalogue used for the password and secret
// data before they were protected properly. Kept, byte for byte, to read what
// such a catalogue holds.
#pragma once

#include <QString>

namespace qvo {

// The key setting of the build (the old program's fixed key by default).
QString cipherKey();

// Each byte of the text's UTF-8 form plus the code of the key character in
// turn, modulo 256; one stored character per byte.
QString EncipherText(const QString& text, const QString& key = cipherKey());
// The reverse. Stored characters above U+00FF are read as the old program
// wrote them, through the Windows-1252 code page; deciphered bytes that are
// not UTF-8 are read as Windows-1252 text too.
QString DecipherText(const QString& stored, const QString& key = cipherKey());

}  // namespace qvo
