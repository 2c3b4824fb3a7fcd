/*
 * Helpers for fault campaigns. snapshot walks a fixture with lstat and records each entry's kind,
 * permission bits, size and SHA-256 digest (or link text). changesOutside and filesLost compare
 * two such trees. runChild starts this same executable under the preloaded injector with its
 * settings in environment variables, then parses the trace file the injector writes. The child
 * reports the boxes it showed through writeShown, and the parent reads them back with readOutcome.
 * query and integrityCheck open the catalogue with SQLite and the program's functions registered.
 */
#include "campaign.h"

#include "store/connection.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSaveFile>

#include <dirent.h>
#include <dlfcn.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvo::faults {

namespace {

// *readable goes false when the file cannot be opened (the digest is then empty) or when reading
// it fails.
QByteArray fileDigest(const QByteArray& path, bool* readable) {
  QFile f(QString::fromLocal8Bit(path));
  *readable = f.open(QIODevice::ReadOnly);
  if (!*readable) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  *readable = hash.addData(&f);
  return hash.result().toHex();
}

// Fills out with keys relative to root, separated by '/'; below is the path of the current folder,
// empty at the root.
void walk(const QByteArray& root, const QByteArray& below, Tree& out) {
  const QByteArray folder = below.isEmpty() ? root : root + '/' + below;
  DIR* dir = ::opendir(folder.constData());
  if (dir == nullptr) return;
  // All names are read and the handle is closed before recursing, so only one directory handle is
  // open at a time.
  QList<QByteArray> names;
  while (const dirent* e = ::readdir(dir)) {
    const QByteArray name(e->d_name);
    if (name != "." && name != "..") names << name;
  }
  ::closedir(dir);
  for (const QByteArray& name : names) {
    const QByteArray rel = below.isEmpty() ? name : below + '/' + name;
    const QByteArray full = root + '/' + rel;
    struct stat st;
    // An entry that disappears between readdir and lstat is skipped.
    if (::lstat(full.constData(), &st) != 0) continue;
    Entry e;
    // Keeps the permission and setuid/setgid/sticky bits and drops the type bits: 0100644 becomes
    // 0644.
    e.mode = unsigned(st.st_mode) & 07777u;
    if (S_ISDIR(st.st_mode)) {
      e.kind = 'D';
    } else if (S_ISREG(st.st_mode)) {
      e.kind = 'F';
      e.size = qint64(st.st_size);
      bool readable = false;
      e.digest = fileDigest(full, &readable);
      if (!readable) e.digest = "unreadable";
    } else if (S_ISLNK(st.st_mode)) {
      e.kind = 'L';
      // readlink does not add a terminator, so only the n bytes it returns are kept; if it fails,
      // the text is empty.
      QByteArray text(PATH_MAX, '\0');
      const ssize_t n = ::readlink(full.constData(), text.data(), text.size());
      e.digest = n >= 0 ? text.left(n) : QByteArray();
      e.size = qint64(e.digest.size());
      e.mode = 0;  // a link's own mode means nothing
    } else {
      e.kind = 'S';
    }
    out.insert(QString::fromLocal8Bit(rel), e);
    // Kinds come from lstat, so a link to a folder is recorded as 'L' and is not descended into.
    if (e.kind == 'D') walk(root, rel, out);
  }
}

// Four octal digits padded with zeros: 493 gives "0755" and 420 gives "0644".
QString octal(unsigned mode) { return QStringLiteral("%1").arg(mode, 4, 8, QLatin1Char('0')); }

using SymbolArm = void (*)();
using SymbolCount = long long (*)();

}  // namespace

Tree snapshot(const QString& root) {
  Tree out;
  walk(QFile::encodeName(root), {}, out);
  return out;
}

QString describe(const Entry& e) {
  switch (e.kind) {
    case 'D':
      return QStringLiteral("folder %1").arg(octal(e.mode));
    case 'F':
      return QStringLiteral("file %1 of %2 bytes (sha256 %3)").arg(octal(e.mode)).arg(e.size).arg(
          QString::fromLatin1(e.digest.left(12)));
    case 'L':
      return QStringLiteral("link -> %1").arg(QString::fromLocal8Bit(e.digest));
    default:
      return QStringLiteral("special file %1").arg(octal(e.mode));
  }
}

// The added '/' means "a/bc" is not under "a/b", while "a/b" counts as under itself.
bool isUnder(const QString& path, const QString& folder) {
  if (folder.isEmpty()) return true;
  return path == folder || path.startsWith(folder + u'/');
}

// Two passes: entries from before that are gone or have changed (kind, mode, size or digest), then
// entries that only exist after. Paths under any operation folder are ignored in both passes.
QStringList changesOutside(const Tree& before, const Tree& after, const QStringList& operationFolders) {
  auto outside = [&](const QString& path) {
    for (const QString& f : operationFolders)
      if (isUnder(path, f)) return false;
    return true;
  };
  QStringList out;
  for (auto it = before.cbegin(); it != before.cend(); ++it) {
    if (!outside(it.key())) continue;
    const auto now = after.constFind(it.key());
    if (now == after.cend())
      out << QStringLiteral("%1 (%2) is gone").arg(it.key(), describe(it.value()));
    else if (!(now.value() == it.value()))
      out << QStringLiteral("%1 was %2, is now %3").arg(it.key(), describe(it.value()), describe(now.value()));
  }
  for (auto it = after.cbegin(); it != after.cend(); ++it)
    if (outside(it.key()) && !before.contains(it.key()))
      out << QStringLiteral("%1 (%2) appeared").arg(it.key(), describe(it.value()));
  return out;
}

// Only files and links under source are checked. An entry counts as kept if it has the same kind,
// size and digest at the same key, at target/rel, or under some target with the same last name.
QStringList filesLost(const Tree& before, const Tree& after, const QString& source, const QStringList& targets) {
  QStringList out;
  for (auto it = before.cbegin(); it != before.cend(); ++it) {
    const Entry& was = it.value();
    if (!isUnder(it.key(), source) || (was.kind != 'F' && was.kind != 'L')) continue;
    auto sameBytes = [&](const Entry& e) { return e.kind == was.kind && e.size == was.size && e.digest == was.digest; };
    const auto here = after.constFind(it.key());
    if (here != after.cend() && sameBytes(here.value())) continue;
    // Strips the source and its slash: with source "src", "src/a/b.txt" becomes "a/b.txt".
    const QString rel = source.isEmpty() ? it.key() : it.key().mid(source.size() + 1);
    const QString name = rel.section(u'/', -1);
    bool found = false;
    for (const QString& t : targets) {
      // An empty target is the root, so rel is looked up unchanged.
      const auto there = after.constFind(t.isEmpty() ? rel : t + u'/' + rel);
      if (there != after.cend() && sameBytes(there.value())) {
        found = true;
        break;
      }
    }
    // Fallback: scans the whole tree for an entry with the same name and bytes that lies under any
    // target; an empty target accepts any place.
    for (auto a = after.cbegin(); !found && a != after.cend(); ++a) {
      if (a.key().section(u'/', -1) != name || !sameBytes(a.value())) continue;
      for (const QString& t : targets)
        if (isUnder(a.key(), t)) found = true;
    }
    if (!found)
      out << QStringLiteral("%1 (%2) is neither in the source nor in the target").arg(it.key(), describe(was));
  }
  return out;
}

// ---------------------------------------------------------------- child

QString ChildArgs::data() const { return fixture + QStringLiteral("/data"); }
QString ChildArgs::shownFile() const { return fixture + QStringLiteral("/shown.json"); }

namespace {

// Takes "--name value" out of argv; the value, or nothing.
std::optional<QString> takeOption(int& argc, char** argv, const char* name) {
  // Only the first occurrence is taken, and only if a value follows it. The remaining arguments,
  // including the null at argv[argc], move down two places.
  for (int i = 1; i + 1 < argc; ++i) {
    if (qstrcmp(argv[i], name) != 0) continue;
    const QString value = QString::fromLocal8Bit(argv[i + 1]);
    for (int j = i; j + 2 <= argc; ++j) argv[j] = argv[j + 2];
    argc -= 2;
    return value;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ChildArgs> childArgs(int& argc, char** argv) {
  const auto scenario = takeOption(argc, argv, "--scenario");
  const auto fixture = takeOption(argc, argv, "--fixture");
  // If one of the two options is missing there is no child, even though the one that was found has
  // already been taken out of argv.
  if (!scenario || !fixture) return std::nullopt;
  return ChildArgs{*scenario, *fixture};
}

bool fullMode(int& argc, char** argv) {
  // The variable counts only when it is exactly "1".
  bool full = qEnvironmentVariable("QVO_FAULTS_FULL") == QLatin1String("1");
  for (int i = 1; i < argc; ++i) {
    if (qstrcmp(argv[i], "--full") != 0) continue;
    // Moves the remaining arguments, including the null at argv[argc], down one place.
    for (int j = i; j < argc; ++j) argv[j] = argv[j + 1];
    --argc;
    full = true;
    break;
  }
  return full;
}

void arm() {
  // RTLD_DEFAULT searches the global symbols, which include a preloaded library's; when the symbol
  // is absent, nothing is done.
  if (auto f = reinterpret_cast<SymbolArm>(::dlsym(RTLD_DEFAULT, "qvo_fault_arm"))) f();
}

void disarm() {
  if (auto f = reinterpret_cast<SymbolArm>(::dlsym(RTLD_DEFAULT, "qvo_fault_disarm"))) f();
}

long long countSinceArmed() {
  if (auto f = reinterpret_cast<SymbolCount>(::dlsym(RTLD_DEFAULT, "qvo_fault_count"))) return f();
  return 0;
}

bool injectorLoaded() { return ::dlsym(RTLD_DEFAULT, "qvo_fault_arm") != nullptr; }

void writeShown(const QString& file, const QList<qvo::test::Shown>& shown) {
  QJsonArray all;
  for (const qvo::test::Shown& s : shown) {
    // The position in kinds is the int value of s.kind, so these names must follow that order.
    static const char* const kinds[] = {"message", "input", "folder", "form", "save"};
    QJsonObject o;
    o[QStringLiteral("kind")] = QString::fromLatin1(kinds[int(s.kind)]);
    o[QStringLiteral("text")] = s.text;
    o[QStringLiteral("caption")] = s.caption;
    o[QStringLiteral("icon")] = int(s.icon);
    o[QStringLiteral("details")] = s.details;
    all.append(o);
  }
  // QSaveFile writes to a temporary file and only replaces the target on commit, so a reader never
  // sees half-written JSON.
  QSaveFile f(file);
  if (f.open(QIODevice::WriteOnly)) {
    f.write(QJsonDocument(all).toJson());
    f.commit();
  }
}

QList<Told> readShown(const QString& file) {
  QFile f(file);
  QList<Told> out;
  if (!f.open(QIODevice::ReadOnly)) return out;
  // A missing file or a non-array document gives an empty list; missing fields read as empty text
  // or 0.
  const QJsonArray all = QJsonDocument::fromJson(f.readAll()).array();
  for (const QJsonValue& v : all) {
    const QJsonObject o = v.toObject();
    out << Told{o[QStringLiteral("kind")].toString(), o[QStringLiteral("text")].toString(),
                o[QStringLiteral("caption")].toString(), o[QStringLiteral("icon")].toInt(),
                o[QStringLiteral("details")].toString()};
  }
  return out;
}

QString ChildRun::callText(long long at) const {
  if (at <= 0) return QStringLiteral("a clean run");
  // No hit means the fault point lies beyond the last call the trace recorded.
  if (!hit) return QStringLiteral("call %1 (never reached: %2 calls)").arg(at).arg(calls());
  return QStringLiteral("call %1 (%2 %3, %4)")
      .arg(at)
      .arg(hit->call, hit->path, hit->killed ? QStringLiteral("killed") : QStringLiteral("failed"));
}

QString shimPath() { return QStringLiteral(QVO_FAULT_SHIM); }

ChildRun runChild(const QString& scenario, const QString& fixture, const Fault& fault, int timeoutMs) {
  ChildRun run;
  const QString traceFile = fixture + QStringLiteral("/trace.txt");
  QFile::remove(traceFile);
  // Files left by an earlier run are removed, so whatever is read afterwards comes from this
  // child.
  for (const char* left : {"/log.txt", "/window.txt", "/shown.json"}) QFile::remove(fixture + QLatin1String(left));
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("LD_PRELOAD"), shimPath());
  // The canonical path resolves links, so the paths the shim sees can be compared as text; the
  // path is empty if data does not exist.
  env.insert(QStringLiteral("QVO_FAULT_UNDER"), QFileInfo(fixture + QStringLiteral("/data")).canonicalFilePath());
  env.insert(QStringLiteral("QVO_FAULT_AT"), QString::number(fault.at));
  env.insert(QStringLiteral("QVO_FAULT_KIND"), fault.kind);
  env.insert(QStringLiteral("QVO_FAULT_TRACE"), traceFile);
  // Keeps an armed state from the parent's own environment from reaching the child.
  env.remove(QStringLiteral("QVO_FAULT_ARMED"));
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QCoreApplication::applicationFilePath(),
          {QStringLiteral("--scenario"), scenario, QStringLiteral("--fixture"), fixture});
  run.started = p.waitForStarted(30000);
  // On timeout the child is killed, and the code waits up to ten seconds for it to end.
  if (run.started && !p.waitForFinished(timeoutMs)) {
    run.timedOut = true;
    p.kill();
    p.waitForFinished(10000);
  }
  run.output = p.readAll();
  run.crashed = p.exitStatus() == QProcess::CrashExit;
  run.exitCode = p.exitCode();
  // Lines look like "7 write /f/data/a.txt FAILED": number, call, then the rest is the path
  // (spaces allowed), with an optional marker of seven characters. The last marked line becomes
  // hit.
  for (const QString& line : readLines(traceFile)) {
    TraceLine t;
    t.number = line.section(u' ', 0, 0).toLongLong();
    t.call = line.section(u' ', 1, 1);
    QString rest = line.section(u' ', 2);
    if (rest.endsWith(QLatin1String(" FAILED"))) {
      t.failed = true;
      rest.chop(7);
    } else if (rest.endsWith(QLatin1String(" KILLED"))) {
      t.killed = true;
      rest.chop(7);
    }
    t.path = rest;
    if (t.failed || t.killed) run.hit = t;
    run.trace << t;
  }
  return run;
}

QString ChildRun::endedBadly() const {
  if (!started || timedOut) return QStringLiteral("the program did not end");
  // An injector kill counts as a proper end even though the process crashed; otherwise only a
  // normal exit with code 0 does. The message carries the last 600 bytes of output.
  if ((hit && hit->killed) || (!crashed && exitCode == 0)) return {};
  return QStringLiteral("the program ended badly: ") + QString::fromLocal8Bit(output.right(600));
}

// With n=3, full false and killStep 5: EIO at 1, 2 and 3, plus KILL at 1 (1 % 5 == 1), giving four
// points. A killStep of 1 or less kills at every point.
QList<Point> points(long long n, bool full, int killStep) {
  QList<Point> out;
  const QStringList errors = full ? QStringList{QStringLiteral("EIO"), QStringLiteral("ENOSPC"),
                                                QStringLiteral("EROFS"), QStringLiteral("EACCES")}
                                  : QStringList{QStringLiteral("EIO")};
  for (long long at = 1; at <= n; ++at) {
    for (const QString& kind : errors) out << Point{at, kind};
    if (full || killStep <= 1 || at % killStep == 1) out << Point{at, QStringLiteral("KILL")};
  }
  return out;
}

// ---------------------------------------------------------------- catalogue

QList<QStringList> query(const QString& databaseFile, const QString& sql, QString* error) {
  QList<QStringList> rows;
  sqlite3* db = nullptr;
  const QByteArray name = QFile::encodeName(databaseFile);
  // Opened for writing, as the program opens it: a journal left by a run
  // that was ended is rolled back first (a reader only could not).
  if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    if (error) *error = QStringLiteral("cannot open %1: %2").arg(databaseFile, QString::fromUtf8(sqlite3_errmsg(db)));
    // The handle is closed even after a failed open, because sqlite3_open_v2 can allocate one.
    sqlite3_close(db);
    return rows;
  }
  // The catalogue's indexes use the program's collation.
  qvo::registerJetFunctions(db);
  sqlite3_stmt* st = nullptr;
  const QByteArray text = sql.toUtf8();
  if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) {
    if (error) *error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_close(db);
    return rows;
  }
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    QStringList row;
    // A SQL NULL field becomes a null QString.
    for (int c = 0; c < sqlite3_column_count(st); ++c) {
      const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
      row << (v ? QString::fromUtf8(v) : QString());
    }
    rows << row;
  }
  // Rows read before a failing step are still returned, with the error set.
  if (rc != SQLITE_DONE && error) *error = QString::fromUtf8(sqlite3_errmsg(db));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}

QString integrityCheck(const QString& databaseFile) {
  // A missing file is reported first because the read-write open does not create one.
  if (!QFileInfo::exists(databaseFile)) return QStringLiteral("the catalogue %1 is missing").arg(databaseFile);
  QString error;
  const QList<QStringList> rows = query(databaseFile, QStringLiteral("PRAGMA integrity_check"), &error);
  if (!error.isEmpty()) return error;
  QStringList lines;
  for (const QStringList& r : rows) lines << r.value(0);
  return lines.join(u'\n');
}

// ---------------------------------------------------------------- logs

QStringList readLines(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList out;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (!line.isEmpty()) out << QString::fromUtf8(line).remove(u'\r');
  return out;
}

QString lastResultLine(const QStringList& log) {
  QString result;
  for (const QString& line : log)
    if (line.contains(QLatin1String("RESULT >:"))) result = line;
  return result;
}

bool reportsFailure(const QString& resultLine) {
  // Case-sensitive substring tests.
  return resultLine.contains(QLatin1String("Fail")) || resultLine.contains(QLatin1String("error"));
}

int Outcome::messages() const {
  int n = 0;
  for (const Told& t : told)
    if (t.kind == QLatin1String("message")) ++n;
  return n;
}

QString Outcome::toldText() const {
  QStringList texts;
  for (const Told& t : told) texts << QStringLiteral("[%1] %2").arg(t.kind, t.text);
  return texts.isEmpty() ? QStringLiteral("nothing") : texts.join(QStringLiteral(" / "));
}

Outcome readOutcome(const QString& fixture) {
  Outcome o;
  o.log = readLines(fixture + QStringLiteral("/log.txt"));
  // The window counts as shown only when the first line of window.txt is exactly "shown".
  o.windowShown = readLines(fixture + QStringLiteral("/window.txt")).value(0) == QLatin1String("shown");
  o.told = readShown(fixture + QStringLiteral("/shown.json"));
  return o;
}

Tree withoutWriteTests(Tree tree) {
  for (auto it = tree.begin(); it != tree.end();)
    it = it.key().section(u'/', -1) == QLatin1String("testqvo.txt") && it.value().kind == 'F' ? tree.erase(it)
                                                                                               : std::next(it);
  return tree;
}

// With five sentences and keep 2: the first two, then "and 3 more".
QStringList summarized(const QStringList& sentences, int keep) {
  if (sentences.size() <= keep) return sentences;
  QStringList out = sentences.mid(0, keep);
  out << QStringLiteral("and %1 more").arg(sentences.size() - keep);
  return out;
}

Tree without(Tree tree, const QStringList& folders) {
  for (auto it = tree.begin(); it != tree.end();) {
    bool drop = false;
    // Through isUnder, an empty folder in the list drops every entry.
    for (const QString& f : folders) drop = drop || isUnder(it.key(), f);
    it = drop ? tree.erase(it) : std::next(it);
  }
  return tree;
}

}  // namespace qvo::faults
