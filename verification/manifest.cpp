/*
 * Writes and reads manifests in sha256sum's line format. manifestLine and manifestText build the
 * text, escaping a path only when it holds a backslash, line feed or carriage return, and then
 * marking the line with a leading backslash. parseManifest reverses this, refusing malformed,
 * unsafe or repeated lines one by one and keeping the rest. writeManifest and readManifest move
 * the text to and from the volume folder with POSIX calls, opening files with O_NOFOLLOW.
 */
#include "verification/manifest.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvo {

namespace {

bool needsEscape(const QByteArray& path) {
  return path.contains('\\') || path.contains('\n') || path.contains('\r');
}

QByteArray escaped(const QByteArray& path) {
  QByteArray out;
  out.reserve(path.size() + 8);
  for (const char c : path) {
    // For example, the name a<LF>b is written as the four bytes a, backslash, n, b.
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

// False when the text holds an escape sha256sum never writes.
bool unescape(const QByteArray& text, QByteArray* path) {
  path->clear();
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\\') {
      *path += c;
      continue;
    }
    // A lone backslash at the end of the text is not an escape, so the line is refused.
    if (++i >= text.size()) return false;
    switch (text[i]) {
      case '\\': *path += '\\'; break;
      case 'n': *path += '\n'; break;
      case 'r': *path += '\r'; break;
      default: return false;
    }
  }
  return true;
}

bool isHex(const QByteArray& digest) {
  if (digest.size() != 64) return false;
  for (const char c : digest)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// The size test keeps "/" as it is, while "/a/v//" becomes "/a/v".
QByteArray withoutSlash(QByteArray folder) {
  while (folder.size() > 1 && folder.endsWith('/')) folder.chop(1);
  return folder;
}

}  // namespace

QByteArray manifestLine(const ManifestEntry& entry) {
  if (needsEscape(entry.path)) return '\\' + entry.digest + "  " + escaped(entry.path) + '\n';
  return entry.digest + "  " + entry.path + '\n';
}

bool safeManifestPath(const QByteArray& path) {
  // Splitting on '/' turns a doubled or trailing slash into an empty part, so "a//b" and "a/" are
  // refused just like "..".
  if (path.isEmpty() || path.startsWith('/') || path.contains('\0')) return false;
  for (const QByteArray& part : path.split('/'))
    if (part.isEmpty() || part == "." || part == "..") return false;
  return true;
}

ParsedManifest parseManifest(const QByteArray& text) {
  ParsedManifest parsed;
  std::vector<QByteArray> seen;
  const QList<QByteArray> lines = text.split('\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    QByteArray line = lines[i];
    // The last line feed ends the last line, it opens none.
    if (i == lines.size() - 1 && line.isEmpty()) break;
    // A CRLF line loses its carriage return, but a refusal below still records the raw line with
    // it.
    if (line.endsWith('\r')) line.chop(1);
    const int number = int(i) + 1;
    if (line.startsWith('#')) {
      // Only a comment on the very first line is kept; later comments are dropped.
      if (i == 0) parsed.firstComment = line.mid(1).trimmed();
      continue;
    }
    if (line.trimmed().isEmpty()) continue;
    auto refuse = [&](const char* reason) {
      parsed.refused.push_back({number, QString::fromLatin1(reason), lines[i]});
    };
    const bool escapedLine = line.startsWith('\\');
    const QByteArray body = escapedLine ? line.mid(1) : line;
    // "<digest>  <name>" (text mode) or "<digest> *<name>" (binary mode).
    if (body.size() < 67 || body[64] != ' ' || (body[65] != ' ' && body[65] != '*') || !isHex(body.left(64))) {
      refuse("not a checksum line");
      continue;
    }
    QByteArray path = body.mid(66);
    // An escaped line's name is rebuilt from its escapes; a plain line's name is taken byte for
    // byte, backslashes included.
    if (escapedLine && !unescape(body.mid(66), &path)) {
      refuse("not a checksum line");
      continue;
    }
    if (!safeManifestPath(path)) {
      refuse("path leaves the volume");
      continue;
    }
    bool twice = false;
    // Paths are compared after unescaping, so a plain and an escaped spelling of one name count as
    // the same path.
    for (const QByteArray& s : seen)
      if (s == path) twice = true;
    if (twice) {
      refuse("path named twice");
      continue;
    }
    seen.push_back(path);
    // Uppercase hex is accepted and stored in lowercase, so digests compare as plain text.
    parsed.entries.push_back({path, body.left(64).toLower()});
  }
  return parsed;
}

QByteArray manifestText(const std::vector<ManifestEntry>& entries, const QString& comment) {
  QByteArray text;
  if (!comment.isEmpty()) {
    QByteArray c = comment.toUtf8();
    // Line breaks become spaces so that the comment stays a single line.
    c.replace('\n', ' ').replace('\r', ' ');
    text += "# " + c + '\n';
  }
  for (const ManifestEntry& e : entries) text += manifestLine(e);
  return text;
}

bool writeManifest(const QByteArray& volumeFolder, const QByteArray& text, bool replace, QString* problem) {
  const QByteArray folder = withoutSlash(volumeFolder);
  const QByteArray final = folder + '/' + ManifestName;
  const QByteArray temp = folder + "/." + ManifestName + ".tmp";
  auto fail = [&](const QString& what) {
    *problem = what + QStringLiteral(" : ") + systemError();
    return false;
  };
  struct stat st;
  // This check runs before writing and again before the rename, so a manifest that appears in
  // between is still not replaced when replace is false.
  if (!replace && ::lstat(final.constData(), &st) == 0) {
    *problem = QStringLiteral("a manifest is already there");
    return false;
  }
  // A temporary file left by an interrupted run is ours to replace.
  ::unlink(temp.constData());
  // O_EXCL with O_NOFOLLOW refuses any file or link that appeared at the temporary name after the
  // unlink.
  const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return fail(QStringLiteral("Can not create ") + QFile::decodeName(temp));
  qsizetype written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.constData() + written, size_t(text.size() - written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns zero sets no errno, so it is reported as a full disk.
      const int e = n < 0 ? errno : ENOSPC;
      ::close(fd);
      ::unlink(temp.constData());
      // errno is restored after close and unlink because fail reads it to build the message.
      errno = e;
      return fail(QStringLiteral("Can not write ") + QFile::decodeName(temp));
    }
    written += n;
  }
  if (::fsync(fd) != 0) {
    const int e = errno;
    ::close(fd);
    ::unlink(temp.constData());
    errno = e;
    return fail(QStringLiteral("Can not flush ") + QFile::decodeName(temp));
  }
  ::close(fd);
  if (!replace && ::lstat(final.constData(), &st) == 0) {
    ::unlink(temp.constData());
    *problem = QStringLiteral("a manifest is already there");
    return false;
  }
  // rename puts the new manifest in place in one step, so a reader sees the old text or the new
  // one, never part of it.
  if (::rename(temp.constData(), final.constData()) != 0) {
    const int e = errno;
    ::unlink(temp.constData());
    errno = e;
    return fail(QStringLiteral("Can not write ") + QFile::decodeName(final));
  }
  // The new name must reach the disk too.
  const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool readManifest(const QByteArray& volumeFolder, QByteArray* text, bool* missing, QString* problem) {
  const QByteArray path = withoutSlash(volumeFolder) + '/' + ManifestName;
  *missing = false;
  text->clear();
  // The manifest itself is never read through a link.
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    *missing = errno == ENOENT;
    *problem = QStringLiteral("Can not read ") + QFile::decodeName(path) + QStringLiteral(" : ") + systemError();
    return false;
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *problem = QStringLiteral("Can not read ") + QFile::decodeName(path) + QStringLiteral(" : ") + systemError();
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    text->append(buffer, n);
  }
  ::close(fd);
  return true;
}

}  // namespace qvo
