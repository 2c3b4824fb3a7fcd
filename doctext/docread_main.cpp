// quarvo-docread: prints the text of one document on standard output, for the
// organizer's document index. Exit code 0 with the text, 2 when the file is no
// document, 3 with the reason on standard error when it was skipped.
//
// With --serve it reads one document after another: each request on standard
// input is a path's length (4 bytes, little-endian) and the path; each answer
// on standard output is a status byte (0 text, 2 no document, 3 skipped), the
// length (8 bytes, little-endian) and the text or the reason. It ends when its
// input ends.
#include "doctext/extract.h"

#include <QCoreApplication>
#include <QFile>
#include <QtEndian>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

bool readAll(int fd, char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::read(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= std::size_t(n);
  }
  return true;
}

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= std::size_t(n);
  }
  return true;
}

int serve(const qvo::doctext::ExtractOptions& o) {
  // The answers get a descriptor of their own; whatever a reader library
  // prints on standard output goes to standard error instead.
  const int answers = ::dup(STDOUT_FILENO);
  if (answers < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return 1;
  for (;;) {
    char header[4];
    if (!readAll(STDIN_FILENO, header, sizeof header)) return 0;
    const quint32 length = qFromLittleEndian<quint32>(header);
    if (length > (1u << 16)) return 65;
    QByteArray path(qsizetype(length), '\0');
    if (!readAll(STDIN_FILENO, path.data(), length)) return 0;
    const qvo::doctext::Extraction e = qvo::doctext::extractText(QFile::decodeName(path), o);
    char status = 0;
    QByteArray body;
    switch (e.status) {
      case qvo::doctext::Extraction::Text:
        body = e.text.toUtf8();
        break;
      case qvo::doctext::Extraction::NotADocument:
        status = 2;
        break;
      case qvo::doctext::Extraction::Skipped:
        status = 3;
        body = e.reason.toUtf8();
        break;
    }
    char answer[9];
    answer[0] = status;
    qToLittleEndian(quint64(body.size()), answer + 1);
    if (!writeAll(answers, answer, sizeof answer) || !writeAll(answers, body.constData(), std::size_t(body.size())))
      return 1;
  }
}

}  // namespace

#if defined(QVO_SANITIZE)
// The address sanitizer reserves terabytes of address space for its shadow
// before main, so no cap on the address space can be set here: its own
// allocator holds the same line instead (an allocation above 4 GiB fails,
// and the helper ends once it holds 4 GiB).
extern "C" const char* __asan_default_options() {
  return "max_allocation_size_mb=4096:allocator_may_return_null=1:hard_rss_limit_mb=4096";
}
#endif

int main(int argc, char** argv) {
  // A hostile file may make a reader ask for ever more memory: the helper
  // ends instead of the machine swapping.
#if !defined(QVO_SANITIZE)
  const rlimit memory{rlim_t(4) << 30, rlim_t(4) << 30};
  setrlimit(RLIMIT_AS, &memory);
#endif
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
    else if (a == u"--serve")
      return serve(o);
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
