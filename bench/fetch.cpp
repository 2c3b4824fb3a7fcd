// bench_fetch [--rows N] [--runs N]: how fast a static statement hands over a
// large catalogue, next to the sqlite3 command-line tool reading the same rows.
//
// A catalogue of N realistic subjects is built in a temporary folder. Then,
// alternating, (a) a static Statement "select * from qvo_data" is opened and
// every field of every row is read by name as text, and (b) the sqlite3 tool
// prints the same query to /dev/null. The memory kept by the open result is
// compared with the size of the rows as text (the tool's output).
#include "store/connection.h"
#include "store/dberror.h"
#include "store/statement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Builds one filled catalogue, then times two readers of it in turn. quarvoRun reads through a
// qvo::Statement on a Connection that main opens once, and sqlite3Run spawns the tool with its
// standard output sent to a file. The helpers above them supply the timing, the median, the
// resident memory and the random field text for fillCatalogue. main copies the shipped catalogue
// and fills it before either reader runs; only the first quarvoRun gives the memory figure, and
// the timed runs then alternate one by one with the tool. environ is declared here for
// posix_spawn.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Steady-clock time as a fractional millisecond count, so runs shorter than a millisecond still
// show.
double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes the vector by value so that sorting leaves the caller's list alone. For an even count it
// averages the two middle values: {4, 1, 3, 2} sorts to {1, 2, 3, 4} and gives 2.5. Callers pass
// at least one value, since --runs is clamped to 1.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The second field of statm is the resident page count, scaled to bytes by the page size; it
// yields 0 when the file cannot be opened or parsed.
long residentBytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * sysconf(_SC_PAGESIZE);
}

// Accented French words take more bytes in UTF-8 than characters, next to plain English ones.
const char* const kWords[] = {
    "impôts",  "facture", "banque",   "contrat", "assurance", "maison",   "voiture", "santé",    "école",  "retraite",
    "salaire", "relevé",  "garantie", "notaire", "mutuelle",  "électricité", "eau",  "téléphone", "crédit", "location",
    "tax",     "invoice", "bank",     "report",  "receipt",   "letter",   "travel",  "medical",  "pension", "insurance"};
const char* const kExtensions[] = {"pdf", "docx", "jpg", "xlsx", "txt", "odt", "png", "eml"};

// Words from the vocabulary up to about the given length.
QString words(QRandomGenerator& rng, int length, const QString& separator = QStringLiteral(" ")) {
  QString out;
  // Stops once the length is reached, so the result can be longer by less than a separator plus
  // the longest word; a length of 0 or less gives an empty string.
  while (out.size() < length) {
    if (!out.isEmpty()) out += separator;
    out += QString::fromUtf8(kWords[rng.bounded(int(std::size(kWords)))]);
  }
  return out;
}

// Files keywords as the cataloguer writes them: file names without extension.
QString fileNames(QRandomGenerator& rng, int length) {
  QString out;
  while (out.size() < length) {
    if (!out.isEmpty()) out += u' ';
    // Each name is about 12 characters of underscore-joined words, a number from 1 to 98 and an
    // extension. For example, "bank" (4), then "bank_tax" (8), then "bank_tax_eau" (12) stops,
    // giving "bank_tax_eau_42.pdf".
    out += words(rng, 12, QStringLiteral("_")) + u'_' + QString::number(rng.bounded(1, 99)) + u'.' +
           QString::fromUtf8(kExtensions[rng.bounded(int(std::size(kExtensions)))]);
  }
  return out;
}

// SQLITE_DONE and SQLITE_ROW count as success, so step results pass through; any other code throws
// with the connection's latest message.
void check(sqlite3* db, int rc) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) throw qvo::DbError(QString::fromUtf8(sqlite3_errmsg(db)));
}

void bindText(sqlite3_stmt* s, int pos, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed when
  // bindText returns. The length is in bytes, not characters.
  sqlite3_bind_text(s, pos, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// All inserts run in one transaction. The reference tables are filled first, so that qvo_data rows
// name categories, organisations, boxes and wikis that exist. The fixed seed gives the same
// catalogue for the same row count. Names are put into the SQL text with arg, and none of the
// generated names holds a quote.
void fillCatalogue(const QString& path, int rows) {
  qvo::Connection c;
  c.open(qvo::catalogueSettings(path));
  sqlite3* db = c.handle();
  QRandomGenerator rng(20240501);
  c.execute(QStringLiteral("begin"));
  QStringList categories, organisations, boxes;
  for (int i = 0; i < 25; ++i) categories << QStringLiteral("Catégorie %1").arg(i);
  for (int i = 0; i < 60; ++i) organisations << QStringLiteral("Organisme %1").arg(i);
  // The box number is padded to three digits, for example "B-007".
  for (int i = 0; i < 40; ++i) boxes << QStringLiteral("B-%1").arg(i, 3, 10, QChar(u'0'));
  for (const QString& v : categories) c.execute(QStringLiteral("insert into categorie values ('%1', %2)").arg(v).arg(1 + rng.bounded(3)));
  for (const QString& v : organisations) c.execute(QStringLiteral("insert into organisme values ('%1', %2)").arg(v).arg(1 + rng.bounded(3)));
  for (const QString& v : boxes) c.execute(QStringLiteral("insert into conteneurs values ('%1')").arg(v));
  for (int i = 0; i < 12; ++i)
    c.execute(QStringLiteral("insert into wikis(wiki_name, created_on) values ('Wiki %1', '2024-05-01 10:00:00')").arg(i));
  sqlite3_stmt* s = nullptr;
  // One prepared insert is reused for every row, with ?1 to ?21 in the order of the column list.
  check(db, sqlite3_prepare_v2(db,
                               "insert into qvo_data(volume, num_ordre, categorie, organisme, organisme_to, mots_cles, "
                               "mots_cles_supp, detail_contenu, securite, suivi, annee, code_conteneur, folio, num_dvd, "
                               "end_dvd, supprime, source, urls, secret_data, notes, wiki_name) "
                               "values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21)",
                               -1, &s, nullptr));
  for (int i = 0; i < rows; ++i) {
    // Each volume holds 1000 consecutive order numbers: row 2500 gets volume 1002 and num_ordre
    // 501.
    sqlite3_bind_int(s, 1, 1000 + i / 1000);
    sqlite3_bind_int(s, 2, i % 1000 + 1);
    bindText(s, 3, categories[rng.bounded(int(categories.size()))]);
    bindText(s, 4, organisations[rng.bounded(int(organisations.size()))]);
    bindText(s, 5, organisations[rng.bounded(int(organisations.size()))]);
    bindText(s, 6, words(rng, 30));
    bindText(s, 7, words(rng, 60));
    bindText(s, 8, fileNames(rng, 200));
    sqlite3_bind_int(s, 9, 1 + rng.bounded(3));
    // About one row in eight gets -1 here, the others 0.
    sqlite3_bind_int(s, 10, rng.bounded(8) == 0 ? -1 : 0);
    sqlite3_bind_int(s, 11, 1990 + rng.bounded(35));
    bindText(s, 12, boxes[rng.bounded(int(boxes.size()))]);
    bindText(s, 13, QStringLiteral("F%1").arg(rng.bounded(1, 400)));
    const int dvd = rng.bounded(1, 300);
    sqlite3_bind_int(s, 14, dvd);
    // end_dvd lies between dvd and dvd + 2.
    sqlite3_bind_int(s, 15, dvd + rng.bounded(3));
    sqlite3_bind_int(s, 16, rng.bounded(50) == 0 ? -1 : 0);
    // About a third of rows get "User". The second draw is made only when the first is not 0,
    // giving "Folder" or "File" for about a third each.
    bindText(s, 17, QString::fromUtf8(rng.bounded(3) == 0 ? "User" : rng.bounded(2) ? "Folder" : "File"));
    bindText(s, 18, QStringLiteral("https://www.example.org/%1/%2").arg(words(rng, 12, QStringLiteral("-"))).arg(i));
    // About one row in ten gets a 64-bit value in hexadecimal, repeated three times (up to 48
    // characters); the rest get NULL.
    if (rng.bounded(10) == 0)
      bindText(s, 19, QString::fromLatin1(QByteArray::number(rng.generate64(), 16).repeated(3)));
    else
      sqlite3_bind_null(s, 19);
    bindText(s, 20, words(rng, 100));
    if (rng.bounded(10) == 0)
      bindText(s, 21, QStringLiteral("Wiki %1").arg(rng.bounded(12)));
    else
      sqlite3_bind_null(s, 21);
    // sqlite3_reset keeps the bindings, but every parameter is bound again on the next row anyway.
    check(db, sqlite3_step(s));
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  c.execute(QStringLiteral("commit"));
}

// The same text is the statement's query and the tool's third argument.
const char* kQuery = "select * from qvo_data";

// Opens the statement and reads every field of every row by name; openMs gets
// the part spent opening.
double quarvoRun(qvo::Connection& c, std::size_t* bytes, long* residentIncrease, double* openMs = nullptr) {
  // Static, so the definition is built on the first call only.
  static const qvo::StatementDef def{"fetch", kQuery, {}, qvo::CursorKind::Static};
  qvo::Statement s(c, def);
  // Memory is sampled around Open alone, so the increase is what the opened result holds before
  // any field is read.
  const long before = residentBytes();
  const auto start = Clock::now();
  s.Open();
  if (openMs) *openMs = msSince(start);
  if (residentIncrease) *residentIncrease = residentBytes() - before;
  QStringList names;
  // The names are collected once, so that the loop below reads each field by name.
  for (int i = 0; i < s.FieldCount(); ++i) names << s.FieldName(i);
  std::size_t total = 0;
  for (s.First(); !s.Eof(); s.Next())
    for (const QString& name : names) total += std::size_t(s.FieldByName(name).asString().size());
  s.Close();
  // Covers opening, reading and closing; main subtracts openMs to get the reading part.
  const double ms = msSince(start);
  *bytes = total;
  return ms;
}

// Runs the sqlite3 tool on the query, its output going to the given file.
double sqlite3Run(const QString& tool, const QString& database, const QString& output) {
  // The argv pointers point into these arrays, which therefore stay alive until the spawn has
  // returned.
  const QByteArray toolPath = QFile::encodeName(tool), db = QFile::encodeName(database), out = QFile::encodeName(output);
  char* argv[] = {const_cast<char*>(toolPath.constData()), const_cast<char*>(db.constData()), const_cast<char*>(kQuery),
                  nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child, descriptor 1 is opened on the output file, truncated, so only the tool's output
  // goes there.
  posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The clock starts before the spawn, so the tool's start-up is counted.
  const auto start = Clock::now();
  pid_t pid = 0;
  // posix_spawn does not search PATH, which is why the full path found by main is used.
  if (posix_spawn(&pid, toolPath.constData(), &actions, nullptr, argv, environ) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    throw qvo::DbError(QStringLiteral("cannot start %1").arg(tool));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const double ms = msSince(start);
  posix_spawn_file_actions_destroy(&actions);
  // An exit by signal or with a non-zero status throws.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw qvo::DbError(QStringLiteral("%1 failed").arg(tool));
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int rows = 100000, runs = 7;
  const QStringList args = app.arguments();
  // Stops one short of the end, so a flag given last without a value is ignored. A non-numeric
  // --runs reads as 0 and becomes 1.
  for (qsizetype i = 1; i + 1 < args.size(); ++i) {
    if (args[i] == u"--rows") rows = args[i + 1].toInt();
    if (args[i] == u"--runs") runs = std::max(1, args[i + 1].toInt());
  }
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
  if (tool.isEmpty()) {
    std::fprintf(stderr, "bench_fetch: the sqlite3 command-line tool is not installed\n");
    return 1;
  }
  // Both sides run on one processor (the tool inherits it), so that neither
  // gets a faster or less busy one than the other.
  const int cpu = sched_getcpu();
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  // Pins only when the processor is known and the affinity call succeeds; otherwise the runs go
  // unpinned without a message.
  if (cpu >= 0 && sched_setaffinity(0, sizeof one, &one) == 0) std::printf("running on processor %d\n", cpu);
  try {
    // The folder and everything in it are removed when the try block ends.
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("Quarvo_DB12.quarvo"));
    if (!QFile::copy(QStringLiteral(QVO_SHIPPED_DB_PATH), database)) throw qvo::DbError(QStringLiteral("cannot copy the shipped catalogue"));
    // QFile::copy keeps the source's permissions, so the owner is given write access before the
    // catalogue is filled.
    QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
    auto start = Clock::now();
    fillCatalogue(database, rows);
    // The build time covers the filling only, not the copy.
    std::printf("catalogue: %d subjects, %.1f MB, built in %.0f ms\n", rows, QFileInfo(database).size() / 1e6, msSince(start));

    const QString dump = dir.filePath(QStringLiteral("dump.txt"));
    // Only this run writes to a real file, to measure the text size; the timed runs write to
    // /dev/null.
    sqlite3Run(tool, database, dump);
    const qint64 textBytes = QFileInfo(dump).size();
    std::printf("rows as text (sqlite3 output): %.1f MB\n", textBytes / 1e6);

    qvo::Connection c;
    c.open(qvo::catalogueSettings(database));
    // The first open, in a fresh process, shows what the open result keeps.
    std::size_t bytes = 0;
    long residentIncrease = 0;
    quarvoRun(c, &bytes, &residentIncrease);
    std::printf("open result: resident memory +%.1f MB; fields read: %.1f M characters\n", residentIncrease / 1e6, bytes / 1e6);

    std::vector<double> quarvo, sqlite;
    for (int r = 0; r < runs; ++r) {
      double openMs = 0;
      // One run of each per round, the statement first.
      quarvo.push_back(quarvoRun(c, &bytes, nullptr, &openMs));
      sqlite.push_back(sqlite3Run(tool, database, QStringLiteral("/dev/null")));
      std::printf("run %d: quarvo %.1f ms (open %.1f, read %.1f), sqlite3 %.1f ms\n", r + 1, quarvo.back(), openMs,
                  quarvo.back() - openMs, sqlite.back());
      std::fflush(stdout);
    }
    const double q = median(quarvo), s = median(sqlite);
    // A ratio above 1 means the statement is slower. rss_ratio compares memory with text: for
    // example, 50 MB kept for 25 MB of text gives 2.00.
    std::printf("RESULT fetch ratio=%.2f quarvo_ms=%.1f sqlite3_ms=%.1f rss_ratio=%.2f\n", q / s, q, s,
                double(residentIncrease) / double(textBytes));
  } catch (const qvo::DbError& e) {
    // Only DbError is caught, and it is reported with its what() text.
    std::fprintf(stderr, "bench_fetch: %s\n", e.what());
    return 1;
  }
  return 0;
}
