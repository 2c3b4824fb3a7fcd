// The scanned pages of the scanning window, without widgets: a frame from
// the scanner made a picture, turned, and all the pages written as one PDF
// into a folder under a name that never replaces a file.
#pragma once

#include "scanning/sanelayer.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>

class QIODevice;

namespace qvo::scan {

struct ScanPage {
  QImage image;      // Grayscale8, RGB888 or Mono (line art: index 0 white, 1 black)
  double dpi = 0;    // the scanned resolution, the same across and down
  bool lineArt = false;
};

// The picture of a frame; a null page when the frame holds no whole line.
ScanPage pageOfFrame(const Frame& frame);

// The page turned by quarter turns clockwise (negative: anticlockwise).
ScanPage rotated(const ScanPage& page, int quarterTurns);

// The page's size on paper, in points (1/72 inch).
QSizeF pageSizeInPoints(const ScanPage& page);

// "Scan yyyy-mm-dd hh-nn-ss.pdf" for the moment given.
QString scanFileName(const QDateTime& when);

// Writes the pages as one PDF: each page at its scanned size (the PDF's page
// box in whole points, so within half a point of it), JPEG pictures
// for colour and grey, lossless ones for line art. False when the device
// refused the writing.
bool writePdf(const QList<ScanPage>& pages, QIODevice* to);

struct SaveOutcome {
  bool saved = false;
  QString path;          // the file made
  bool nameTaken = false;  // the first name was taken: a number was added
  QString message;       // why it failed
};

// Writes the PDF into the folder under a temporary name of its own (created
// exclusively), then gives it its name, "Scan <time>.pdf", without ever
// replacing a file: when the name is taken, " (2)", " (3)"... are added.
SaveOutcome savePdf(const QList<ScanPage>& pages, const QString& folder, const QDateTime& when);

}  // namespace qvo::scan
