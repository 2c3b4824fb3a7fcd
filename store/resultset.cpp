#include "store/resultset.h"

#include "store/dberror.h"

#include <cstring>
#include <sqlite3.h>

namespace qvo {

namespace {

template <typename T>
void append(std::vector<char>& arena, const T& value) {
  const std::size_t at = arena.size();
  arena.resize(at + sizeof(T));
  std::memcpy(arena.data() + at, &value, sizeof(T));
}

}  // namespace

void ResultSet::clear() {
  names_.clear();
  arena_ = {};
  rowStart_ = {};
  fieldStart_ = {};
}

void ResultSet::fetchAll(sqlite3_stmt* stmt) {
  clear();
  const int cols = sqlite3_column_count(stmt);
  names_.reserve(std::size_t(cols));
  for (int c = 0; c < cols; ++c) names_.push_back(QString::fromUtf8(sqlite3_column_name(stmt, c)));
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const std::uint64_t start = arena_.size();
    rowStart_.push_back(start);
    for (int c = 0; c < cols; ++c) {
      fieldStart_.push_back(std::uint32_t(arena_.size() - start));
      const int type = sqlite3_column_type(stmt, c);
      switch (type) {
        case SQLITE_INTEGER:
          arena_.push_back(char(Integer));
          append(arena_, std::int64_t(sqlite3_column_int64(stmt, c)));
          break;
        case SQLITE_FLOAT:
          arena_.push_back(char(Real));
          append(arena_, sqlite3_column_double(stmt, c));
          break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
          const void* data = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(stmt, c))
                                                 : sqlite3_column_blob(stmt, c);
          const int n = sqlite3_column_bytes(stmt, c);
          arena_.push_back(char(type == SQLITE_TEXT ? Text : Blob));
          const std::size_t at = arena_.size();
          arena_.resize(at + std::size_t(n));
          if (n > 0) std::memcpy(arena_.data() + at, data, std::size_t(n));
          break;
        }
        default:
          arena_.push_back(char(Null));
      }
    }
  }
  if (rc != SQLITE_DONE) {
    QString message = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt)));
    clear();
    throw DbError(message);
  }
  arena_.shrink_to_fit();
  rowStart_.shrink_to_fit();
  fieldStart_.shrink_to_fit();
}

int ResultSet::columnIndex(QStringView name) const {
  for (std::size_t c = 0; c < names_.size(); ++c)
    if (QStringView(names_[c]).compare(name, Qt::CaseInsensitive) == 0) return int(c);
  return -1;
}

const char* ResultSet::field(int row, int col, std::size_t* size) const {
  const std::size_t cols = names_.size();
  const std::size_t k = std::size_t(row) * cols + std::size_t(col);
  const std::uint64_t start = rowStart_[std::size_t(row)] + fieldStart_[k];
  std::uint64_t end;
  if (std::size_t(col) + 1 < cols)
    end = rowStart_[std::size_t(row)] + fieldStart_[k + 1];
  else if (std::size_t(row) + 1 < rowStart_.size())
    end = rowStart_[std::size_t(row) + 1];
  else
    end = arena_.size();
  *size = std::size_t(end - start - 1);
  return arena_.data() + start;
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
      return QString::number(real(row, col));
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

std::size_t ResultSet::memoryUsed() const {
  return arena_.capacity() + rowStart_.capacity() * sizeof(std::uint64_t) +
         fieldStart_.capacity() * sizeof(std::uint32_t);
}

}  // namespace qvo
