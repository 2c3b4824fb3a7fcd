// The rows of an opened statement, held compactly: one byte arena for all
// values, a tag byte per field and an offset table per row.
#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>
#include <vector>

struct sqlite3_stmt;

namespace qvo {

class ResultSet {
 public:
  enum Tag : std::uint8_t { Null = 0, Integer = 1, Real = 2, Text = 3, Blob = 4 };

  // Steps the prepared statement to its end, keeping every row.
  void fetchAll(sqlite3_stmt* stmt);
  void clear();

  int rowCount() const { return int(rowStart_.size()); }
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

  // Bytes held by the rows (arena and offset tables).
  std::size_t memoryUsed() const;

 private:
  const char* field(int row, int col, std::size_t* size) const;

  std::vector<QString> names_;
  std::vector<char> arena_;
  std::vector<std::uint64_t> rowStart_;    // arena offset of each row
  std::vector<std::uint32_t> fieldStart_;  // per row and column, offset from the row start
};

}  // namespace qvo
