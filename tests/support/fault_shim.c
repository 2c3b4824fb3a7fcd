/* Preloaded into a process of the fault campaign: counts the calls that
   change the disk under one folder, and makes one of them fail, or ends the
   process there as a crash or a power cut would.

   Told by the environment:
     QVO_FAULT_UNDER  the folder (absolute); only calls on entries under it
                      count: by their path, or for calls on an open file by
                      the path the kernel gives for it (/proc/self/fd).
     QVO_FAULT_AT     the number of the call that fails (1 is the first
                      counted); 0 or unset: every call goes through, counted.
     QVO_FAULT_KIND   EIO, ENOSPC, EROFS, EACCES (the error the call gives,
                      without doing anything), or KILL (SIGKILL before the
                      call is made). EIO when unset.
     QVO_FAULT_TRACE  a file (outside the folder) that gets a line per counted
                      call: "<number> <call> <path>", and " FAILED" or
                      " KILLED" after the chosen one.
     QVO_FAULT_ARMED  1: counting starts when the library is loaded. Else it
                      starts at qvo_fault_arm() and stops at
                      qvo_fault_disarm(), which the process looks up with
                      dlsym, so that its own start-up and fixture are not
                      counted.

   The calls: open/openat/creat with O_CREAT, O_TRUNC or O_TMPFILE, write,
   pwrite, copy_file_range, ftruncate, fsync, fdatasync, syncfs, rename,
   renameat, renameat2, unlink, unlinkat, mkdir, mkdirat, rmdir, link,
   linkat, symlink, symlinkat, chmod, fchmod, fchmodat, utimensat, futimens
   and close. A close that fails still closes (as the kernel's does). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static char under[PATH_MAX];
static size_t underLength;
static long long failAt;
static int failError = EIO;
static int failKill;
static int traceFd = -1;
static volatile int armed;
static long long counted;

static ssize_t (*realWrite)(int, const void*, size_t);
static int (*realClose)(int);

#define REAL(name) \
  static __typeof__(name)* real_##name; \
  if (real_##name == NULL) real_##name = (__typeof__(name)*)dlsym(RTLD_NEXT, #name)

static int startsUnder(const char* path) {
  if (underLength == 0 || path == NULL) return 0;
  if (strncmp(path, under, underLength) != 0) return 0;
  return path[underLength] == '\0' || path[underLength] == '/';
}

/* The path the kernel gives for fd, or 0. */
static int fdPath(int fd, char* path, size_t size) {
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, size - 1);
  if (n <= 0) return 0;
  path[n] = '\0';
  return 1;
}

/* The absolute path of name as seen from dir (AT_FDCWD or an open folder). */
static int fullPath(int dir, const char* name, char* path, size_t size) {
  if (name == NULL) return dir >= 0 && fdPath(dir, path, size);
  if (name[0] == '/') {
    const int n = snprintf(path, size, "%s", name);
    return n > 0 && (size_t)n < size;
  }
  char base[PATH_MAX];
  if (dir == AT_FDCWD) {
    if (getcwd(base, sizeof base) == NULL) return 0;
  } else if (!fdPath(dir, base, sizeof base)) {
    return 0;
  }
  const int n = snprintf(path, size, "%s/%s", base, name);
  return n > 0 && (size_t)n < size;
}

static void trace(long long number, const char* call, const char* path, const char* what) {
  if (traceFd < 0) return;
  char line[PATH_MAX + 128];
  const int n = snprintf(line, sizeof line, "%lld %s %s%s\n", number, call, path, what);
  if (n > 0) realWrite(traceFd, line, (size_t)n < sizeof line ? (size_t)n : sizeof line - 1);
}

/* Counts a call on path; true when it is to fail (errno set). Ends the
   process when it is to be killed. */
static int counts(const char* call, const char* path) {
  if (!armed || !startsUnder(path)) return 0;
  const long long number = __atomic_add_fetch(&counted, 1, __ATOMIC_SEQ_CST);
  if (number != failAt) {
    trace(number, call, path, "");
    return 0;
  }
  if (failKill) {
    trace(number, call, path, " KILLED");
    kill(getpid(), SIGKILL);
  }
  trace(number, call, path, " FAILED");
  errno = failError;
  return 1;
}

static int countsFd(const char* call, int fd) {
  if (!armed) return 0;
  char path[PATH_MAX];
  return fdPath(fd, path, sizeof path) && counts(call, path);
}

static int countsAt(const char* call, int dir, const char* name) {
  if (!armed) return 0;
  char path[PATH_MAX];
  return fullPath(dir, name, path, sizeof path) && counts(call, path);
}

void qvo_fault_arm(void) {
  __atomic_store_n(&counted, 0, __ATOMIC_SEQ_CST);
  armed = underLength > 0;
}

void qvo_fault_disarm(void) { armed = 0; }

/* The calls counted since the last arming. */
long long qvo_fault_count(void) { return __atomic_load_n(&counted, __ATOMIC_SEQ_CST); }

__attribute__((constructor)) static void start(void) {
  realWrite = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
  realClose = (int (*)(int))dlsym(RTLD_NEXT, "close");
  const char* folder = getenv("QVO_FAULT_UNDER");
  if (folder == NULL || folder[0] != '/') return;
  if (realpath(folder, under) == NULL) snprintf(under, sizeof under, "%s", folder);
  underLength = strlen(under);
  while (underLength > 1 && under[underLength - 1] == '/') under[--underLength] = '\0';
  const char* at = getenv("QVO_FAULT_AT");
  failAt = at != NULL ? atoll(at) : 0;
  const char* kind = getenv("QVO_FAULT_KIND");
  if (kind != NULL) {
    if (strcmp(kind, "ENOSPC") == 0) failError = ENOSPC;
    else if (strcmp(kind, "EROFS") == 0) failError = EROFS;
    else if (strcmp(kind, "EACCES") == 0) failError = EACCES;
    else if (strcmp(kind, "KILL") == 0) failKill = 1;
  }
  const char* file = getenv("QVO_FAULT_TRACE");
  if (file != NULL && file[0] != '\0') {
    int (*realOpen)(const char*, int, ...) = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open");
    traceFd = realOpen(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  }
  const char* on = getenv("QVO_FAULT_ARMED");
  if (on != NULL && strcmp(on, "1") == 0) armed = 1;
}

/* --- Opening ---------------------------------------------------------------- */

static int changes(int flags) { return (flags & (O_CREAT | O_TRUNC)) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }
static int hasMode(int flags) { return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }

/* The mode argument, present only when the flags create a file. */
#define MODE_ARGUMENT(flags)                                            \
  mode_t mode = 0;                                                      \
  if (hasMode(flags)) {                                                 \
    va_list args;                                                       \
    va_start(args, flags);                                              \
    mode = va_arg(args, mode_t);                                        \
    va_end(args);                                                       \
  }
#define OPEN_AT(name)                                                   \
  int name(int dir, const char* path, int flags, ...) {                 \
    MODE_ARGUMENT(flags)                                                \
    REAL(name);                    \
    if (changes(flags) && countsAt(#name, dir, path)) return -1;        \
    return real_##name(dir, path, flags, mode);                         \
  }
#define OPEN(name)                                                      \
  int name(const char* path, int flags, ...) {                          \
    MODE_ARGUMENT(flags)                                                \
    REAL(name);                         \
    if (changes(flags) && countsAt(#name, AT_FDCWD, path)) return -1;   \
    return real_##name(path, flags, mode);                              \
  }
OPEN(open)
OPEN(open64)
OPEN_AT(openat)
OPEN_AT(openat64)

int creat(const char* path, mode_t mode) {
  REAL(creat);
  if (countsAt("creat", AT_FDCWD, path)) return -1;
  return real_creat(path, mode);
}
int creat64(const char* path, mode_t mode) {
  REAL(creat64);
  if (countsAt("creat64", AT_FDCWD, path)) return -1;
  return real_creat64(path, mode);
}

/* --- Writing ---------------------------------------------------------------- */

ssize_t write(int fd, const void* buffer, size_t count) {
  if (countsFd("write", fd)) return -1;
  return realWrite(fd, buffer, count);
}
ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  REAL(pwrite);
  if (countsFd("pwrite", fd)) return -1;
  return real_pwrite(fd, buffer, count, offset);
}
ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset) {
  REAL(pwrite64);
  if (countsFd("pwrite64", fd)) return -1;
  return real_pwrite64(fd, buffer, count, offset);
}
ssize_t copy_file_range(int in, loff_t* inOffset, int out, loff_t* outOffset, size_t count, unsigned int flags) {
  REAL(copy_file_range);
  if (countsFd("copy_file_range", out)) return -1;
  return real_copy_file_range(in, inOffset, out, outOffset, count, flags);
}
int ftruncate(int fd, off_t length) {
  REAL(ftruncate);
  if (countsFd("ftruncate", fd)) return -1;
  return real_ftruncate(fd, length);
}
int ftruncate64(int fd, off_t length) {
  REAL(ftruncate64);
  if (countsFd("ftruncate64", fd)) return -1;
  return real_ftruncate64(fd, length);
}
int fsync(int fd) {
  REAL(fsync);
  if (countsFd("fsync", fd)) return -1;
  return real_fsync(fd);
}
int fdatasync(int fd) {
  REAL(fdatasync);
  if (countsFd("fdatasync", fd)) return -1;
  return real_fdatasync(fd);
}
int syncfs(int fd) {
  REAL(syncfs);
  if (countsFd("syncfs", fd)) return -1;
  return real_syncfs(fd);
}
int close(int fd) {
  if (armed && fd != traceFd) {
    char path[PATH_MAX];
    if (fdPath(fd, path, sizeof path) && counts("close", path)) {
      const int error = errno;
      realClose(fd);
      errno = error;
      return -1;
    }
  }
  return realClose(fd);
}

/* --- Names ------------------------------------------------------------------ */

static int countsPair(const char* call, int fromDir, const char* from, int toDir, const char* to) {
  if (!armed) return 0;
  char a[PATH_MAX], b[PATH_MAX];
  const int haveA = fullPath(fromDir, from, a, sizeof a);
  const int haveB = fullPath(toDir, to, b, sizeof b);
  if (haveA && startsUnder(a)) return counts(call, a);
  return haveB && counts(call, b);
}

int rename(const char* from, const char* to) {
  REAL(rename);
  if (countsPair("rename", AT_FDCWD, from, AT_FDCWD, to)) return -1;
  return real_rename(from, to);
}
int renameat(int fromDir, const char* from, int toDir, const char* to) {
  REAL(renameat);
  if (countsPair("renameat", fromDir, from, toDir, to)) return -1;
  return real_renameat(fromDir, from, toDir, to);
}
int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
  REAL(renameat2);
  if (countsPair("renameat2", fromDir, from, toDir, to)) return -1;
  return real_renameat2(fromDir, from, toDir, to, flags);
}
int link(const char* from, const char* to) {
  REAL(link);
  if (countsAt("link", AT_FDCWD, to)) return -1;
  return real_link(from, to);
}
int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
  REAL(linkat);
  if (countsAt("linkat", toDir, to)) return -1;
  return real_linkat(fromDir, from, toDir, to, flags);
}
int symlink(const char* text, const char* to) {
  REAL(symlink);
  if (countsAt("symlink", AT_FDCWD, to)) return -1;
  return real_symlink(text, to);
}
int symlinkat(const char* text, int toDir, const char* to) {
  REAL(symlinkat);
  if (countsAt("symlinkat", toDir, to)) return -1;
  return real_symlinkat(text, toDir, to);
}
int unlink(const char* path) {
  REAL(unlink);
  if (countsAt("unlink", AT_FDCWD, path)) return -1;
  return real_unlink(path);
}
int unlinkat(int dir, const char* path, int flags) {
  REAL(unlinkat);
  if (countsAt("unlinkat", dir, path)) return -1;
  return real_unlinkat(dir, path, flags);
}
int mkdir(const char* path, mode_t mode) {
  REAL(mkdir);
  if (countsAt("mkdir", AT_FDCWD, path)) return -1;
  return real_mkdir(path, mode);
}
int mkdirat(int dir, const char* path, mode_t mode) {
  REAL(mkdirat);
  if (countsAt("mkdirat", dir, path)) return -1;
  return real_mkdirat(dir, path, mode);
}
int rmdir(const char* path) {
  REAL(rmdir);
  if (countsAt("rmdir", AT_FDCWD, path)) return -1;
  return real_rmdir(path);
}

/* --- Modes and times -------------------------------------------------------- */

int chmod(const char* path, mode_t mode) {
  REAL(chmod);
  if (countsAt("chmod", AT_FDCWD, path)) return -1;
  return real_chmod(path, mode);
}
int fchmod(int fd, mode_t mode) {
  REAL(fchmod);
  if (countsFd("fchmod", fd)) return -1;
  return real_fchmod(fd, mode);
}
int fchmodat(int dir, const char* path, mode_t mode, int flags) {
  REAL(fchmodat);
  if (countsAt("fchmodat", dir, path)) return -1;
  return real_fchmodat(dir, path, mode, flags);
}
int utimensat(int dir, const char* path, const struct timespec times[2], int flags) {
  REAL(utimensat);
  if (countsAt("utimensat", dir, path)) return -1;
  return real_utimensat(dir, path, times, flags);
}
int futimens(int fd, const struct timespec times[2]) {
  REAL(futimens);
  if (countsFd("futimens", fd)) return -1;
  return real_futimens(fd, times);
}
