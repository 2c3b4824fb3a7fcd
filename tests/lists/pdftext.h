// The text of a PDF file page by page, as pdftotext reads it (columns kept).
#pragma once

#include <QString>
#include <QStringList>

namespace qvo::test {

// Empty with *error set when the tool is missing or fails.
QStringList pdfPages(const QString& pdf, QString* error);

}  // namespace qvo::test
