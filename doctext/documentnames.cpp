/*
 * Decides from the suffix after the file name's last dot alone, lower-cased, whether a file is a
 * document; the eighteen suffixes are those of extract.cpp's four reader lists, so this test and
 * extractText's choice of reader agree.
 */
#include "doctext/extract.h"

#include <QFileInfo>

namespace qvo::doctext {

bool isDocumentName(const QString& fileName) {
  static const QStringList extensions = {
      QStringLiteral("pdf"), QStringLiteral("odt"),  QStringLiteral("ods"),  QStringLiteral("odp"),
      QStringLiteral("docx"), QStringLiteral("xlsx"), QStringLiteral("pptx"), QStringLiteral("txt"),
      QStringLiteral("md"),  QStringLiteral("csv"),  QStringLiteral("html"), QStringLiteral("htm"),
      QStringLiteral("eml"), QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"),
      QStringLiteral("tif"), QStringLiteral("tiff")};
  return extensions.contains(QFileInfo(fileName).suffix().toLower());
}

}  // namespace qvo::doctext
