/*
 * Builds input files for the text-reader tests. pageImage draws the lines as black text on a white
 * raster. writeScannedPdf places only that image on a PDF page, while writeTextPdf draws the lines
 * as PDF text, so one PDF has a text layer and the other does not. writeDocx and writeOdt build
 * small XML parts in memory and pass them to writeZip, which writes each part as a regular file
 * entry through libarchive. Each writer first makes the folder of its target.
 */
#include "documents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <archive.h>
#include <archive_entry.h>

namespace qvo::test {
namespace {

QImage pageImage(const QStringList& lines) {
  // An A5-wide strip at 300 dpi: enough for clean OCR, small enough to be quick.
  QImage image(1750, 150 + 110 * int(lines.size()), QImage::Format_RGB32);
  // The height is 150 plus 110 per line, so two lines give 370 pixels; it uses the same 110 step
  // as the baselines below.
  image.fill(Qt::white);
  QPainter p(&image);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(56);
  p.setFont(font);
  p.setPen(Qt::black);
  // Each y is a text baseline 110 pixels below the last, which leaves room between lines for the
  // 56-pixel font.
  for (int i = 0; i < lines.size(); ++i) p.drawText(100, 150 + 110 * i, lines[i]);
  return image;
}

}  // namespace

void writeTextPdf(const QString& path, const QStringList& lines) {
  QDir().mkpath(QFileInfo(path).path());
  QPdfWriter pdf(path);
  pdf.setPageSize(QPageSize(QPageSize::A4));
  QPainter p(&pdf);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSize(12);
  p.setFont(font);
  // Coordinates are in the PDF writer's device units, so the lines are 300 units apart, starting
  // from y = 400.
  for (int i = 0; i < lines.size(); ++i) p.drawText(200, 400 + 300 * i, lines[i]);
}

void writeScannedPdf(const QString& path, const QStringList& lines) {
  QDir().mkpath(QFileInfo(path).path());
  QPdfWriter pdf(path);
  pdf.setResolution(300);
  pdf.setPageSize(QPageSize(QPageSize::A5));
  // At 300 dpi an A5 landscape page is about 2480 dots wide, which holds the 1750-pixel image
  // drawn at its top-left corner.
  pdf.setPageOrientation(QPageLayout::Landscape);
  QPainter p(&pdf);
  p.drawImage(QPoint(0, 0), pageImage(lines));
}

void writePageImage(const QString& path, const QStringList& lines) {
  QDir().mkpath(QFileInfo(path).path());
  // qFatal ends the test run when the image cannot be saved; the image format follows the file's
  // suffix.
  if (!pageImage(lines).save(path)) qFatal("cannot write %s", qPrintable(path));
}

void writeZip(const QString& path, const QList<QPair<QString, QByteArray>>& parts) {
  QDir().mkpath(QFileInfo(path).path());
  archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  // A file that cannot be opened ends the run instead of leaving a test with no input.
  if (archive_write_open_filename(a, QFile::encodeName(path).constData()) != ARCHIVE_OK) qFatal("cannot zip");
  for (const auto& [name, bytes] : parts) {
    archive_entry* e = archive_entry_new();
    const QByteArray n = name.toUtf8();
    archive_entry_set_pathname(e, n.constData());
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    // The size is set before the header, which libarchive writes with it.
    archive_entry_set_size(e, bytes.size());
    archive_write_header(a, e);
    archive_write_data(a, bytes.constData(), std::size_t(bytes.size()));
    archive_entry_free(e);
  }
  archive_write_close(a);
  archive_write_free(a);
}

void writeDocx(const QString& path, const QStringList& lines) {
  QByteArray body;
  for (const QString& line : lines) {
    // For "café", half is 2, so the runs hold "ca" and "fé", and the reader passes only by joining
    // runs without a space.
    const qsizetype half = line.size() / 2;
    // A word cut between two runs must come back whole.
    body += "<w:p><w:r><w:t>" + line.left(half).toHtmlEscaped().toUtf8() + "</w:t></w:r><w:r><w:t>" +
            line.mid(half).toHtmlEscaped().toUtf8() + "</w:t></w:r></w:p>";
  }
  // The package has just two parts, and the content-types part is an empty Types element.
  writeZip(path, {{QStringLiteral("[Content_Types].xml"), "<?xml version=\"1.0\"?><Types/>"},
                  {QStringLiteral("word/document.xml"),
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document "
                   "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
                       body + "</w:body></w:document>"}});
}

void writeOdt(const QString& path, const QStringList& lines) {
  QByteArray body;
  for (const QString& line : lines) body += "<text:p>" + line.toHtmlEscaped().toUtf8() + "</text:p>";
  // mimetype is the first entry of the archive, as it is listed first.
  writeZip(path, {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text"},
                  {QStringLiteral("content.xml"),
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
                   "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                   "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:text>" +
                       body + "</office:text></office:body></office:document-content>"}});
}

}  // namespace qvo::test
