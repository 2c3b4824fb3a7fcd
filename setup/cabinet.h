// The setup cabinet: reading its table of items, the size its header
// records, and extracting it safely into a program folder.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

struct archive;

namespace qvo::setup {

// The size the cabinet's header records (cbCabinet); empty when the file
// cannot be read or does not begin like a cabinet.
std::optional<quint32> cabinetHeaderSize(const QString& path);

// Reads a cabinet's items one after the other (the start window's browser).
class CabinetReader {
 public:
  explicit CabinetReader(const QString& path);
  ~CabinetReader();
  CabinetReader(const CabinetReader&) = delete;
  CabinetReader& operator=(const CabinetReader&) = delete;

  [[nodiscard]] bool open();
  // The next item's stored name, with its path below the program folder
  // ("Programs/WikidPad/WikidPad"); false at the end or on a failure, which
  // error() then tells.
  bool next(QString* name);
  // The share of the file read so far, in percent.
  int percentRead() const;
  const QString& error() const { return error_; }

 private:
  QString path_;
  qint64 size_ = 0;
  archive* archive_ = nullptr;
  QString error_;
};

// The items of a cabinet in order; empty optional with the reason on a failure.
std::optional<QStringList> cabinetItems(const QString& path, QString* error);

// What an item's stored name may be: a relative path of valid names, none of
// them "." or "..".
[[nodiscard]] bool isSafeItemName(const QString& name);

struct ExtractOptions {
  // The folder the items go to: it exists and is empty.
  QString target;
  // Items that are programs or libraries: mode 0755; every other file 0644.
  QSet<QString> executables;
  // Told after each item with the share of items done, in percent; returning
  // false stops the extraction.
  std::function<bool(int percent)> progress;
};

enum class ExtractResult { Done, Stopped, Failed };

// Extracts every item, recreating its sub-folders below the target. An item
// whose name would leave the target (an absolute path, "..", a link on the
// way) or that would replace an existing entry fails the extraction.
ExtractResult extractCabinet(const QString& cabinet, const ExtractOptions& options, QString* error);

}  // namespace qvo::setup
