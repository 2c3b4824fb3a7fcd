/*
 * Builds small sample documents in memory as byte arrays: one-page PDFs, PNG images laid out pixel
 * by pixel or drawn with fonts, and zipped ODT, XLSX and Word-style XML packages. PNG chunks are
 * assembled by hand with a local CRC, and office parts are packed through libarchive. Random
 * choices come from SampleRandom seeded by the caller, so the same seed and text give the same
 * bytes.
 */
#include "tinyfiles.h"

#include "samplerandom.h"

#include <QBuffer>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QtEndian>
#include <archive.h>
#include <archive_entry.h>
#include <array>

namespace qvo::sample {

namespace {

// A PDF string literal in WinAnsi (Latin-1 for our letters).
QByteArray pdfString(const QString& text) {
  // Parentheses and backslashes are escaped, printable ASCII is copied, Latin-1 letters become
  // octal escapes (é, 233, gives \351), and anything else becomes '?'.
  QByteArray out = "(";
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (u == u'(' || u == u')' || u == u'\\') {
      out += '\\';
      out += char(u);
    } else if (u >= 32 && u < 127) {
      out += char(u);
    } else if (u >= 160 && u <= 255) {
      out += '\\' + QByteArray::number(int(u), 8);
    } else {
      out += '?';
    }
  }
  return out + ')';
}

const std::array<std::uint32_t, 256>& crcTable() {
  // Built once on first use; each entry is the byte's remainder after eight shift-and-xor steps,
  // the table-driven form of the CRC-32 that PNG chunks carry.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

std::uint32_t crc32(const QByteArray& bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (char b : bytes) c = crcTable()[(c ^ std::uint8_t(b)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

QByteArray bigEndian(std::uint32_t v) {
  QByteArray out(4, '\0');
  qToBigEndian(v, out.data());
  return out;
}

// A PNG chunk is length, type, data and then a CRC taken over type and data only, without the
// length.
QByteArray pngChunk(const char* type, const QByteArray& data) {
  const QByteArray typed = QByteArray(type) + data;
  return bigEndian(std::uint32_t(data.size())) + typed + bigEndian(crc32(typed));
}

}  // namespace

QByteArray tinyPdf(const QStringList& lines) {
  // The first line is set at 18 points near the top left; from the second line on, the font drops
  // to 11 points with one extra 14-point step down, and every line then moves down 16.
  QByteArray content = "BT\n/F1 18 Tf\n72 770 Td\n";
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (i == 1) content += "/F1 11 Tf\n0 -14 Td\n";
    content += pdfString(lines[i]) + " Tj\n0 -16 Td\n";
  }
  content += "ET\n";
  // Objects are numbered by their order here, 1 to 5, and references such as 2 0 R and 5 0 R
  // depend on that order.
  const QByteArray objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
      "/Resources << /Font << /F1 5 0 R >> >> >>",
      "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
  };
  QByteArray pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  QList<qsizetype> offsets;
  int number = 1;
  for (const QByteArray& object : objects) {
    offsets << pdf.size();
    pdf += QByteArray::number(number++) + " 0 obj\n" + object + "\nendobj\n";
  }
  const qsizetype xref = pdf.size();
  // The entry count includes the free entry 0, so five objects give 6 entries, and each offset is
  // padded to ten digits.
  pdf += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (qsizetype offset : offsets) pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
  pdf += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         QByteArray::number(xref) + "\n%%EOF\n";
  return pdf;
}

QByteArray tinyPng(int width, int height, std::uint64_t seed) {
  SampleRandom rng(seed);
  // For 48 by 64 pixels, the coloured header band is 10 rows high and grey text bars fill rows
  // 15-16, 20-21 and so on up to row 60, each bar ending at a random column between 16 and 44.
  const int header = height / 6;
  const std::uint8_t hue[3] = {std::uint8_t(rng.between(40, 200)), std::uint8_t(rng.between(40, 200)),
                               std::uint8_t(rng.between(40, 200))};
  QByteArray raw;
  raw.reserve((width * 3 + 1) * height);
  int barEnd = width;
  for (int y = 0; y < height; ++y) {
    raw += '\0';  // no filter on this row
    const bool textRow = y > header + 2 && (y - header) % 5 < 2 && y < height - 3;
    // A new bar end is drawn every fifth row, so both rows of one text line share a length.
    if ((y - header) % 5 == 0) barEnd = rng.between(width / 3, width - 4);
    for (int x = 0; x < width; ++x) {
      std::uint8_t px[3] = {250, 250, 246};
      if (y < header) {
        for (int k = 0; k < 3; ++k) px[k] = hue[k];
      } else if (textRow && x > 3 && x < barEnd) {
        px[0] = px[1] = px[2] = 120;
      }
      raw.append(reinterpret_cast<const char*>(px), 3);
    }
  }
  // qCompress puts the length in front of a zlib stream; PNG wants the stream.
  const QByteArray zlib = qCompress(raw, 9).mid(4);
  QByteArray ihdr = bigEndian(std::uint32_t(width)) + bigEndian(std::uint32_t(height));
  ihdr += char(8);  // bits per sample
  ihdr += char(2);  // RGB
  ihdr += QByteArray(3, '\0');  // deflate, adaptive filters, no interlace
  return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", zlib) +
         pngChunk("IEND", QByteArray());
}

}  // namespace qvo::sample

// ---------------------------------------------------------------- documents for the text search

namespace qvo::sample {

QByteArray scannedPage(const QStringList& lines, std::uint64_t seed) {
  // Without a GUI application there are no fonts to draw with, so a 48 by 64 tinyPng is returned
  // instead.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return tinyPng(48, 64, seed);
  // Each line takes 70 pixels plus 160 of margin: three lines give a page 370 pixels high, with
  // baselines at 120, 190 and 260.
  QImage page(1240, 160 + 70 * int(lines.size()), QImage::Format_Grayscale8);
  // The seed's last decimal digit shades the paper from 238 to 247, so pages differ slightly.
  page.fill(QColor(238 + int(seed % 10), 238 + int(seed % 10), 238 + int(seed % 10)));
  QPainter p(&page);
  QFont font(QStringLiteral("DejaVu Serif"));
  font.setPixelSize(34);
  p.setFont(font);
  p.setPen(QColor(40, 40, 40));
  for (int i = 0; i < lines.size(); ++i) p.drawText(90, 120 + 70 * i, lines[i]);
  p.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  page.save(&buffer, "PNG");
  return bytes;
}

namespace {

QByteArray zipOf(const QList<QPair<QByteArray, QByteArray>>& parts) {
  // The archive is written into a fixed 64 KiB buffer; if any step fails, the whole archive is
  // rebuilt from the start in a buffer four times larger, and used ends as the written size.
  std::vector<char> out(1 << 16);
  std::size_t used = 0;
  for (;;) {
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    // A block size of zero turns off libarchive's blocking, so the output is not padded.
    archive_write_set_bytes_per_block(a, 0);
    archive_write_open_memory(a, out.data(), out.size(), &used);
    bool ok = true;
    for (const auto& [name, bytes] : parts) {
      archive_entry* e = archive_entry_new();
      archive_entry_set_pathname(e, name.constData());
      archive_entry_set_filetype(e, AE_IFREG);
      archive_entry_set_perm(e, 0644);
      archive_entry_set_mtime(e, 1262304000, 0);  // the same bytes at every run
      archive_entry_set_size(e, bytes.size());
      ok = ok && archive_write_header(a, e) == ARCHIVE_OK &&
           archive_write_data(a, bytes.constData(), std::size_t(bytes.size())) == bytes.size();
      archive_entry_free(e);
    }
    ok = ok && archive_write_close(a) == ARCHIVE_OK;
    archive_write_free(a);
    if (ok) return QByteArray(out.data(), qsizetype(used));
    out.resize(out.size() * 4);  // too small: again, larger
  }
}

QByteArray escaped(const QString& s) { return s.toHtmlEscaped().toUtf8(); }

}  // namespace

QByteArray tinyOfficeDocument(const QString& extension, const QStringList& lines) {
  const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
  if (extension == u".odt") {
    QByteArray body;
    for (const QString& l : lines) body += "<text:p>" + escaped(l) + "</text:p>";
    // The mimetype part comes first, as ODF packages expect.
    return zipOf({{"mimetype", "application/vnd.oasis.opendocument.text"},
                  {"content.xml", head + "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                                         "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\">"
                                         "<office:body><office:text>" + body + "</office:text></office:body></office:document-content>"}});
  }
  if (extension == u".xlsx") {
    QByteArray strings, cells;
    // Each line becomes a shared string, and row i+1 points at it by index i in column A: lines
    // "a" and "b" give A1 = 0 and A2 = 1.
    for (int i = 0; i < lines.size(); ++i) {
      strings += "<si><t>" + escaped(lines[i]) + "</t></si>";
      cells += "<row r=\"" + QByteArray::number(i + 1) + "\"><c r=\"A" + QByteArray::number(i + 1) + "\" t=\"s\"><v>" +
               QByteArray::number(i) + "</v></c></row>";
    }
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    return zipOf({{"[Content_Types].xml", head + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
                  {"xl/sharedStrings.xml", head + "<sst " + ns + ">" + strings + "</sst>"},
                  {"xl/worksheets/sheet1.xml", head + "<worksheet " + ns + "><sheetData>" + cells + "</sheetData></worksheet>"}});
  }
  // Any other extension gets a word-processing package, one paragraph per line.
  QByteArray body;
  for (const QString& l : lines) body += "<w:p><w:r><w:t xml:space=\"preserve\">" + escaped(l) + "</w:t></w:r></w:p>";
  return zipOf({{"[Content_Types].xml", head + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
                {"word/document.xml", head + "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                                              "<w:body>" + body + "</w:body></w:document>"}});
}

}  // namespace qvo::sample
