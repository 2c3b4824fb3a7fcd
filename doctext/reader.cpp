#include "doctext/reader.h"

#include "platform/services.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

namespace qvo::doctext {

QString defaultHelper() {
  return QDir(programFolder()).filePath(QStringLiteral("quarvo-docread"));
}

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

Extraction readDocument(const QString& filePath, const ReadOptions& options) {
  const ExtractOptions& e = options.extract;
  const QString helper = options.helper.isEmpty() ? defaultHelper() : options.helper;
  QProcess p;
  p.setProgram(helper);
  p.setArguments({QStringLiteral("--languages"), e.ocrLanguages, QStringLiteral("--seconds-per-page"),
                  QString::number(e.ocrSecondsPerPage), QStringLiteral("--max-pixels"), QString::number(e.maxImagePixels),
                  QStringLiteral("--max-bytes"), QString::number(e.maxFileBytes), QStringLiteral("--max-chars"),
                  QString::number(e.maxTextChars), QStringLiteral("--"), filePath});
  p.start(QIODevice::ReadOnly);
  if (!p.waitForStarted(30000))
    return {Extraction::Skipped, {}, QStringLiteral("the document reader %1 cannot start: %2").arg(helper, p.errorString())};
  QByteArray out;
  QDeadlineTimer deadline(qint64(options.secondsPerFile) * 1000);
  // Read as it comes, so a long text never fills the pipe.
  while (p.state() != QProcess::NotRunning) {
    if (deadline.hasExpired()) {
      p.kill();
      p.waitForFinished(5000);
      return {Extraction::Skipped, {}, QStringLiteral("reading took longer than %1 s").arg(options.secondsPerFile)};
    }
    p.waitForReadyRead(200);
    out += p.readAllStandardOutput();
  }
  out += p.readAllStandardOutput();
  const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
  if (p.exitStatus() == QProcess::CrashExit)
    return {Extraction::Skipped, {}, QStringLiteral("the document reader crashed on it")};
  switch (p.exitCode()) {
    case 0:
      return {Extraction::Text, QString::fromUtf8(out), {}};
    case 2:
      return {};
    default:
      return {Extraction::Skipped, {}, err.isEmpty() ? QStringLiteral("unreadable") : err.section(u'\n', -1)};
  }
}

}  // namespace qvo::doctext
