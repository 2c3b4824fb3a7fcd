/*
 * Builds the files the preview tests read, at test time, and checks whether a test has left one
 * open. PDFs come from Qt's PDF writer, one page per requested size with the page number and a
 * black bar drawn on it. The locked PDF is put together byte by byte, with a cross reference table
 * built from the offsets recorded while writing. JPEGs are encoded by Qt, and an EXIF segment is
 * then spliced into the encoded bytes. halves and near make and compare test images, and
 * openInProcess reads the process's open descriptors from /proc.
 */
#include "previewfiles.h"

#include "trees.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QtTest>

namespace qvo::test {

void writePdf(const QString& path, const QList<QPageSize>& pages) {
  QPdfWriter pdf(path);
  // At 72 dots per inch one device unit is one point, so the text and bar positions are in points.
  pdf.setResolution(72);
  // The first page's size has to be set before the painter begins; an empty list falls back to A4.
  pdf.setPageSize(pages.value(0, QPageSize(QPageSize::A4)));
  pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter painter(&pdf);
  for (int i = 0; i < pages.size(); ++i) {
    if (i > 0) {
      // Each later size is set before newPage, so it applies to the page that starts there.
      pdf.setPageSize(pages[i]);
      pdf.newPage();
    }
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 40));
    painter.drawText(QPointF(30, 80), QString::number(i + 1));
    painter.fillRect(QRectF(30, 120, 100, 20), Qt::black);
  }
  painter.end();
  QVERIFY(QFileInfo(path).size() > 0);
}

void writePdf(const QString& path, int pages) { writePdf(path, QList<QPageSize>(pages, QPageSize(QPageSize::A4))); }

void writeLockedPdf(const QString& path) {
  // Objects written one after the other, their offsets kept for the cross
  // reference table. /O and /U are those of some password: the empty one
  // does not match them, so the document stays locked.
  const QByteArray o(32, '\x5A'), u(32, '\x3C');
  const QList<QByteArray> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
      "<< /Filter /Standard /V 1 /R 2 /O <" + o.toHex() + "> /U <" + u.toHex() + "> /P -4 >>"};
  QByteArray pdf = "%PDF-1.4\n";
  QList<qsizetype> offsets;
  for (int i = 0; i < objects.size(); ++i) {
    // Each offset is that of the "N 0 obj" line, taken before the object is appended; objects are
    // numbered from 1.
    offsets << pdf.size();
    pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const qsizetype xref = pdf.size();
  // The count includes the free entry 0, so four objects give "0 5" and five entries.
  pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
  // Offsets are zero-padded to ten digits: offset 9 becomes 0000000009.
  for (const qsizetype offset : offsets) pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
  pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) +
         " /Root 1 0 R /Encrypt 4 0 R /ID [<00112233445566778899AABBCCDDEEFF><00112233445566778899AABBCCDDEEFF>] >>\n";
  // startxref holds the byte offset of the xref keyword, recorded before the table was appended.
  pdf += "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
  writeFile(path, pdf);
}

void writeJpeg(const QString& path, const QImage& image, int orientation) {
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  QVERIFY(image.save(&buffer, "jpg", 95));
  // APP1 "Exif": a big-endian TIFF header and one directory of one entry,
  // the orientation (tag 0x0112, SHORT, count 1).
  QByteArray exif("Exif\0\0", 6);
  exif += QByteArray("MM\0\x2A\0\0\0\x08", 8);
  exif += QByteArray("\0\x01", 2);
  exif += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);
  exif += char(0);
  exif += char(orientation);
  exif += QByteArray("\0\0", 2);
  exif += QByteArray("\0\0\0\0", 4);
  QByteArray segment("\xFF\xE1", 2);
  // A JPEG segment length counts its own two bytes: the payload here is 32 bytes, so the length is
  // 34, written high byte first.
  const int length = int(exif.size()) + 2;
  segment += char(length >> 8);
  segment += char(length & 0xFF);
  segment += exif;
  // Right after the start-of-image marker.
  jpeg.insert(2, segment);
  writeFile(path, jpeg);
}

QImage halves(int width, int height, const QColor& left, const QColor& right) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.fillRect(0, 0, width / 2, height, left);
  // The right half takes width - width / 2, so an odd width leaves no gap: width 5 gives 2 columns
  // and 3 columns.
  painter.fillRect(width / 2, 0, width - width / 2, height, right);
  return image;
}

bool near(const QColor& colour, const QColor& wanted) {
  // Each channel may differ by at most 59.
  return std::abs(colour.red() - wanted.red()) < 60 && std::abs(colour.green() - wanted.green()) < 60 &&
         std::abs(colour.blue() - wanted.blue()) < 60;
}

bool openInProcess(const QString& path) {
  const QString target = QFileInfo(path).absoluteFilePath();
  const QDir fds(QStringLiteral("/proc/self/fd"));
  // Each entry is a symbolic link to whatever that descriptor is open on.
  for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
    const QString link = QFile::symLinkTarget(fds.filePath(fd));
    // Linux appends " (deleted)" to the target of a file removed while still open, and such a file
    // still counts as open.
    if (link == target || link == target + QStringLiteral(" (deleted)")) return true;
  }
  return false;
}

}  // namespace qvo::test
