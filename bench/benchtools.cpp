/*
 * Timing, statistics and process helpers for the benchmark programs: a steady-clock millisecond
 * delta, a median over a sample, the resident size read from /proc/self/statm, a posix_spawn
 * launcher that times a child until waitpid returns, and processor pinning through
 * sched_setaffinity. runProgram builds argv and envp as pointers into QByteArray buffers, which
 * must stay alive until the spawn call has returned.
 */
#include "benchtools.h"

#include <QFile>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bench {

double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// The vector is taken by value, so sorting leaves the caller's sample untouched. An even count
// averages the two middle values: {4,1,3,2} sorts to {1,2,3,4} and gives (2+3)/2 = 2.5. An empty
// sample gives 0.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  if (n == 0) return 0;
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

long residentBytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    // The second field of statm is the resident page count. An unreadable file or a failed parse
    // leaves it at 0, so the result is 0 bytes.
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * sysconf(_SC_PAGESIZE);
}

double runProgram(const QString& program, const QStringList& arguments, const QString& outputFile,
                  const QStringList& extraEnv) {
  // Pointers into these buffers are taken only after each vector has stopped growing, so no
  // push_back can move the bytes they point to.
  std::vector<QByteArray> argBytes{QFile::encodeName(program)};
  for (const QString& a : arguments) argBytes.push_back(a.toUtf8());
  std::vector<char*> argv;
  for (QByteArray& a : argBytes) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<QByteArray> envBytes;
  // The child gets this process's whole environment, with the extraEnv entries appended after it.
  for (char** e = environ; *e; ++e) envBytes.emplace_back(*e);
  for (const QString& e : extraEnv) envBytes.push_back(e.toUtf8());
  std::vector<char*> envp;
  for (QByteArray& e : envBytes) envp.push_back(e.data());
  envp.push_back(nullptr);
  const QByteArray out = QFile::encodeName(outputFile);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's descriptor 1 is opened on outputFile, created with mode 0644 or truncated if it
  // exists.
  posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The clock starts before posix_spawn, so the figure includes the child's start-up as well as
  // its run until waitpid returns.
  const auto start = Clock::now();
  pid_t pid = 0;
  // posix_spawn does no PATH search, so program must already be a usable path to the executable.
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + program.toStdString());
  int status = 0;
  waitpid(pid, &status, 0);
  const double ms = msSince(start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(program.toStdString() + " failed");
  return ms;
}

int pinToOneProcessor() {
  const int cpu = sched_getcpu();
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  // pid 0 means the calling process. Programs started afterwards inherit the one-processor mask. A
  // negative processor number or a failed call returns -1 and leaves the affinity as it was.
  if (cpu < 0 || sched_setaffinity(0, sizeof one, &one) != 0) return -1;
  return cpu;
}

}  // namespace bench
