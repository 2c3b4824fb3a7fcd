/*
 * Test helpers that make writes and copies fail for real: a private tmpfs mount (root only) and
 * switches into a preloaded shim that is looked up by symbol at run time. Each shim switch returns
 * false (or -1 for the count) when its symbol is absent, so a test can skip instead of crashing.
 * An empty folder passes a null path to the shim.
 */
#include "filesystems.h"

#include <QFile>
#include <dlfcn.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace qvo::test {

bool mountSmallTmpfs(const QString& folder, qint64 bytes) {
  if (geteuid() != 0) return false;
  // The namespace is made once per process and the result is kept, so a failed unshare makes every
  // later mount request false as well.
  static const bool ownNamespace = [] {
    // Nothing mounted here may reach the machine's own mount table.
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  }();
  if (!ownNamespace) return false;
  // For bytes 1048576 the options read "size=1048576,mode=0777"; the mode lets processes that are
  // not root write inside the mount.
  const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0777";
  return ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0;
}

// MNT_DETACH detaches the mount lazily, so this succeeds even while files in the folder are still
// open.
bool unmountFolder(const QString& folder) { return ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH) == 0; }

bool fullDiskUnder(const QString& folder, qint64 allowed) {
  using Set = void (*)(const char*, long long);
  // RTLD_DEFAULT searches every object already loaded, so the shim is found only when LD_PRELOAD
  // put it into the process.
  auto set = reinterpret_cast<Set>(::dlsym(RTLD_DEFAULT, "qvo_enospc_set"));
  if (set == nullptr) return false;
  set(folder.isEmpty() ? nullptr : QFile::encodeName(folder).constData(), allowed);
  return true;
}

bool shortCopiesUnder(const QString& folder, qint64 allowed) {
  using Set = void (*)(const char*, long long);
  auto set = reinterpret_cast<Set>(::dlsym(RTLD_DEFAULT, "qvo_shortread_set"));
  if (set == nullptr) return false;
  set(folder.isEmpty() ? nullptr : QFile::encodeName(folder).constData(), allowed);
  return true;
}

bool kernelCopiesGiveNothingUnder(const QString& folder) {
  using Set = void (*)(const char*);
  auto set = reinterpret_cast<Set>(::dlsym(RTLD_DEFAULT, "qvo_emptycopy_set"));
  if (set == nullptr) return false;
  set(folder.isEmpty() ? nullptr : QFile::encodeName(folder).constData());
  return true;
}

qint64 kernelCopiesThatGaveNothing() {
  using Count = long long (*)();
  auto count = reinterpret_cast<Count>(::dlsym(RTLD_DEFAULT, "qvo_emptycopy_count"));
  return count == nullptr ? -1 : qint64(count());
}

}  // namespace qvo::test
