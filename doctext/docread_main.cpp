// quarvo-docread: prints the text of one document on standard output, for the
// organizer's document index. Exit code 0 with the text, 2 when the file is no
// document, 3 with the reason on standard error when it was skipped.
#include "doctext/extract.h"

#include <QCoreApplication>
#include <QFile>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  // A hostile file may make a reader ask for ever more memory: the helper
  // ends instead of the machine swapping.
  const rlimit memory{rlim_t(4) << 30, rlim_t(4) << 30};
  setrlimit(RLIMIT_AS, &memory);
  QCoreApplication app(argc, argv);
  qvo::doctext::ExtractOptions o;
  QString file;
  const QStringList args = app.arguments();
  for (qsizetype i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    auto next = [&] { return i + 1 < args.size() ? args[++i] : QString(); };
    if (a == u"--languages")
      o.ocrLanguages = next();
    else if (a == u"--seconds-per-page")
      o.ocrSecondsPerPage = next().toInt();
    else if (a == u"--max-pixels")
      o.maxImagePixels = next().toLongLong();
    else if (a == u"--max-bytes")
      o.maxFileBytes = next().toLongLong();
    else if (a == u"--max-chars")
      o.maxTextChars = next().toLongLong();
    else if (a == u"--") {
      file = next();
      break;
    } else
      file = a;
  }
  if (file.isEmpty()) {
    std::fputs("usage: quarvo-docread [options] FILE\n", stderr);
    return 64;
  }
  const qvo::doctext::Extraction e = qvo::doctext::extractText(file, o);
  switch (e.status) {
    case qvo::doctext::Extraction::Text: {
      const QByteArray u = e.text.toUtf8();
      return std::fwrite(u.constData(), 1, std::size_t(u.size()), stdout) == std::size_t(u.size()) ? 0 : 1;
    }
    case qvo::doctext::Extraction::NotADocument:
      return 2;
    case qvo::doctext::Extraction::Skipped:
      std::fprintf(stderr, "%s\n", e.reason.toUtf8().constData());
      return 3;
  }
  return 1;
}
