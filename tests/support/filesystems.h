// Real file systems for tests of what happens when the disk says no: a small
// tmpfs of the test's own (a full disk, another mounted file system) and the
// preloaded shim that makes writes under a folder fail as a full disk does.
#pragma once

#include <QString>
#include <QtGlobal>

namespace qvo::test {

// Mounts a tmpfs of the given size, writable by everyone, on an existing
// folder. The mount lives in a mount namespace of the test process's own, so
// it never reaches the machine's mount table and goes when the process ends.
// Only a root process that may mount can do it. False when it cannot.
bool mountSmallTmpfs(const QString& folder, qint64 bytes);
// Unmounts it again (a root process), so that its folder can be removed.
bool unmountFolder(const QString& folder);

// The preloaded full-disk shim (LD_PRELOAD of the test's CTest entry): writes
// to files under folder (canonical) fail with ENOSPC once a file holds
// allowed bytes; an empty folder turns it off. False when the shim is not
// loaded.
bool fullDiskUnder(const QString& folder, qint64 allowed);
// The same shim as a file system that copies short: reads and kernel copies
// from files under folder (canonical) say the file ends once allowed bytes
// were read. An empty folder turns it off. False when the shim is not loaded.
bool shortCopiesUnder(const QString& folder, qint64 allowed);
// The same shim as a file system whose kernel copies give nothing, as some
// FUSE file systems do: copy_file_range from a file under folder (canonical)
// copies 0 bytes, while reads give every byte. An empty folder turns it off.
// False when the shim is not loaded.
bool kernelCopiesGiveNothingUnder(const QString& folder);
// How many kernel copies gave nothing since the folder was set; -1 when the
// shim is not loaded.
qint64 kernelCopiesThatGaveNothing();

}  // namespace qvo::test
