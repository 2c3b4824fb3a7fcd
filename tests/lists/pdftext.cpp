/*
 * Runs the text-extraction tool named at build time on a PDF, keeping the page layout and writing
 * UTF-8 to standard output, then splits that text into pages at form feeds. When the tool is
 * missing, fails or takes longer than two minutes, it returns an empty list and writes the reason
 * into *error, which must therefore point to a string.
 */
#include "pdftext.h"

#include <QFileInfo>
#include <QProcess>

namespace qvo::test {

QStringList pdfPages(const QString& pdf, QString* error) {
  const QString tool = QStringLiteral(QVO_PDFTOTEXT_TOOL);
  if (!QFileInfo(tool).isExecutable()) {
    *error = QStringLiteral("pdftotext is not installed (package poppler-utils)");
    return {};
  }
  QProcess p;
  p.start(tool, {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
  if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    *error = QStringLiteral("pdftotext failed: ") + QString::fromUtf8(p.readAllStandardError());
    return {};
  }
  // Pages end with a form feed.
  QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
  // The text after the last form feed is dropped only when it is blank.
  if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
  return pages;
}

}  // namespace qvo::test
