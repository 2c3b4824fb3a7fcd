/*
 * Computes SHA-256 digests of files and of bytes in memory with OpenSSL's EVP interface. hashWith
 * does the work for one file: optional confinement to a folder, refusing anything that is not a
 * regular file, optional page-cache dropping, then 1 MiB reads fed to the digest while polling
 * cancel and adding to the shared byte counter. hashFiles runs hashWith on several threads that
 * share one atomic index, each thread with its own buffer. Sha256Feed keeps one context across the
 * begin, bytes and hexDigest calls for a file.
 */
#include "verification/filehasher.h"

#include <QFile>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace qvo {

namespace {

// Big enough for the disk to stream, small enough to keep a few per thread.
constexpr size_t ReadSize = size_t(1) << 20;

QString systemError(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

struct DigestContext {
  // EVP_MD_CTX_new can return null; hashWith and Sha256Feed::begin both check for that before
  // initialising, and the destructor frees the context on every return path.
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  ~DigestContext() { EVP_MD_CTX_free(ctx); }
};

QByteArray hexOf(const unsigned char* digest, unsigned length) {
  // A SHA-256 digest is 32 bytes, so toHex gives the 64 lowercase digits that a manifest holds.
  return QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex();
}

bool cancelled(const HashOptions& options) {
  return options.cancel != nullptr && options.cancel->load(std::memory_order_relaxed);
}

// The real path of the file when it lies inside the folder; empty otherwise.
QByteArray confinedPath(const QByteArray& path, const QByteArray& folder, QString* error) {
  char* real = ::realpath(path.constData(), nullptr);
  if (real == nullptr) {
    *error = systemError(errno);
    return {};
  }
  QByteArray resolved(real);
  std::free(real);
  // The trailing '/' keeps siblings out: with folder /a/vol, /a/vol2/x fails while /a/vol/x
  // passes, and the folder itself never matches.
  if (!resolved.startsWith(folder + '/')) {
    *error = QStringLiteral("leads out of the volume");
    return {};
  }
  return resolved;
}

HashOutcome hashWith(const QByteArray& path, const HashOptions& options, char* buffer) {
  HashOutcome out;
  QByteArray open = path;
  int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY;
  if (!options.confinedTo.isEmpty()) {
    open = confinedPath(path, options.confinedTo, &out.error);
    if (open.isEmpty()) return out;
    // Resolved above: no link may take its place now.
    flags |= O_NOFOLLOW;
  }
  int fd;
  do {
    // O_NONBLOCK keeps the open from hanging on a FIFO before fstat can refuse it; the flag is
    // cleared once the file is known to be regular.
    fd = ::open(open.constData(), flags | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    out.error = systemError(errno);
    return out;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    out.error = QStringLiteral("not a regular file");
    ::close(fd);
    return out;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (options.fromDisk) {
    // What a fresh copy holds may still sit in memory: once it is on the
    // disk, the cached pages are dropped and the reading goes to the disk.
    if (!options.flushed) ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  }
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  DigestContext digest;
  if (digest.ctx == nullptr || EVP_DigestInit_ex(digest.ctx, EVP_sha256(), nullptr) != 1) {
    out.error = QStringLiteral("the checksum library failed");
    ::close(fd);
    return out;
  }
  for (;;) {
    // A cancelled file returns with done false and an empty error, the same outcome as a file
    // never reached.
    if (cancelled(options)) {
      ::close(fd);
      return out;
    }
    const ssize_t n = ::read(fd, buffer, ReadSize);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out.error = systemError(errno);
      ::close(fd);
      return out;
    }
    if (n == 0) break;
    EVP_DigestUpdate(digest.ctx, buffer, size_t(n));
    out.bytes += n;
    if (options.bytesDone != nullptr) options.bytesDone->fetch_add(n, std::memory_order_relaxed);
  }
  ::close(fd);
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  if (EVP_DigestFinal_ex(digest.ctx, md, &length) != 1) {
    out.error = QStringLiteral("the checksum library failed");
    return out;
  }
  out.digest = hexOf(md, length);
  out.done = true;
  return out;
}

int threadCount(const HashOptions& options, size_t files) {
  // For example, threads 0 on an 8-core machine gives min(4, files): 2 files give 2 threads, and
  // an empty list still gives 1.
  int n = options.threads > 0 ? options.threads : std::clamp(QThread::idealThreadCount(), 1, 4);
  return int(std::max<size_t>(1, std::min<size_t>(size_t(n), files)));
}

}  // namespace

bool flushFileSystem(const QByteArray& folder) {
  int fd;
  do {
    fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  // syncfs flushes the whole file system the folder lies on, so one call can replace a per-file
  // fdatasync when HashOptions.flushed is set.
  const bool flushed = ::syncfs(fd) == 0;
  ::close(fd);
  return flushed;
}

HashOutcome hashFile(const QByteArray& path, const HashOptions& options) {
  std::unique_ptr<char[]> buffer(new char[ReadSize]);
  return hashWith(path, options, buffer.get());
}

std::vector<HashOutcome> hashFiles(const std::vector<QByteArray>& paths, const HashOptions& options) {
  std::vector<HashOutcome> outcomes(paths.size());
  std::atomic<size_t> next{0};
  // Each thread takes the next file of the list: small files keep every core
  // busy, a large one is read by one thread from start to end.
  auto work = [&] {
    std::unique_ptr<char[]> buffer(new char[ReadSize]);
    for (;;) {
      // fetch_add hands out each index once across all threads, so no two threads write the same
      // outcomes slot.
      const size_t i = next.fetch_add(1);
      if (i >= paths.size() || cancelled(options)) return;
      outcomes[i] = hashWith(paths[i], options, buffer.get());
    }
  };
  const int n = threadCount(options, paths.size());
  std::vector<std::thread> threads;
  for (int t = 1; t < n; ++t) threads.emplace_back(work);
  // The calling thread works too, so n threads means n-1 are spawned; with one file nothing is
  // spawned.
  work();
  for (std::thread& t : threads) t.join();
  return outcomes;
}

struct Sha256Feed::Context : DigestContext {};

Sha256Feed::Sha256Feed() : context_(std::make_unique<Context>()) {}
Sha256Feed::~Sha256Feed() = default;

void Sha256Feed::begin() {
  begun_ = true;
  // Each begin restarts the digest and clears an earlier failure, so one Sha256Feed serves file
  // after file.
  failed_ = context_->ctx == nullptr || EVP_DigestInit_ex(context_->ctx, EVP_sha256(), nullptr) != 1;
}

void Sha256Feed::bytes(const char* data, size_t size) {
  if (!failed_ && EVP_DigestUpdate(context_->ctx, data, size) != 1) failed_ = true;
}

QByteArray Sha256Feed::hexDigest() {
  // A digest is taken only when begin ran since the last one and no step failed; either way begun_
  // is cleared, which ends the file.
  const bool took = begun_ && !failed_;
  begun_ = false;
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  if (!took || EVP_DigestFinal_ex(context_->ctx, md, &length) != 1) return {};
  return hexOf(md, length);
}

QByteArray sha256Hex(const QByteArray& bytes) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  EVP_Digest(bytes.constData(), size_t(bytes.size()), md, &length, EVP_sha256(), nullptr);
  return hexOf(md, length);
}

}  // namespace qvo
