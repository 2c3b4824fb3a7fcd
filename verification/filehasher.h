// SHA-256 of files, as fast as the disk gives them: OpenSSL's EVP digest (the
// processor's SHA instructions where present), large sequential reads
// announced to the kernel, and several files hashed at once on several cores.
#pragma once

#include "platform/filetree.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>
#include <vector>

namespace qvo {

struct HashOptions {
  // Flush the file and drop it from the page cache before reading it, so that
  // what is read comes from the disk and not from memory (a fresh copy).
  bool fromDisk = false;
  // With fromDisk: the file system was flushed whole just before
  // (flushFileSystem), so each file is only dropped from the page cache: a
  // flush per file of a volume of many small files costs minutes.
  bool flushed = false;
  // When set (a canonical folder, no trailing '/'), a file whose real path is
  // not inside it is not read: a link placed in the archive never leads the
  // reading elsewhere.
  QByteArray confinedTo;
  // Added to as bytes are read; any thread may read it.
  std::atomic<qint64>* bytesDone = nullptr;
  // Polled between reads: the hashing stops and the file counts as not read.
  const std::atomic<bool>* cancel = nullptr;
  // Hashing threads; 0 = chosen from the processor count.
  int threads = 0;
};

struct HashOutcome {
  bool done = false;   // the file was read to its end
  QByteArray digest;   // 64 lowercase hexadecimal digits when done
  QString error;       // why it was not read (empty when cancelled)
  qint64 bytes = 0;    // bytes read
};

// Flushes the whole file system a folder lies on to its disk (syncfs). False
// when it could not be flushed.
[[nodiscard]] bool flushFileSystem(const QByteArray& folder);

// Hashes one file.
HashOutcome hashFile(const QByteArray& path, const HashOptions& options);

// Hashes every file of the list, several at once; outcomes in the list's
// order. Files not reached because of a cancel are left not done, without error.
std::vector<HashOutcome> hashFiles(const std::vector<QByteArray>& paths, const HashOptions& options);

// The SHA-256 of bytes in memory, as 64 lowercase hexadecimal digits.
QByteArray sha256Hex(const QByteArray& bytes);

// The SHA-256 of a file taken while it is copied (copyEntry's feed): each
// file copied begins it anew.
class Sha256Feed : public ByteFeed {
 public:
  Sha256Feed();
  ~Sha256Feed() override;
  Sha256Feed(const Sha256Feed&) = delete;
  Sha256Feed& operator=(const Sha256Feed&) = delete;

  void begin() override;
  void bytes(const char* data, size_t size) override;
  // True once a file's bytes began since the last digest.
  bool begun() const { return begun_; }
  // The file's checksum as 64 lowercase hexadecimal digits; empty when the
  // checksum library failed. Ends the file.
  QByteArray hexDigest();

 private:
  struct Context;
  std::unique_ptr<Context> context_;
  bool begun_ = false;
  bool failed_ = false;
};

}  // namespace qvo
