// A SANE configuration of its own for a test program: only the "test"
// backend, two virtual scanners, grey at 8 bits and 50 dpi, a grid picture
// over an 80 x 100 mm area. Made before the scanning layer starts libsane
// (SANE_CONFIG_DIR is read once, by sane_init).
#pragma once

#include "scanning/sanelayer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace qvo::test {

inline constexpr double kAreaWidthMm = 80;
inline constexpr double kAreaHeightMm = 100;

class SaneConfig {
 public:
  SaneConfig() {
    auto write = [this](const char* name, const QByteArray& text) {
      QFile f(dir_.filePath(QString::fromUtf8(name)));
      return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    };
    ok_ = dir_.isValid() && write("dll.conf", "test\n") &&
          write("test.conf",
                "number_of_devices 2\n"
                "mode Gray\n"
                "depth 8\n"
                "resolution_min 1.0\n"
                "resolution_max 1200.0\n"
                "resolution_quant 1.0\n"
                "resolution 50.0\n"
                "test-picture \"Grid\"\n"
                "tl_x 0.0\ntl_y 0.0\n"
                "br_x 80.0\nbr_y 100.0\n");
    // Only this folder: no trailing ":" that would add the system's own.
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(dir_.path()));
  }
  bool ok() const { return ok_; }

 private:
  QTemporaryDir dir_;
  bool ok_ = false;
};

// The virtual scanners keep what was set on them for the life of the
// process, across closing and opening: each test starts them from the
// configured state again. False when one cannot be opened or set.
inline bool resetVirtualScanners() {
  for (const char* name : {"test:0", "test:1"}) {
    std::unique_ptr<scan::Device> d = scan::Device::open(QString::fromLatin1(name), nullptr);
    if (!d) return false;
    const QList<QPair<const char*, QVariant>> defaults = {
        {"source", QStringLiteral("Flatbed")}, {"mode", QStringLiteral("Gray")}, {"depth", 8},
        {"resolution", 50.0}, {"test-picture", QStringLiteral("Grid")}, {"read-return-value", QStringLiteral("Default")},
        {"read-delay", false}, {"read-limit", false}};
    for (const auto& [option, value] : defaults)
      if (!d->setOption(QString::fromLatin1(option), value, nullptr)) return false;
  }
  return true;
}

// The output of a poppler tool on a file; null when it failed.
inline QString popplerOutput(const QString& tool, const QStringList& arguments) {
  QProcess p;
  p.start(tool, arguments);
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return QString();
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  // Not null, even when the tool said nothing: null is for a failure.
  return out.isNull() ? QStringLiteral("") : out;
}

// The page count and the page sizes in points, as pdfinfo reads them.
struct PdfPages {
  int count = -1;
  QList<QSizeF> sizes;
};
inline PdfPages pdfPages(const QString& path) {
  PdfPages out;
  const QString info = popplerOutput(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                                  QStringLiteral("-l"), QStringLiteral("99"), path});
  static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption);
  static const QRegularExpression size(QStringLiteral("^Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                       QRegularExpression::MultilineOption);
  const QRegularExpressionMatch m = pages.match(info);
  if (m.hasMatch()) out.count = m.captured(1).toInt();
  for (auto it = size.globalMatch(info); it.hasNext();) {
    const QRegularExpressionMatch s = it.next();
    out.sizes << QSizeF(s.captured(1).toDouble(), s.captured(2).toDouble());
  }
  return out;
}

// One picture of a PDF as pdfimages -list tells it.
struct PdfImage {
  int page = 0;
  int width = 0;
  int height = 0;
  QString colour;    // "gray", "rgb"
  int bitsPerComponent = 0;
  QString encoding;  // "jpeg", "image" (deflated), "ccitt"...
};
inline QList<PdfImage> pdfImages(const QString& path) {
  QList<PdfImage> out;
  const QStringList lines = popplerOutput(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}).split(u'\n');
  // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
  for (qsizetype i = 2; i < lines.size(); ++i) {
    const QStringList f = lines.at(i).split(u' ', Qt::SkipEmptyParts);
    if (f.size() < 9 || f.at(2) != u"image") continue;
    out.append({f.at(0).toInt(), f.at(3).toInt(), f.at(4).toInt(), f.at(5), f.at(7).toInt(), f.at(8)});
  }
  return out;
}

}  // namespace qvo::test
