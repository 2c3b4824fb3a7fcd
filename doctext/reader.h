// Reading a document's text through the helper program quarvo-docread, so a
// file that crashes a reader or runs it out of memory ends the helper, never
// the organizer.
#pragma once

#include "doctext/extract.h"

#include <QString>

#include <memory>

class QProcess;

namespace qvo::doctext {

struct ReadOptions {
  ExtractOptions extract;
  // The helper program; empty: the one beside the program.
  QString helper;
  // Seconds one file may take in all before the helper is stopped.
  int secondsPerFile = 600;
};

// The helper in the program folder.
QString defaultHelper();
// The OCR languages setting: "DocumentText/OcrLanguages" of the program's
// settings file (QSettings "Quarvo"), else French and English as far as
// their data is installed ("fra+eng").
QString ocrLanguagesSetting();
// The reading options the organizer and the command line use.
ReadOptions defaultReadOptions();

// The text of the file, read by the helper. A helper that crashed, ran out of
// time or is missing gives Skipped with the reason.
Extraction readDocument(const QString& filePath, const ReadOptions& options);

// Reads many documents through one helper kept running between them (starting
// a helper costs more than reading most documents). A helper that crashed or
// ran out of time on a file skips that file only: the next file gets a new
// helper. Not shared between threads.
class DocumentReader {
 public:
  explicit DocumentReader(ReadOptions options);
  ~DocumentReader();
  DocumentReader(const DocumentReader&) = delete;
  DocumentReader& operator=(const DocumentReader&) = delete;

  Extraction read(const QString& filePath);

 private:
  void stop();
  ReadOptions options_;
  std::unique_ptr<QProcess> helper_;
  int served_ = 0;
};

}  // namespace qvo::doctext
