#include "store/resultset.h"

#include "platform/bigblocks.h"
#include "store/collation.h"
#include "store/dberror.h"
#include "store/dblock.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <sqlite3.h>

namespace qvo {

namespace {

constexpr std::size_t kFirstChunk = std::size_t(8) << 10;
constexpr std::size_t kLargestChunk = std::size_t(2) << 20;  // one huge page

std::uint32_t readOffset(const char* at) {
  std::uint32_t v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

}  // namespace

ResultSet::Chunk ResultSet::newChunk(std::size_t capacity) {
  const BigBlock block = allocateBigBlock(capacity);
  return Chunk{block.data, block.capacity, 0};
}

void ResultSet::freeChunk(const Chunk& chunk) { freeBigBlock(BigBlock{chunk.data, chunk.capacity}); }

char* ResultSet::allocateRow(std::size_t bytes) {
  if (chunks_.empty() || chunks_.back().capacity - chunks_.back().used < bytes) {
    const std::size_t next = chunks_.empty() ? kFirstChunk : std::min(chunks_.back().capacity * 2, kLargestChunk);
    chunks_.push_back(newChunk(std::max(next, bytes)));
  }
  Chunk& c = chunks_.back();
  char* at = c.data + c.used;
  c.used += bytes;
  return at;
}

void ResultSet::clear() {
  names_.clear();
  nextColumn_.store(0, std::memory_order_relaxed);
  for (const Chunk& c : chunks_) freeChunk(c);
  chunks_ = {};
  rows_ = {};
}

void ResultSet::fetchAll(sqlite3_stmt* stmt) {
  clear();
  const int cols = sqlite3_column_count(stmt);
  names_.reserve(std::size_t(cols));
  for (int c = 0; c < cols; ++c) names_.push_back(QString::fromUtf8(sqlite3_column_name(stmt, c)));
  // A row's values are looked at first to learn its size, then copied into
  // place. The connection's lock is held over the whole row, so the values
  // can be read through the lock-free value calls (and no other thread can
  // step in between); the pointers they hand out stay valid until the next step.
  struct Value {
    Tag tag;
    const void* data;
    std::size_t size;
    std::int64_t integer;
    double real;
  };
  std::vector<Value> values(static_cast<std::size_t>(cols));
  const std::size_t offsetsSize = std::size_t(cols) * sizeof(std::uint32_t);
  sqlite3* db = sqlite3_db_handle(stmt);
  int rc;
  std::optional<DbError> error;
  for (;;) {
    const DbLock held(db);
    if ((rc = sqlite3_step(stmt)) != SQLITE_ROW) {
      // Read while the lock is held: no other thread's error replaces it.
      if (rc != SQLITE_DONE) error = lastDbError(db, QString(), sqlite3_stmt_readonly(stmt) == 0);
      break;
    }
    std::size_t bytes = offsetsSize;
    for (int c = 0; c < cols; ++c) {
      Value& v = values[std::size_t(c)];
      sqlite3_value* field = sqlite3_column_value(stmt, c);
      switch (sqlite3_value_type(field)) {
        case SQLITE_INTEGER:
          v.tag = Integer;
          v.integer = sqlite3_value_int64(field);
          v.data = &v.integer;
          v.size = sizeof v.integer;
          break;
        case SQLITE_FLOAT:
          v.tag = Real;
          v.real = sqlite3_value_double(field);
          v.data = &v.real;
          v.size = sizeof v.real;
          break;
        case SQLITE_TEXT:
          v.tag = Text;
          v.data = sqlite3_value_text(field);
          v.size = std::size_t(sqlite3_value_bytes(field));
          break;
        case SQLITE_BLOB:
          v.tag = Blob;
          v.data = sqlite3_value_blob(field);
          v.size = std::size_t(sqlite3_value_bytes(field));
          break;
        default:
          v.tag = Null;
          v.data = nullptr;
          v.size = 0;
      }
      bytes += 1 + v.size;
    }
    char* row = allocateRow(bytes);
    char* out = row + offsetsSize;
    std::uint32_t end = 0;
    for (int c = 0; c < cols; ++c) {
      const Value& v = values[std::size_t(c)];
      out[end] = char(v.tag);
      if (v.size > 0) std::memcpy(out + end + 1, v.data, v.size);
      end += std::uint32_t(1 + v.size);
      std::memcpy(row + std::size_t(c) * sizeof end, &end, sizeof end);
    }
    rows_.push_back(row);
  }
  if (rc != SQLITE_DONE) {
    clear();
    throw *error;
  }
  rows_.shrink_to_fit();
}

int ResultSet::columnIndex(QStringView name) const {
  // Callers mostly spell a name as the statement does, and a loop over the
  // rows reads the same fields in the same order: the column after the last
  // one found is tried first, then every name as spelt, then without case.
  const std::size_t n = names_.size();
  const std::size_t next = nextColumn_.load(std::memory_order_relaxed);
  if (next < n && names_[next] == name) return int(found(next));
  for (std::size_t c = 0; c < n; ++c)
    if (names_[c] == name) return int(found(c));
  for (std::size_t c = 0; c < n; ++c)
    if (QStringView(names_[c]).compare(name, Qt::CaseInsensitive) == 0) return int(found(c));
  return -1;
}

// A row is its field end offsets (one 32-bit number per column, counted from
// the start of its values), then each value: a tag byte and the value's bytes.
const char* ResultSet::field(int row, int col, std::size_t* size) const {
  const char* r = rows_[std::size_t(row)];
  const std::size_t cols = names_.size();
  const std::uint32_t start = col == 0 ? 0 : readOffset(r + std::size_t(col - 1) * sizeof(std::uint32_t));
  const std::uint32_t end = readOffset(r + std::size_t(col) * sizeof(std::uint32_t));
  *size = std::size_t(end - start - 1);
  return r + cols * sizeof(std::uint32_t) + start;
}

ResultSet::Tag ResultSet::tag(int row, int col) const {
  std::size_t size;
  return Tag(*field(row, col, &size));
}

qint64 ResultSet::integer(int row, int col) const {
  std::size_t size;
  const char* f = field(row, col, &size);
  switch (Tag(*f)) {
    case Integer: {
      std::int64_t v;
      std::memcpy(&v, f + 1, sizeof v);
      return v;
    }
    case Real: {
      double v;
      std::memcpy(&v, f + 1, sizeof v);
      // Beyond the 64-bit range (a stored fingerprint can be any real) the
      // nearest end of it, as SQLite itself reads a real as an integer.
      if (std::isnan(v)) return 0;
      if (v >= 9223372036854775808.0) return std::numeric_limits<qint64>::max();
      if (v < -9223372036854775808.0) return std::numeric_limits<qint64>::min();
      return qint64(v);
    }
    case Text:
      return QString::fromUtf8(f + 1, qsizetype(size)).trimmed().toLongLong();
    default:
      return 0;
  }
}

double ResultSet::real(int row, int col) const {
  std::size_t size;
  const char* f = field(row, col, &size);
  switch (Tag(*f)) {
    case Integer:
      return double(integer(row, col));
    case Real: {
      double v;
      std::memcpy(&v, f + 1, sizeof v);
      return v;
    }
    case Text:
      return QString::fromUtf8(f + 1, qsizetype(size)).trimmed().toDouble();
    default:
      return 0.0;
  }
}

QString ResultSet::text(int row, int col) const {
  std::size_t size;
  const char* f = field(row, col, &size);
  switch (Tag(*f)) {
    case Integer:
      return QString::number(integer(row, col));
    case Real:
      // As many digits as it takes to read the same number back, never rounded to six.
      return QString::number(real(row, col), 'g', QLocale::FloatingPointShortest);
    case Text:
    case Blob:
      return QString::fromUtf8(f + 1, qsizetype(size));
    default:
      return QString();
  }
}

QVariant ResultSet::value(int row, int col) const {
  switch (tag(row, col)) {
    case Integer:
      return QVariant(integer(row, col));
    case Real:
      return QVariant(real(row, col));
    case Text:
      return QVariant(text(row, col));
    case Blob: {
      std::size_t size;
      const char* f = field(row, col, &size);
      return QVariant(QByteArray(f + 1, qsizetype(size)));
    }
    default:
      return QVariant();
  }
}

namespace {

// One field of one row, as it sorts.
struct SortValue {
  int rank;  // NULL, number, text, blob
  double number;
  QString text;
};

int compareValues(const SortValue& a, const SortValue& b) {
  if (a.rank != b.rank) return a.rank < b.rank ? -1 : 1;
  if (a.rank == 1) return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
  if (a.rank == 2) return compareCatalogueText(a.text, b.text);
  if (a.rank == 3) return a.text.compare(b.text);
  return 0;
}

}  // namespace

void ResultSet::sortRows(const std::vector<SortKey>& keys) {
  const std::size_t n = rows_.size();
  if (keys.empty() || n < 2) return;
  // Each field is read once; the comparisons then work on the values.
  std::vector<std::vector<SortValue>> values(keys.size());
  for (std::size_t k = 0; k < keys.size(); ++k) {
    std::vector<SortValue>& column = values[k];
    column.resize(n);
    for (std::size_t r = 0; r < n; ++r) {
      SortValue& v = column[r];
      switch (tag(int(r), keys[k].column)) {
        case Null: v.rank = 0; break;
        case Integer: v.rank = 1; v.number = double(integer(int(r), keys[k].column)); break;
        case Real: v.rank = 1; v.number = real(int(r), keys[k].column); break;
        case Text: {
          v.rank = 2;
          v.text = text(int(r), keys[k].column);
          bool number = false;
          const qlonglong n = keys[k].numberText ? v.text.toLongLong(&number, 10) : 0;
          if (number) {
            v.rank = 1;
            v.number = double(n);
          }
          break;
        }
        case Blob: v.rank = 3; v.text = text(int(r), keys[k].column); break;
      }
    }
  }
  std::vector<std::size_t> order(n);
  for (std::size_t r = 0; r < n; ++r) order[r] = r;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    for (std::size_t k = 0; k < keys.size(); ++k) {
      const int c = compareValues(values[k][a], values[k][b]);
      if (c != 0) return keys[k].descending ? c > 0 : c < 0;
    }
    return false;
  });
  std::vector<const char*> sorted(n);
  for (std::size_t r = 0; r < n; ++r) sorted[r] = rows_[order[r]];
  rows_ = std::move(sorted);
}

}  // namespace qvo
