// Files the preview is tried on, made at test time: PDFs by Qt's PDF writer,
// a PDF locked by a password and a broken one written by hand, and JPEGs
// carrying an EXIF orientation.
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPageSize>
#include <QString>

namespace qvo::test {

// A PDF of the pages, each of the size given, the page number written large
// at its top left.
void writePdf(const QString& path, const QList<QPageSize>& pages);
// A PDF of n A4 pages.
void writePdf(const QString& path, int pages);
// A one-page PDF encrypted by the standard security handler (revision 2),
// whose user password is not empty: readers cannot open it without it.
void writeLockedPdf(const QString& path);
// A JPEG of the image with an EXIF block holding the orientation (1 to 8).
void writeJpeg(const QString& path, const QImage& image, int orientation);
// An image whose left half is one colour and right half another.
QImage halves(int width, int height, const QColor& left, const QColor& right);
// True when the colour is near the wanted one (JPEG is not exact).
bool near(const QColor& colour, const QColor& wanted);
// True when some descriptor of this process is open on the file.
bool openInProcess(const QString& path);

}  // namespace qvo::test
