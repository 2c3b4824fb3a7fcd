// Small but valid documents for sample subject folders: a one-page PDF with a
// few lines of text, and a PNG picture that looks like a scanned page.
#pragma once

#include <QByteArray>
#include <QStringList>
#include <cstdint>

namespace qvo::sample {

// A one-page A4 PDF showing the lines (the first one as a title). Letters
// outside Latin-1 print as "?".
QByteArray tinyPdf(const QStringList& lines);

// A width x height RGB PNG: a white page with a coloured header and grey text
// bars; the seed chooses the colour and the bars.
QByteArray tinyPng(int width, int height, std::uint64_t seed);

// A scanned-looking page: the lines printed on slightly grey paper, as a PNG,
// so OCR has something to read. Drawing text needs the GUI application: without
// one it is tinyPng's picture.
QByteArray scannedPage(const QStringList& lines, std::uint64_t seed);

// A small office document (".docx", ".xlsx" or ".odt"): one paragraph (or
// cell) per line, zipped as the office programs do.
QByteArray tinyOfficeDocument(const QString& extension, const QStringList& lines);

}  // namespace qvo::sample
