/*
 * Runs extraction in a separate quarvo-docread process and talks to it over its standard input and
 * output. DocumentReader keeps one helper alive across files and replaces it after 500 files,
 * after a crash or after a timeout. read writes a length-prefixed path and collects a status byte,
 * a length and a body. The setting functions build the default options, taking the OCR languages
 * from the settings file or from the Tesseract data installed.
 */
#include "doctext/reader.h"

#include "platform/services.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QtEndian>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

namespace qvo::doctext {

// The file is not checked here; a missing helper shows up when read cannot start it.
QString defaultHelper() {
  return QDir(programFolder()).filePath(QStringLiteral("quarvo-docread"));
}

// Example: with no setting, and only eng.traineddata found in any folder, the result is "eng";
// with both files found it is "fra+eng"; with neither it is "eng" too. The TESSDATA_PREFIX folder
// is searched first.
QString ocrLanguagesSetting() {
  const QString set = QSettings(QStringLiteral("Quarvo"), QStringLiteral("Quarvo"))
                          .value(QStringLiteral("DocumentText/OcrLanguages"))
                          .toString()
                          .trimmed();
  if (!set.isEmpty()) return set;
  // Tesseract's data where Debian puts it, or where TESSDATA_PREFIX says.
  QStringList folders;
  const QByteArray prefix = qgetenv("TESSDATA_PREFIX");
  if (!prefix.isEmpty()) folders << QFile::decodeName(prefix);
  folders << QStringLiteral("/usr/share/tesseract-ocr/5/tessdata") << QStringLiteral("/usr/share/tesseract-ocr/4.00/tessdata");
  QStringList languages;
  for (const QString& language : {QStringLiteral("fra"), QStringLiteral("eng")}) {
    for (const QString& folder : folders) {
      if (QFileInfo::exists(QDir(folder).filePath(language + QStringLiteral(".traineddata")))) {
        languages << language;
        break;
      }
    }
  }
  return languages.isEmpty() ? QStringLiteral("eng") : languages.join(u'+');
}

ReadOptions defaultReadOptions() {
  ReadOptions o;
  o.extract.ocrLanguages = ocrLanguagesSetting();
  return o;
}

// Starts a helper for this one file, which is stopped again when the temporary reader is
// destroyed.
Extraction readDocument(const QString& filePath, const ReadOptions& options) {
  return DocumentReader(options).read(filePath);
}

namespace {

// A helper gives way to a fresh one after so many files, so what a reader
// may keep between files never adds up.
constexpr int kFilesPerHelper = 500;

}  // namespace

DocumentReader::DocumentReader(ReadOptions options) : options_(std::move(options)) {}

DocumentReader::~DocumentReader() { stop(); }

// The helper gets 2 s to exit on its own, then is killed with 5 s more to end; served_ goes back
// to zero for the next helper.
void DocumentReader::stop() {
  if (!helper_) return;
  if (helper_->state() != QProcess::NotRunning) {
    // Its input closed, the helper ends by itself.
    helper_->closeWriteChannel();
    if (!helper_->waitForFinished(2000)) {
      helper_->kill();
      helper_->waitForFinished(5000);
    }
  }
  helper_.reset();
  served_ = 0;
}

Extraction DocumentReader::read(const QString& filePath) {
  const ExtractOptions& e = options_.extract;
  const QString program = options_.helper.isEmpty() ? defaultHelper() : options_.helper;
  // A helper that has exited, or has served 500 files, is ended before this file, so a new one is
  // started below.
  if (helper_ && (helper_->state() != QProcess::Running || served_ >= kFilesPerHelper)) stop();
  if (!helper_) {
    helper_ = std::make_unique<QProcess>();
    helper_->setProgram(program);
    // The limits reach the helper once, as arguments; with --serve it keeps taking requests until
    // its input is closed.
    helper_->setArguments({QStringLiteral("--languages"), e.ocrLanguages, QStringLiteral("--seconds-per-page"),
                           QString::number(e.ocrSecondsPerPage), QStringLiteral("--max-pixels"),
                           QString::number(e.maxImagePixels), QStringLiteral("--max-bytes"),
                           QString::number(e.maxFileBytes), QStringLiteral("--max-chars"), QString::number(e.maxTextChars),
                           QStringLiteral("--serve")});
    helper_->start(QIODevice::ReadWrite);
    if (!helper_->waitForStarted(30000)) {
      const QString why = helper_->errorString();
      // Dropping the process lets the next read try to start it again.
      helper_.reset();
      return {Extraction::Skipped, {}, QStringLiteral("the document reader %1 cannot start: %2").arg(program, why)};
    }
  }
  // Counted before the request, so a file that ends the helper still counts toward its 500.
  ++served_;
  QProcess& p = *helper_;
  // The request: the path's length (4 bytes, little-endian), then the path.
  const QByteArray path = QFile::encodeName(filePath);
  QByteArray request(4, '\0');
  // Example: a path of 12 bytes is sent as the bytes 0C 00 00 00, followed by the 12 path bytes.
  qToLittleEndian(quint32(path.size()), request.data());
  request += path;
  p.write(request);
  // The answer: a status byte, the length (8 bytes, little-endian), then the
  // text or the reason.
  QByteArray out;
  QDeadlineTimer deadline(qint64(options_.secondsPerFile) * 1000);
  for (;;) {
    // Output is gathered across turns, since the answer may arrive in pieces.
    out += p.readAllStandardOutput();
    // What the readers say on their own goes nowhere; it must not fill the pipe.
    p.readAllStandardError();
    if (out.size() >= 9) {
      // out[0] is the status and out[1..8] the body length. Example: status 1 with length 0 is
      // complete at 9 bytes and becomes Skipped with "unreadable".
      const quint64 length = qFromLittleEndian<quint64>(out.constData() + 1);
      if (quint64(out.size()) >= 9 + length) {
        const char status = out.at(0);
        const QString body = QString::fromUtf8(out.constData() + 9, qsizetype(length));
        switch (status) {
          case 0:
            return {Extraction::Text, body, {}};
          case 2:
            // A default Extraction, whose status is NotADocument.
            return {};
          default:
            return {Extraction::Skipped, {}, body.isEmpty() ? QStringLiteral("unreadable") : body};
        }
      }
    }
    // Checked after parsing, so an answer written just before the helper exited is still used.
    if (p.state() == QProcess::NotRunning) {
      const bool crashed = p.exitStatus() == QProcess::CrashExit;
      stop();
      return {Extraction::Skipped, {},
              crashed ? QStringLiteral("the document reader crashed on it")
                      : QStringLiteral("the document reader ended without an answer")};
    }
    // The deadline covers the whole file, 600 s by default, not each wait; the killed helper is
    // replaced on the next read.
    if (deadline.hasExpired()) {
      p.kill();
      p.waitForFinished(5000);
      stop();
      return {Extraction::Skipped, {}, QStringLiteral("reading took longer than %1 s").arg(options_.secondsPerFile)};
    }
    // Waits at most 200 ms, so the exit and deadline checks run often even while the helper is
    // silent.
    p.waitForReadyRead(200);
  }
}

}  // namespace qvo::doctext
