// The rows of an opened statement, held compactly: each row is one run of
// bytes (its field offsets, then a tag byte and the bytes of each value) in
// chunks that never move.
#pragma once

#include <QString>
#include <QVariant>
#include <atomic>
#include <cstdint>
#include <vector>

struct sqlite3_stmt;

namespace qvo {

class ResultSet {
 public:
  enum Tag : std::uint8_t { Null = 0, Integer = 1, Real = 2, Text = 3, Blob = 4 };

  ResultSet() = default;
  ~ResultSet() { clear(); }
  ResultSet(const ResultSet&) = delete;
  ResultSet& operator=(const ResultSet&) = delete;

  // Steps the prepared statement to its end, keeping every row.
  void fetchAll(sqlite3_stmt* stmt);
  void clear();

  // Puts the kept rows in a new order, without reading the database again:
  // by each key in turn, NULL before numbers before texts, numbers by value,
  // texts in the catalogue's order; rows that compare equal keep their order.
  struct SortKey {
    int column;
    bool descending;
    // A text that is a whole number sorts as that number (among the numbers).
    bool numberText = false;
  };
  void sortRows(const std::vector<SortKey>& keys);

  int rowCount() const { return int(rows_.size()); }
  int columnCount() const { return int(names_.size()); }
  const QString& columnName(int col) const { return names_[std::size_t(col)]; }
  // Case-insensitive; -1 when there is no such column.
  int columnIndex(QStringView name) const;

  Tag tag(int row, int col) const;
  bool isNull(int row, int col) const { return tag(row, col) == Null; }
  qint64 integer(int row, int col) const;
  double real(int row, int col) const;
  QString text(int row, int col) const;
  QVariant value(int row, int col) const;

 private:
  struct Chunk {
    char* data;
    std::size_t capacity;
    std::size_t used;
  };
  static Chunk newChunk(std::size_t capacity);
  static void freeChunk(const Chunk& chunk);
  char* allocateRow(std::size_t bytes);
  const char* field(int row, int col, std::size_t* size) const;
  std::size_t found(std::size_t col) const {
    nextColumn_.store(col + 1, std::memory_order_relaxed);
    return col;
  }

  std::vector<QString> names_;
  // Chunks grow from a few KiB to huge-page size, so a short list stays small
  // and a long result is written into a few dozen large pages.
  std::vector<Chunk> chunks_;
  std::vector<const char*> rows_;  // where each row starts
  // Where columnIndex looks first. Only a hint, but threads may read the
  // same rows at once, so it is written and read as an atomic.
  mutable std::atomic<std::size_t> nextColumn_{0};
};

}  // namespace qvo
