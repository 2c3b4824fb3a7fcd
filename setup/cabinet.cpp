/*
 * Reads and unpacks cabinet archives with libarchive. The item table is read once through
 * CabinetReader and checked so that every name stays inside the target; extraction then reopens
 * the cabinet, requires each entry to match the table in order and be a plain file, and writes it
 * relative to the target folder entered by InFolder, with set permissions and without overwriting.
 * cabinetHeaderSize reads a field of the fixed header directly from the file.
 */
#include "setup/cabinet.h"

#include "platform/pathsafety.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace qvo::setup {

namespace {

// libarchive may have no message for a failure; a fixed text stands in.
QString archiveError(archive* a) {
  const char* text = archive_error_string(a);
  return text ? QString::fromUtf8(text) : QStringLiteral("unknown archive error");
}

archive* openCabinet(const QString& path, QString* error) {
  archive* a = archive_read_new();
  if (a == nullptr) {
    *error = QStringLiteral("out of memory");
    return nullptr;
  }
  archive_read_support_format_cab(a);
  // Read in blocks of 64 KiB.
  if (archive_read_open_filename(a, QFile::encodeName(path).constData(), 64 * 1024) != ARCHIVE_OK) {
    *error = archiveError(a);
    archive_read_free(a);
    return nullptr;
  }
  return a;
}

QString entryName(archive_entry* entry) {
  // The UTF-8 name is preferred; otherwise the locale-encoded one, or an empty name when there is
  // neither.
  if (const char* utf8 = archive_entry_pathname_utf8(entry)) return QString::fromUtf8(utf8);
  const char* local = archive_entry_pathname(entry);
  return local ? QFile::decodeName(local) : QString();
}

// The extraction writes items by their names relative to the target, so the
// target is made the current folder of this thread alone for the time of it.
// Where the system refuses a thread its own current folder, the process's is
// used and given back: the setup program names every other path in full.
class InFolder {
 public:
  explicit InFolder(const QString& folder) {
    // unshare(CLONE_FS) gives this thread a current folder of its own; when refused, a
    // process-wide lock held for the object's lifetime keeps other extractions from moving the
    // shared one meanwhile.
    if (::unshare(CLONE_FS) != 0) processWide_ = std::make_unique<QMutexLocker<QMutex>>(&processMutex());
    // The current folder is opened before moving so the destructor can come back to it with
    // fchdir.
    previous_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // O_NOFOLLOW refuses a target whose last component is a symbolic link.
    const int target = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Entered only when both folders opened and fchdir worked; the target descriptor is closed
    // either way.
    entered_ = previous_ >= 0 && target >= 0 && ::fchdir(target) == 0;
    if (target >= 0) ::close(target);
  }
  // The body runs before members are destroyed, so the previous folder is back before the
  // process-wide lock is released.
  ~InFolder() {
    if (previous_ >= 0) {
      if (::fchdir(previous_) != 0) {
        // Nothing better can be done: the previous folder is gone.
      }
      ::close(previous_);
    }
  }
  bool entered() const { return entered_; }

 private:
  static QMutex& processMutex() {
    static QMutex m;
    return m;
  }
  std::unique_ptr<QMutexLocker<QMutex>> processWide_;
  int previous_ = -1;
  bool entered_ = false;
};

}  // namespace

std::optional<quint32> cabinetHeaderSize(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray head = f.read(12);
  // Twelve bytes beginning with "MSCF" are needed; anything shorter or else gives no value.
  if (head.size() != 12 || !head.startsWith("MSCF")) return std::nullopt;
  // The four bytes at offset 8, least significant first: 2C 01 00 00 gives 300.
  const auto* b = reinterpret_cast<const unsigned char*>(head.constData()) + 8;
  return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
}

CabinetReader::CabinetReader(const QString& path) : path_(path) {}

CabinetReader::~CabinetReader() {
  if (archive_ != nullptr) archive_read_free(archive_);
}

bool CabinetReader::open() {
  // The file size is kept for percentRead.
  size_ = QFileInfo(path_).size();
  archive_ = openCabinet(path_, &error_);
  return archive_ != nullptr;
}

bool CabinetReader::next(QString* name) {
  if (archive_ == nullptr) return false;
  archive_entry* entry = nullptr;
  // The end leaves error_ empty, so callers can tell the end of the items from a failure.
  const int rc = archive_read_next_header(archive_, &entry);
  if (rc == ARCHIVE_EOF) return false;
  if (rc != ARCHIVE_OK) {
    error_ = archiveError(archive_);
    return false;
  }
  *name = entryName(entry);
  return true;
}

int CabinetReader::percentRead() const {
  if (archive_ == nullptr || size_ <= 0) return 0;
  // The bytes read from the file so far, against its size, capped at 100: 30000 of 120000 gives
  // 25.
  const qint64 read = archive_filter_bytes(archive_, -1);
  return int(std::min<qint64>(100, read * 100 / size_));
}

std::optional<QStringList> cabinetItems(const QString& path, QString* error) {
  CabinetReader reader(path);
  if (!reader.open()) {
    *error = reader.error();
    return std::nullopt;
  }
  QStringList items;
  QString name;
  while (reader.next(&name)) items << name;
  // The loop ends both at the end and on a failure; only a failure leaves an error.
  if (!reader.error().isEmpty()) {
    *error = reader.error();
    return std::nullopt;
  }
  return items;
}

bool isSafeItemName(const QString& name) {
  // Empty, absolute and backslashed names are refused before each slash-separated part is checked.
  if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\')) return false;
  for (const QString& part : name.split(u'/'))
    if (!isValidEntryName(part)) return false;
  return true;
}

ExtractResult extractCabinet(const QString& cabinet, const ExtractOptions& options, QString* error) {
  error->clear();
  // The whole table is read and checked before anything is written, so one bad name anywhere stops
  // the extraction before the first file.
  const std::optional<QStringList> items = cabinetItems(cabinet, error);
  if (!items) return ExtractResult::Failed;
  for (const QString& item : *items) {
    if (!isSafeItemName(item)) {
      *error = QStringLiteral("the item %1 would leave the install directory").arg(item);
      return ExtractResult::Failed;
    }
  }
  // A second reading from the start, this time to extract.
  archive* in = openCabinet(cabinet, error);
  if (in == nullptr) return ExtractResult::Failed;
  archive* out = archive_write_disk_new();
  // libarchive refuses "..", paths through symbolic links and absolute paths, never overwrites an
  // existing file, and applies the entry's permissions and times.
  archive_write_disk_set_options(out, ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                          ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS | ARCHIVE_EXTRACT_NO_OVERWRITE |
                                          ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME);
  ExtractResult result = ExtractResult::Done;
  {
    InFolder inTarget(options.target);
    // The loop below does not run once result is Failed, but the cleanup after the block still
    // does.
    if (!inTarget.entered()) {
      *error = QStringLiteral("cannot enter %1: %2").arg(options.target, QString::fromLocal8Bit(std::strerror(errno)));
      result = ExtractResult::Failed;
    }
    const qsizetype total = items->size();
    for (qsizetype done = 0; result == ExtractResult::Done;) {
      archive_entry* entry = nullptr;
      const int rc = archive_read_next_header(in, &entry);
      if (rc == ARCHIVE_EOF) break;
      if (rc != ARCHIVE_OK) {
        *error = archiveError(in);
        result = ExtractResult::Failed;
        break;
      }
      const QString name = entryName(entry);
      // The table was read once already: the cabinet must say the same again.
      if (done >= total || name != items->at(done) || archive_entry_filetype(entry) != AE_IFREG) {
        *error = QStringLiteral("the item %1 is not a plain file of the cabinet").arg(name);
        result = ExtractResult::Failed;
        break;
      }
      // The permissions come from options.executables, not from the archive.
      archive_entry_set_perm(entry, options.executables.contains(name) ? 0755 : 0644);
      if (archive_write_header(out, entry) != ARCHIVE_OK) {
        *error = QStringLiteral("%1: %2").arg(name, archiveError(out));
        result = ExtractResult::Failed;
        break;
      }
      const void* block = nullptr;
      size_t size = 0;
      la_int64_t offset = 0;
      int data;
      while ((data = archive_read_data_block(in, &block, &size, &offset)) == ARCHIVE_OK) {
        if (archive_write_data_block(out, block, size, offset) != ARCHIVE_OK) {
          // Marked fatal so the check below fails, keeping the write error already set.
          data = ARCHIVE_FATAL;
          *error = QStringLiteral("%1: %2").arg(name, archiveError(out));
          break;
        }
      }
      // ARCHIVE_EOF is the normal end of an entry's data; anything else is a read failure or the
      // write failure marked above.
      if (data != ARCHIVE_EOF) {
        if (error->isEmpty()) *error = QStringLiteral("%1: %2").arg(name, archiveError(in));
        result = ExtractResult::Failed;
        break;
      }
      if (archive_write_finish_entry(out) != ARCHIVE_OK) {
        *error = QStringLiteral("%1: %2").arg(name, archiveError(out));
        result = ExtractResult::Failed;
        break;
      }
      ++done;
      // Progress by items written: 3 of 12 gives 25; total is above zero here since an entry
      // matched the table. A false return stops after that item, leaving the files already
      // written.
      if (options.progress && !options.progress(int(done * 100 / total))) result = ExtractResult::Stopped;
    }
  }
  // Both archives are freed on every path, after the InFolder block has already taken the thread
  // back to its previous folder.
  archive_write_close(out);
  archive_write_free(out);
  archive_read_free(in);
  return result;
}

}  // namespace qvo::setup
