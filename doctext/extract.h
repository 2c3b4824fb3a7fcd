// Reading the text of a document: the text layer of a PDF, the XML parts of an
// OpenDocument or Office Open XML file, plain text, HTML, mail, and, by OCR,
// images and PDF pages without text. These readers take hostile files, so the
// organizer never runs them itself: the helper program quarvo-docread does
// (see reader.h), and a reader that crashes ends only the helper.
#pragma once

#include <QString>
#include <QStringList>

namespace qvo::doctext {

// Raised whenever an extractor reads differently, so the files it read are
// read again.
inline constexpr int kExtractorVersion = 1;

struct ExtractOptions {
  // Tesseract languages joined by "+" ("fra+eng"); empty: the helper's choice.
  QString ocrLanguages;
  // Seconds one page may take before its OCR is stopped; 0: no OCR.
  int ocrSecondsPerPage = 60;
  // Larger images are not read by OCR (pixels).
  qint64 maxImagePixels = 40'000'000;
  // Larger files are skipped.
  qint64 maxFileBytes = 200LL * 1024 * 1024;
  // Text kept of one document (characters); the rest is dropped.
  qint64 maxTextChars = 4 * 1024 * 1024;
  // Pages of one PDF read by OCR at most.
  int maxOcrPages = 50;
};

struct Extraction {
  enum Status { Text, NotADocument, Skipped };
  Status status = NotADocument;
  QString text;
  // Why a file was skipped, for the program's log.
  QString reason;
};

// True when the file's name ends with an extension an extractor reads.
bool isDocumentName(const QString& fileName);

// The text of the file. Never throws; a damaged, encrypted or huge file is
// Skipped with its reason.
Extraction extractText(const QString& filePath, const ExtractOptions& options);

// Single readers, for tests and benches.
Extraction extractPdf(const QString& filePath, const ExtractOptions& options);
Extraction extractOfficeZip(const QString& filePath, const ExtractOptions& options);
Extraction extractPlainText(const QString& filePath, const ExtractOptions& options);
Extraction extractImage(const QString& filePath, const ExtractOptions& options);

// The text of an HTML text: tags, scripts and styles dropped, entities read.
QString htmlToText(const QString& html);
// The readable text of a mail message: its subject and its text parts.
QString mailToText(const QByteArray& message);

}  // namespace qvo::doctext
