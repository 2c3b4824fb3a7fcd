/*
 * Writes a folder tree into a ZIP archive through libarchive and reads it back to check it.
 * collect walks the tree with lstat into a list of Source items in a fixed order. writeZipBackup
 * streams those items into a temporary .part file through writeEntry, which fills in each file's
 * CRC-32 from the bytes actually read, then syncs that file and renames it to its final name. The
 * ZipRecord list filled on the way is what verifyZipBackup later compares the archive against,
 * entry by entry, with a second reader and the same crc32Update.
 */
#include "setup/zipbackup.h"

#include "setup/setuputils.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <archive.h>
#include <archive_entry.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvo::setup {

namespace {

// Builds the byte table for the reflected CRC-32 that ZIP uses, at compile time: entry i is i run
// through eight shift-and-xor steps, one per bit.
constexpr std::array<quint32, 256> makeCrcTable() {
  std::array<quint32, 256> table{};
  for (quint32 i = 0; i < 256; ++i) {
    quint32 c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}
constexpr std::array<quint32, 256> kCrcTable = makeCrcTable();

// Reads errno at the moment of the call, so it must come right after the failing system call,
// before anything else can change errno.
QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

QString archiveError(archive* a) {
  const char* text = archive_error_string(a);
  return text ? QString::fromUtf8(text) : QStringLiteral("unknown archive error");
}

// One tree entry: the record that goes into the archive and into the written list, the full path
// on disk, and its lstat result, whose mode, size and modification time feed the entry header.
struct Source {
  ZipRecord record;
  QString path;
  struct stat st {};
};

// The entries of the tree, depth first, files of a folder before its
// sub-folders, names in byte order.
bool collect(const QString& folder, const QString& prefix, QList<Source>* out, QString* error) {
  DIR* dir = ::opendir(QFile::encodeName(folder).constData());
  if (dir == nullptr) {
    *error = QStringLiteral("%1: %2").arg(folder, systemError());
    return false;
  }
  // Names are gathered and the directory is closed before any lstat or recursion, so at most one
  // directory handle is open during the whole walk.
  QList<QByteArray> names;
  while (dirent* e = ::readdir(dir)) {
    const QByteArray n(e->d_name);
    if (n != "." && n != "..") names << n;
  }
  ::closedir(dir);
  // Sorting by raw bytes makes the order independent of readdir. For example, a folder holding
  // file c, sub-folder a and file b yields b, then c, then "a/" followed by a's own entries such
  // as "a/x".
  std::sort(names.begin(), names.end());
  QList<Source> folders;
  for (const QByteArray& n : names) {
    Source s;
    s.path = folder + u'/' + QFile::decodeName(n);
    // lstat, not stat: a link is recorded as a link and never followed, so a link to a folder is
    // not descended into.
    if (::lstat(QFile::encodeName(s.path).constData(), &s.st) != 0) {
      *error = QStringLiteral("%1: %2").arg(s.path, systemError());
      return false;
    }
    s.record.name = prefix + QFile::decodeName(n);
    if (S_ISREG(s.st.st_mode)) {
      s.record.kind = ZipRecord::File;
      s.record.size = quint64(s.st.st_size);
      out->append(s);
    } else if (S_ISLNK(s.st.st_mode)) {
      s.record.kind = ZipRecord::Link;
      char target[4096];
      const ssize_t len = ::readlink(QFile::encodeName(s.path).constData(), target, sizeof target);
      // A length that fills the whole buffer may have been cut short, so it is refused rather than
      // stored truncated.
      if (len < 0 || std::size_t(len) >= sizeof target) {
        *error = QStringLiteral("%1: %2").arg(s.path, systemError());
        return false;
      }
      s.record.linkTarget = QFile::decodeName(QByteArray(target, qsizetype(len)));
      out->append(s);
    } else if (S_ISDIR(s.st.st_mode)) {
      s.record.kind = ZipRecord::Folder;
      s.record.name += u'/';
      folders.append(s);
    }
    // Pipes, sockets and devices are no files of an installation.
  }
  // Each folder's record goes in before its contents, so a reader meets the folder before anything
  // inside it; a failure deep in the tree stops the whole walk.
  for (const Source& f : folders) {
    out->append(f);
    if (!collect(f.path, f.record.name, out, error)) return false;
  }
  return true;
}

// Writes one entry's header and, for files, its data. It fills s.record.crc from the bytes read
// and adds them to *done for the progress share.
bool writeEntry(archive* a, Source& s, quint64* done, quint64 total, const std::function<void(int)>& progress,
                QString* error) {
  archive_entry* entry = archive_entry_new();
  archive_entry_set_pathname_utf8(entry, s.record.name.toUtf8().constData());
  archive_entry_set_mtime(entry, s.st.st_mtim.tv_sec, s.st.st_mtim.tv_nsec);
  bool ok = true;
  int fd = -1;
  switch (s.record.kind) {
    case ZipRecord::Folder:
      archive_entry_set_filetype(entry, AE_IFDIR);
      archive_entry_set_perm(entry, s.st.st_mode & 07777);
      break;
    case ZipRecord::Link:
      archive_entry_set_filetype(entry, AE_IFLNK);
      archive_entry_set_perm(entry, 0777);
      archive_entry_set_symlink_utf8(entry, s.record.linkTarget.toUtf8().constData());
      break;
    case ZipRecord::File:
      archive_entry_set_filetype(entry, AE_IFREG);
      archive_entry_set_perm(entry, s.st.st_mode & 07777);
      archive_entry_set_size(entry, la_int64_t(s.record.size));
      // O_NOFOLLOW makes the open fail if the path was replaced by a link after collect looked at
      // it.
      fd = ::open(QFile::encodeName(s.path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) {
        *error = QStringLiteral("%1: %2").arg(s.path, systemError());
        ok = false;
      }
      break;
  }
  // When the open failed, no header is written, so the archive never holds a file entry without
  // its data.
  if (ok && archive_write_header(a, entry) != ARCHIVE_OK) {
    *error = QStringLiteral("%1: %2").arg(s.record.name, archiveError(a));
    ok = false;
  }
  if (ok && fd >= 0) {
    quint32 crc = 0;
    quint64 written = 0;
    // One 256 KiB buffer per thread, kept off the stack and reused by every call on that thread.
    static thread_local char buffer[256 * 1024];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      // A read interrupted by a signal is retried rather than treated as a failure.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        *error = QStringLiteral("%1: %2").arg(s.path, systemError());
        ok = false;
        break;
      }
      if (n == 0) break;
      if (archive_write_data(a, buffer, std::size_t(n)) != n) {
        *error = QStringLiteral("%1: %2").arg(s.record.name, archiveError(a));
        ok = false;
        break;
      }
      crc = crc32Update(crc, buffer, std::size_t(n));
      written += quint64(n);
      *done += quint64(n);
      // Percent of all file bytes in the tree: 250 of 1000 bytes done gives 25. An empty tree
      // (total 0) reports nothing here and gets only the final 100.
      if (progress && total > 0) progress(int(*done * 100 / total));
    }
    // A file that changed while it was read would not match its entry.
    if (ok && written != s.record.size) {
      *error = QStringLiteral("%1: the file changed while it was saved").arg(s.path);
      ok = false;
    }
    // The CRC is stored even on failure, but a failed record is never appended to the written
    // list.
    s.record.crc = crc;
  }
  if (fd >= 0) ::close(fd);
  archive_entry_free(entry);
  return ok;
}

}  // namespace

// Continues a CRC over more data: start with 0 and pass the returned value back in for each chunk.
// The inversion on entry and exit lets chunks chain, so the result equals the CRC of all chunks
// together.
quint32 crc32Update(quint32 crc, const char* data, std::size_t size) {
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) crc = kCrcTable[(crc ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

bool writeZipBackup(const QString& folder, const QString& zipPath, const std::function<void(int)>& progress,
                    QList<ZipRecord>* written, QString* error) {
  QList<Source> sources;
  if (!collect(folder, QString(), &sources, error)) return false;
  quint64 total = 0;
  // Only files carry a size, so total is the sum of file bytes, the base of the progress
  // percentages.
  for (const Source& s : sources) total += s.record.size;

  const QString temp = zipPath + QStringLiteral(".part");
  const QByteArray tempName = QFile::encodeName(temp);
  // O_EXCL: a .part file already present makes this fail instead of being overwritten.
  const int fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = QStringLiteral("%1: %2").arg(temp, systemError());
    return false;
  }
  archive* a = archive_write_new();
  bool ok = archive_write_set_format_zip(a) == ARCHIVE_OK && archive_write_zip_set_compression_deflate(a) == ARCHIVE_OK &&
            archive_write_open_fd(a, fd) == ARCHIVE_OK;
  // Once ok is false the loop adds nothing more, but the archive is still closed and freed below.
  if (!ok) *error = archiveError(a);
  quint64 done = 0;
  for (Source& s : sources) {
    if (!ok) break;
    ok = writeEntry(a, s, &done, total, progress, error);
    if (ok) written->append(s.record);
  }
  // Closing writes the ZIP's central directory. Its failure counts only when nothing failed
  // before, so the first error is the one reported.
  if (archive_write_close(a) != ARCHIVE_OK && ok) {
    *error = QStringLiteral("%1: %2").arg(temp, archiveError(a));
    ok = false;
  }
  archive_write_free(a);
  // The descriptor outlives the archive so the data can be synced to disk before the rename makes
  // it visible under the final name.
  if (ok && ::fsync(fd) != 0) {
    *error = QStringLiteral("%1: %2").arg(temp, systemError());
    ok = false;
  }
  ::close(fd);
  if (ok) crashPointForTests(QStringLiteral("backup-part-written"));
  // RENAME_NOREPLACE: an existing file at zipPath is left alone, and the backup fails rather than
  // replacing it.
  if (ok && ::renameat2(AT_FDCWD, tempName.constData(), AT_FDCWD, QFile::encodeName(zipPath).constData(),
                        RENAME_NOREPLACE) != 0) {
    *error = QStringLiteral("%1: %2").arg(zipPath, systemError());
    ok = false;
  }
  // On any failure the part file is removed and the written list emptied, so a caller holds no
  // records for an archive that does not exist.
  if (!ok) {
    ::unlink(tempName.constData());
    written->clear();
  }
  if (ok && progress) progress(100);
  return ok;
}

bool verifyZipBackup(const QString& zipPath, const QList<ZipRecord>& expected, QString* error) {
  // Expected records are keyed by name, and each entry found is removed. A name stored twice
  // therefore shows up as unexpected, and names never read remain for the missing check.
  QHash<QString, ZipRecord> wanted;
  for (const ZipRecord& r : expected) wanted.insert(r.name, r);
  archive* a = archive_read_new();
  archive_read_support_format_zip(a);
  if (archive_read_open_filename(a, QFile::encodeName(zipPath).constData(), 256 * 1024) != ARCHIVE_OK) {
    *error = QStringLiteral("%1: %2").arg(zipPath, archiveError(a));
    archive_read_free(a);
    return false;
  }
  bool ok = true;
  static thread_local char buffer[256 * 1024];
  archive_entry* entry = nullptr;
  int rc;
  while (ok && (rc = archive_read_next_header(a, &entry)) == ARCHIVE_OK) {
    const char* utf8 = archive_entry_pathname_utf8(entry);
    QString name = utf8 ? QString::fromUtf8(utf8) : QString();
    const auto type = archive_entry_filetype(entry);
    // A folder stored without a trailing slash gets the name collect gave it.
    if (type == AE_IFDIR && !name.endsWith(u'/')) name += u'/';
    const auto found = wanted.constFind(name);
    if (found == wanted.constEnd()) {
      *error = QStringLiteral("%1: unexpected entry %2").arg(zipPath, name);
      ok = false;
      break;
    }
    const ZipRecord want = *found;
    wanted.erase(found);
    // Types other than folder and link count as files.
    const ZipRecord::Kind kind = type == AE_IFDIR ? ZipRecord::Folder : type == AE_IFLNK ? ZipRecord::Link : ZipRecord::File;
    if (kind != want.kind) {
      *error = QStringLiteral("%1: %2 is not stored as it was").arg(zipPath, name);
      ok = false;
      break;
    }
    if (kind == ZipRecord::Link) {
      const char* target = archive_entry_symlink_utf8(entry);
      if (!target || QString::fromUtf8(target) != want.linkTarget) {
        *error = QStringLiteral("%1: the link %2 is not stored as it was").arg(zipPath, name);
        ok = false;
      }
      continue;
    }
    if (kind == ZipRecord::Folder) continue;
    quint32 crc = 0;
    quint64 size = 0;
    la_ssize_t n;
    // Reading the data decompresses it, so this checks the stored bytes, not only the size in the
    // header.
    while ((n = archive_read_data(a, buffer, sizeof buffer)) > 0) {
      crc = crc32Update(crc, buffer, std::size_t(n));
      size += quint64(n);
    }
    if (n < 0) {
      *error = QStringLiteral("%1: %2: %3").arg(zipPath, name, archiveError(a));
      ok = false;
    } else if (size != want.size || crc != want.crc) {
      *error = QStringLiteral("%1: %2 differs from the file saved").arg(zipPath, name);
      ok = false;
    }
  }
  // A loop that ends on anything but end of archive means a header could not be read. rc is
  // checked only when no entry failed, since a break leaves it at ARCHIVE_OK.
  if (ok && rc != ARCHIVE_EOF) {
    *error = QStringLiteral("%1: %2").arg(zipPath, archiveError(a));
    ok = false;
  }
  // Names the first name left in hash order, which is arbitrary when several are missing.
  if (ok && !wanted.isEmpty()) {
    *error = QStringLiteral("%1: %2 is missing").arg(zipPath, wanted.constBegin().key());
    ok = false;
  }
  archive_read_free(a);
  return ok;
}

}  // namespace qvo::setup
