/* Preloaded into a test process: writes into files under one folder fail
   with ENOSPC, as on a full disk, once the file holds a given number of
   bytes (the last write before is cut short, as a real full disk does). The
   test turns it on through qvo_enospc_set. A second folder makes a file
   system that copies short: reads and kernel copies from files under it end
   early, as if the file were shorter (qvo_shortread_set). A third makes a
   file system whose kernel copies give nothing, as some FUSE file systems
   and those of the kernel's own files do: copy_file_range from a file under
   it copies 0 bytes wherever it starts, while reads give the file's bytes
   (qvo_emptycopy_set). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

static volatile int shortActive;
static void cutRead(int fd, long long offset, size_t* count);
static volatile int emptyActive;
static int givesNothing(int fd);

static char folder[PATH_MAX];
static size_t folderLength;
static long long allowed;
static volatile int active;

void qvo_enospc_set(const char* under, long long bytes) {
  active = 0;
  __sync_synchronize();
  if (under == NULL || strlen(under) + 2 > sizeof folder) return;
  strcpy(folder, under);
  folderLength = strlen(folder);
  if (folderLength == 0 || folder[folderLength - 1] != '/') {
    folder[folderLength++] = '/';
    folder[folderLength] = '\0';
  }
  allowed = bytes;
  __sync_synchronize();
  active = 1;
}

/* The room left in the file open on fd, or -1 when fd is not a file under
   the folder. */
static long long roomLeft(int fd) {
  if (!active) return -1;
  char link[64];
  char path[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return -1;
  path[n] = '\0';
  if (strncmp(path, folder, folderLength) != 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size >= allowed ? 0 : allowed - st.st_size;
}

/* Cuts the count to the room left; false when there is none. */
static int limit(int fd, size_t* count) {
  const long long room = roomLeft(fd);
  if (room < 0) return 1;
  if (room == 0) {
    errno = ENOSPC;
    return 0;
  }
  if ((long long)*count > room) *count = (size_t)room;
  return 1;
}

ssize_t write(int fd, const void* buffer, size_t count) {
  static ssize_t (*real)(int, const void*, size_t);
  if (real == NULL) real = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
  if (!limit(fd, &count)) return -1;
  return real(fd, buffer, count);
}

ssize_t copy_file_range(int in, loff_t* inOffset, int out, loff_t* outOffset, size_t count, unsigned int flags) {
  static ssize_t (*real)(int, loff_t*, int, loff_t*, size_t, unsigned int);
  if (real == NULL) real = (ssize_t(*)(int, loff_t*, int, loff_t*, size_t, unsigned int))dlsym(RTLD_NEXT, "copy_file_range");
  if (!limit(out, &count)) return -1;
  if (emptyActive && givesNothing(in)) return 0;
  if (shortActive) {
    cutRead(in, inOffset ? *inOffset : lseek(in, 0, SEEK_CUR), &count);
    if (count == 0) return 0;
  }
  return real(in, inOffset, out, outOffset, count, flags);
}

ssize_t sendfile(int out, int in, off_t* offset, size_t count) {
  static ssize_t (*real)(int, int, off_t*, size_t);
  if (real == NULL) real = (ssize_t(*)(int, int, off_t*, size_t))dlsym(RTLD_NEXT, "sendfile");
  if (!limit(out, &count)) return -1;
  if (shortActive) {
    cutRead(in, offset ? *offset : lseek(in, 0, SEEK_CUR), &count);
    if (count == 0) return 0;
  }
  return real(out, in, offset, count);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  static ssize_t (*real)(int, const void*, size_t, off_t);
  if (real == NULL) real = (ssize_t(*)(int, const void*, size_t, off_t))dlsym(RTLD_NEXT, "pwrite");
  if (!limit(fd, &count)) return -1;
  return real(fd, buffer, count, offset);
}

/* --- Short reads ---------------------------------------------------------- */

static char shortFolder[PATH_MAX];
static size_t shortFolderLength;
static long long shortAllowed;

void qvo_shortread_set(const char* under, long long bytes) {
  shortActive = 0;
  __sync_synchronize();
  if (under == NULL || strlen(under) + 2 > sizeof shortFolder) return;
  strcpy(shortFolder, under);
  shortFolderLength = strlen(shortFolder);
  if (shortFolderLength == 0 || shortFolder[shortFolderLength - 1] != '/') {
    shortFolder[shortFolderLength++] = '/';
    shortFolder[shortFolderLength] = '\0';
  }
  shortAllowed = bytes;
  __sync_synchronize();
  shortActive = 1;
}

/* Cuts a read of count bytes at offset of fd to what is allowed. */
static void cutRead(int fd, long long offset, size_t* count) {
  if (!shortActive) return;
  char link[64];
  char path[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return;
  path[n] = '\0';
  if (strncmp(path, shortFolder, shortFolderLength) != 0) return;
  const long long left = offset >= shortAllowed ? 0 : shortAllowed - offset;
  if ((long long)*count > left) *count = (size_t)left;
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  static ssize_t (*real)(int, void*, size_t, off_t);
  if (real == NULL) real = (ssize_t(*)(int, void*, size_t, off_t))dlsym(RTLD_NEXT, "pread");
  cutRead(fd, offset, &count);
  if (count == 0) return 0;
  return real(fd, buffer, count, offset);
}

ssize_t read(int fd, void* buffer, size_t count) {
  static ssize_t (*real)(int, void*, size_t);
  if (real == NULL) real = (ssize_t(*)(int, void*, size_t))dlsym(RTLD_NEXT, "read");
  if (shortActive) {
    cutRead(fd, lseek(fd, 0, SEEK_CUR), &count);
    if (count == 0) return 0;
  }
  return real(fd, buffer, count);
}

/* --- Kernel copies that give nothing -------------------------------------- */

static char emptyFolder[PATH_MAX];
static size_t emptyFolderLength;
static volatile long long emptyCopies;

void qvo_emptycopy_set(const char* under) {
  emptyActive = 0;
  __sync_synchronize();
  if (under == NULL || strlen(under) + 2 > sizeof emptyFolder) return;
  strcpy(emptyFolder, under);
  emptyFolderLength = strlen(emptyFolder);
  if (emptyFolderLength == 0 || emptyFolder[emptyFolderLength - 1] != '/') {
    emptyFolder[emptyFolderLength++] = '/';
    emptyFolder[emptyFolderLength] = '\0';
  }
  emptyCopies = 0;
  __sync_synchronize();
  emptyActive = 1;
}

/* How many kernel copies gave nothing since the folder was set. */
long long qvo_emptycopy_count(void) { return emptyCopies; }

/* True when fd is a file under the folder: the copy gives nothing. */
static int givesNothing(int fd) {
  char link[64];
  char path[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return 0;
  path[n] = '\0';
  if (strncmp(path, emptyFolder, emptyFolderLength) != 0) return 0;
  __sync_fetch_and_add(&emptyCopies, 1);
  return 1;
}
