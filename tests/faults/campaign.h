// The parts every fault campaign shares: a snapshot of a fixture that can be
// compared (modes included), a child run of the test executable itself under
// the preloaded fault injector, its trace, what the child told the user, and
// the checks of a catalogue file.
//
// A campaign executable has two roles. Started as
//   <exe> --scenario NAME --fixture DIR
// it is the child: it runs ONE operation on the fixture DIR/data under the
// injector (armed around the operation only) and writes the boxes it showed
// to DIR/shown.json. Started otherwise it is the QtTest that builds the
// fixtures, starts the children and checks what they left.
#pragma once

#include "scripteddialogs.h"

#include "platform/application.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QtTest>
#include <optional>

namespace qvo::faults {

// ---------------------------------------------------------------- snapshot

// One entry of a tree, links never followed.
struct Entry {
  char kind = '?';    // 'D' folder, 'F' file, 'L' link, 'S' anything else
  unsigned mode = 0;  // permission bits
  qint64 size = 0;
  QByteArray digest;  // files: SHA-256 of the bytes (hex); links: their text
  bool operator==(const Entry& o) const {
    return kind == o.kind && mode == o.mode && size == o.size && digest == o.digest;
  }
};

// Path below the root ("a/b.txt"; "" is never a key) -> entry.
using Tree = QMap<QString, Entry>;
Tree snapshot(const QString& root);

// "folder 0755", "file 0644 12 bytes", "link -> x", for sentences.
QString describe(const Entry& e);

// True when path is folder or lies below it (both relative to the root; an
// empty folder is the whole tree).
bool isUnder(const QString& path, const QString& folder);

// The differences between two snapshots outside the given folders (relative
// to the root), one sentence each ("a/b.txt: file 0644 12 bytes became
// missing").
QStringList changesOutside(const Tree& before, const Tree& after, const QStringList& operationFolders);

// Every file that was under source before must still be there, byte-equal:
// at its place, or in one of the targets (at the same path below a target,
// or, failing that, a file of the same name and bytes anywhere below it).
// One sentence per file lost.
QStringList filesLost(const Tree& before, const Tree& after, const QString& source, const QStringList& targets);

// ---------------------------------------------------------------- child

// The child's arguments, when the process was started as a child.
struct ChildArgs {
  QString scenario;
  QString fixture;
  QString data() const;       // fixture/data: what the injector watches
  QString shownFile() const;  // fixture/shown.json
};
// Reads (and takes out of argv) "--scenario NAME --fixture DIR".
std::optional<ChildArgs> childArgs(int& argc, char** argv);
// True when "--full" was given (taken out of argv) or QVO_FAULTS_FULL=1.
bool fullMode(int& argc, char** argv);

// The injector's switches, looked up in the process (no-ops when the shim is
// not preloaded).
void arm();
void disarm();
long long countSinceArmed();
bool injectorLoaded();

// What the user was told, written by the child and read by the parent.
void writeShown(const QString& file, const QList<qvo::test::Shown>& shown);
struct Told {
  QString kind;  // "message", "input", "folder", "form", "save"
  QString text;
  QString caption;
  int icon = 0;
  QString details;
};
QList<Told> readShown(const QString& file);

// One run of a child.
struct Fault {
  long long at = 0;         // 0: nothing fails, every call counted
  QString kind = "EIO";     // EIO ENOSPC EROFS EACCES KILL
};

struct TraceLine {
  long long number = 0;
  QString call;
  QString path;
  bool failed = false;
  bool killed = false;
};

struct ChildRun {
  bool started = false;
  bool timedOut = false;
  bool crashed = false;  // ended by a signal (the injector's KILL, or a real crash)
  int exitCode = -1;
  QByteArray output;     // standard output and error together
  QList<TraceLine> trace;
  std::optional<TraceLine> hit;  // the call that failed or was killed, when reached
  long long calls() const { return trace.isEmpty() ? 0 : trace.last().number; }
  // Empty when the run ended as it should: killed by the injector, or ended
  // with code 0; otherwise what went wrong ("the program did not end", "the
  // program ended badly: " and the end of its output).
  QString endedBadly() const;
  // "call 7 (write …/data/target/a.txt)" or "call 7 (never reached)"
  QString callText(long long at) const;
};

// Runs this executable as a child: --scenario NAME --fixture DIR, with the
// injector preloaded, watching DIR/data, its trace in DIR/trace.txt (removed
// first).
ChildRun runChild(const QString& scenario, const QString& fixture, const Fault& fault, int timeoutMs = 120000);

// The injector's library (built beside the tests).
QString shimPath();

// Points of a campaign: 1..n with kinds: EIO at every point (every error kind
// in full mode) and KILL at every step-th point (every point in full mode).
struct Point {
  long long at;
  QString kind;
};
QList<Point> points(long long n, bool full, int killStep = 5);

// ---------------------------------------------------------------- catalogue

// "ok", or SQLite's lines (or why the file could not be opened).
QString integrityCheck(const QString& databaseFile);
// The rows of a query, each as its fields' text; the error in *error. The
// file is opened as the program opens it, so a journal a killed run left is
// rolled back first.
QList<QStringList> query(const QString& databaseFile, const QString& sql, QString* error = nullptr);

// ---------------------------------------------------------------- logs

// The lines of a text file (a log), empty when it is missing.
QStringList readLines(const QString& file);

// The last line of a log that gives a result ("... RESULT >: ..."), or "".
QString lastResultLine(const QStringList& log);
// True for a result line that reports a failure or errors.
bool reportsFailure(const QString& resultLine);

// ---------------------------------------------------------------- a run's end

// What a child left in its fixture folder besides the data.
struct Outcome {
  QStringList log;      // the copy window's log (log.txt)
  bool windowShown = false;
  QList<Told> told;
  int messages() const;  // message boxes among told
  QString toldText() const;  // the boxes' texts, for sentences
};
Outcome readOutcome(const QString& fixture);

// The write test's file of a base ("testqvo.txt" directly in a folder): the
// program makes it, removes it, and lets it be when it cannot be removed (a
// next test replaces it). Taken out of a tree before comparing.
Tree withoutWriteTests(Tree tree);
// The first few sentences of a list, and how many more there are.
QStringList summarized(const QStringList& sentences, int keep = 2);
// The tree without the entries under the given folders.
Tree without(Tree tree, const QStringList& folders);

// ---------------------------------------------------------------- main

// The main of a campaign executable: started as a child, the scenario runs;
// otherwise the QtTest Campaign (made with the full mode) does.
template <class Campaign>
int campaignMain(int argc, char* argv[], int (*scenario)(const ChildArgs&)) {
  const std::optional<ChildArgs> child = childArgs(argc, argv);
  const bool full = fullMode(argc, argv);
  if (child) qputenv("QT_QPA_PLATFORM", "offscreen");
  qvo::Application app(argc, argv);
  app.setAttribute(Qt::AA_Use96Dpi, true);
  if (child) return scenario(*child);
  Campaign campaign(full);
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&campaign, argc, argv);
}

}  // namespace qvo::faults
