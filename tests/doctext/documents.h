// Documents made at test time: a text PDF by Qt's PDF writer, a page image
// drawn by Qt's painter, and small office files zipped by libarchive.
#pragma once

#include "trees.h"  // writeFile

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace qvo::test {

// A one-page PDF with the lines as its text layer.
void writeTextPdf(const QString& path, const QStringList& lines);
// A one-page PDF whose page is only a picture of the lines (a scan).
void writeScannedPdf(const QString& path, const QStringList& lines);
// A white page at 300 dpi with the lines in black, large and clean.
void writePageImage(const QString& path, const QStringList& lines);
// A ZIP archive holding the parts (name, bytes).
void writeZip(const QString& path, const QList<QPair<QString, QByteArray>>& parts);
// A .docx with one paragraph per line, each line split in two runs.
void writeDocx(const QString& path, const QStringList& lines);
// An .odt with one paragraph per line.
void writeOdt(const QString& path, const QStringList& lines);

}  // namespace qvo::test
