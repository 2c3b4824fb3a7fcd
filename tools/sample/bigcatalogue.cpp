/*
 * Fills a copy of a shipped catalogue database with a large set of generated sample subjects and
 * their tasks, then moves the copy into place. writeBigCatalogue copies the catalogue to a ".part"
 * file, opens it with journaling off, drops the subject and task indexes inside one transaction,
 * and hands the handle to BigWriter. BigWriter inserts the lookup lists and volumes, then one
 * qvo_data row per subject followed by that subject's taches rows, drawing every choice from one
 * SampleRandom seeded from the options. Prepared wraps each statement and binds text without
 * copying, so BigWriter's row buffers must stay untouched until each row has run. The indexes are
 * then rebuilt, folder paths optionally go into config, and the commit and rename finish the file;
 * any failure removes the part file.
 */
#include "bigcatalogue.h"

#include "household.h"
#include "sampleio.h"
#include "samplerandom.h"

#include "store/connection.h"
#include "store/dberror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <set>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace qvo::sample {
namespace {

// Year of the last volume and the upper bound for every generated year; firstVolume_ counts back
// from it so the newest volume lands on it.
constexpr int kCurrentYear = 2024;

// Categories beyond the demo's, for a family that keeps everything.
const char* const kMoreCategories[] = {
    "Stationery",    "Garden",        "Hobbies",        "Sport",       "Charity",         "Children",
    "Pension",       "Savings",       "Loans",          "Mortgage",    "Electronics",     "Furniture",
    "Repairs",       "Holidays",      "Dental",         "Optician",    "Vehicles",        "Bicycles",
    "Music lessons", "Clubs",         "Donations",      "Subscriptions", "Memberships",   "Certificates",
    "Neighbourhood", "Utilities archive"};

// A prepared statement reused for every row; texts are bound from buffers
// that live until the row is written.
class Prepared {
 public:
  // Throws DbError carrying SQLite's message when the SQL does not compile.
  Prepared(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) fail();
  }
  ~Prepared() { sqlite3_finalize(stmt_); }
  Prepared(const Prepared&) = delete;
  Prepared& operator=(const Prepared&) = delete;

  // SQLITE_STATIC makes SQLite keep the pointer instead of copying, so the bound text must stay
  // unchanged and alive until run() steps; passing the size binds exactly that many bytes.
  void text(int pos, const std::string& s) { check(sqlite3_bind_text(stmt_, pos, s.data(), int(s.size()), SQLITE_STATIC)); }
  void text(int pos, const char* s) { check(sqlite3_bind_text(stmt_, pos, s, -1, SQLITE_STATIC)); }
  void integer(int pos, qint64 v) { check(sqlite3_bind_int64(stmt_, pos, v)); }
  void null(int pos) { check(sqlite3_bind_null(stmt_, pos)); }
  // Each statement here is an insert or update, so anything but SQLITE_DONE is an error; reset and
  // clear_bindings leave the statement unbound for the next row, so no stale buffer pointer is
  // carried over.
  void run() {
    if (sqlite3_step(stmt_) != SQLITE_DONE) fail();
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

 private:
  void check(int rc) {
    if (rc != SQLITE_OK) fail();
  }
  [[noreturn]] void fail() { throw DbError(QString::fromUtf8(sqlite3_errmsg(db_))); }
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// A list entry with its level: a subject of level L draws only from entries with sl >= L, so sl 3
// entries can appear with any subject and sl 1 only with level 1 subjects.
struct Named {
  std::string name;
  int sl;
};

template <class T>
const T& pickFrom(SampleRandom& rng, const std::vector<T>& items) {
  return items[std::size_t(rng.below(int(items.size())))];
}

void appendNumber(std::string& s, qint64 v, int width = 0) {
  char buffer[24];
  // "%0*lld" zero-pads to width, so width 3 turns 7 into "007", while the default 0 adds no
  // padding; 24 bytes hold any 64-bit value with its sign.
  std::snprintf(buffer, sizeof buffer, "%0*lld", width, static_cast<long long>(v));
  s += buffer;
}

// Writes every generated row; run() sets volumes_ and firstVolume_ before calling insertLists(),
// which reads them to make the volume rows, and order_ numbers subjects within one volume,
// restarting whenever lastVolumeIndex_ changes.
class BigWriter {
 public:
  BigWriter(sqlite3* db, const BigOptions& options) : db_(db), options_(options), rng_(options.seed) {}
  BigSummary run();

 private:
  void insertLists();
  void fileName(std::string& s);
  void clearRow();

  sqlite3* db_;
  // Held by reference, so the options must outlive the writer, as they do for the temporary made
  // in writeBigCatalogue.
  const BigOptions& options_;
  SampleRandom rng_;
  const WordPools& words_ = wordPools();
  std::vector<Named> categories_, organizations_, household_;
  // The entries of each list whose level is at least 1, 2 or 3.
  std::vector<Named> categoriesFrom_[4], organizationsFrom_[4];
  std::vector<std::string> boxes_;
  int volumes_ = 0;
  int firstVolume_ = 0;
  // Starts at -1 so the first subject, whose index is 0, always resets order_.
  int lastVolumeIndex_ = -1;
  int order_ = 0;
  qint64 tasks_ = 0;
  // Row buffers, reused.
  std::string keywords_, extra_, detail_, urls_, notes_, folio_, date_;
  // Tasks are gathered before their subject is written because each task row needs the subject's
  // rowid, known only after the subject insert.
  struct TaskRow {
    std::string text, objects;
    const char* importance;
    const char* place;
    bool done;
  };
  std::vector<TaskRow> rowTasks_;
};

void BigWriter::insertLists() {
  for (const LevelledName& c : sampleCategories()) categories_.push_back({c.name, c.sl});
  for (std::size_t k = 0; k < std::size(kMoreCategories); ++k)
    categories_.push_back({kMoreCategories[k], k % 9 == 4 ? 2 : 3});
  std::set<QString> taken;  // names compare without regard to case in the catalogue
  for (const LevelledName& o : sampleOrganizations()) {
    organizations_.push_back({o.name, o.sl});
    taken.insert(QString::fromUtf8(o.name).toCaseFolded());
    // The first five shipped organizations also form the household, the likely addressees.
    if (organizations_.size() <= 5) household_.push_back({o.name, o.sl});
  }
  for (const char* w : words_.organizationWords)
    for (const char* k : words_.organizationKinds) {
      const std::string name = std::string(w) + ' ' + k;
      // Combined names stop once the list holds 300 entries and are skipped when their case-folded
      // form is already taken, since the catalogue treats names differing only in case as equal.
      if (organizations_.size() >= 300 || !taken.insert(QString::fromStdString(name).toCaseFolded()).second) continue;
      const int r = rng_.below(100);
      organizations_.push_back({name, r < 90 ? 3 : r < 97 ? 2 : 1});
    }
  for (int b = 1; b <= 200; ++b) {
    std::string code = "BOX ";
    // Gives codes "BOX 001" through "BOX 200".
    appendNumber(code, b, 3);
    boxes_.push_back(code);
  }
  // Slot 0 of each array stays empty; slot L holds the entries with sl >= L, so slot 1 holds the
  // whole list.
  for (int level = 1; level <= 3; ++level) {
    for (const Named& c : categories_)
      if (c.sl >= level) categoriesFrom_[level].push_back(c);
    for (const Named& o : organizations_)
      if (o.sl >= level) organizationsFrom_[level].push_back(o);
  }
  Prepared category(db_, "insert into categorie(categorie, sl) values (?1, ?2)");
  for (const Named& c : categories_) {
    category.text(1, c.name);
    category.integer(2, c.sl);
    category.run();
  }
  Prepared organization(db_, "insert into organisme(organisme, sl) values (?1, ?2)");
  for (const Named& o : organizations_) {
    organization.text(1, o.name);
    organization.integer(2, o.sl);
    organization.run();
  }
  Prepared box(db_, "insert into conteneurs(code_conteneur) values (?1)");
  for (const std::string& b : boxes_) {
    box.text(1, b);
    box.run();
  }
  Prepared place(db_, "insert into lieux(lieu) values (?1)");
  for (const char* p : samplePlaces()) {
    place.text(1, p);
    place.run();
  }
  Prepared special(db_, "insert into special_keywords(mot_cle, sl) values (?1, ?2)");
  std::vector<Named> specials;
  for (const LevelledName& k : sampleSpecialKeywords()) specials.push_back({k.name, k.sl});
  for (const char* k : {"Paid", "To pay", "Keep ten years", "Tax year"}) specials.push_back({k, 3});
  for (const Named& k : specials) {
    special.text(1, k.name);
    special.integer(2, k.sl);
    special.run();
  }
  Prepared volume(db_, "insert into volumes(volume, Nb_Disques, date_creation) values (?1, ?2, ?3)");
  // One volume per year from firstVolume_, each created on the second of January.
  for (int v = 0; v < volumes_; ++v) {
    const int year = firstVolume_ + v;
    std::string created = std::to_string(year) + "-01-02 09:30:00";
    volume.integer(1, year);
    // The last volume gets no disks, matching the subject loop, which gives disk numbers only to
    // subjects outside the last volume.
    volume.integer(2, v + 1 == volumes_ ? 0 : 2);
    volume.text(3, created);
    volume.run();
  }
}

// Appends one name drawn four ways by kind: 0–3 document, topic and number, 4–5 a dated scan
// ending ".pdf", 6–7 an "IMG_" number ending ".jpg", 8–9 topic and qualifier; the scan and image
// branches return early so they skip the extension appended for the other two.
void BigWriter::fileName(std::string& s) {
  const int kind = rng_.below(10);
  if (kind < 4) {
    s += pickFrom(rng_, words_.documents);
    s += ' ';
    s += pickFrom(rng_, words_.topics);
    s += ' ';
    appendNumber(s, rng_.between(1, 30));
  } else if (kind < 6) {
    s += "scan_";
    appendNumber(s, rng_.between(2000, kCurrentYear));
    s += '-';
    appendNumber(s, rng_.between(1, 12), 2);
    s += '-';
    appendNumber(s, rng_.between(1, 28), 2);
    s += '_';
    appendNumber(s, rng_.between(1, 99), 2);
    s += ".pdf";
    return;
  } else if (kind < 8) {
    s += "IMG_";
    appendNumber(s, rng_.between(1000, 9999));
    s += ".jpg";
    return;
  } else {
    s += pickFrom(rng_, words_.topics);
    s += ' ';
    s += pickFrom(rng_, words_.qualifiers);
  }
  s += pickFrom(rng_, words_.extensions);
}

// Runs at the start of each subject, after the previous subject and its tasks have been stepped,
// so no statement still points into these buffers when they are emptied.
void BigWriter::clearRow() {
  keywords_.clear();
  extra_.clear();
  detail_.clear();
  urls_.clear();
  notes_.clear();
  folio_.clear();
  date_.clear();
  rowTasks_.clear();
}

BigSummary BigWriter::run() {
  const qint64 n = options_.subjects;
  // One volume per 2500 subjects, kept between 3 and 40: 100000 subjects give 40, 1000 give 3.
  volumes_ = int(std::clamp<qint64>(n / 2500, 3, 40));
  firstVolume_ = kCurrentYear - volumes_ + 1;
  insertLists();

  Prepared subject(db_,
                   "insert into qvo_data(volume, num_ordre, categorie, organisme, organisme_to, mots_cles, "
                   "mots_cles_supp, detail_contenu, securite, suivi, annee, code_conteneur, folio, num_dvd, end_dvd, "
                   "supprime, source, urls, secret_data, notes, insert_date) values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
                   "?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21)");
  Prepared task(db_,
                "insert into taches(tache, id_sujet, importance, lieu, objets_requis, terminee) values (?1, ?2, ?3, "
                "?4, ?5, ?6)");
  static const char* const kImportance[] = {"A", "B", "C", "D"};
  static const char* const kSources[] = {"User", "Folder", "File"};

  for (qint64 i = 0; i < n; ++i) {
    clearRow();
    // Splits subjects evenly and in order over the volumes: with n = 10 and 3 volumes, i 0–3 go to
    // index 0, 4–6 to 1 and 7–9 to 2.
    const int volumeIndex = int(i * volumes_ / n);
    const bool hasVolume = !rng_.chance(1) || rng_.chance(50);  // about one in two hundred has no folder
    const int year = firstVolume_ + volumeIndex;
    if (volumeIndex != lastVolumeIndex_) {
      lastVolumeIndex_ = volumeIndex;
      order_ = 0;
    }
    // Most subjects are free; a subject uses only lists it may be seen with.
    const int r = rng_.below(100);
    // About 85 in 100 subjects get level 3, 10 get level 2 and 5 get level 1.
    const int level = r < 85 ? 3 : r < 95 ? 2 : 1;
    const Named& category = pickFrom(rng_, categoriesFrom_[level]);
    const Named& author = pickFrom(rng_, organizationsFrom_[level]);
    // The addressee comes from the household list or from the same level-filtered organizations as
    // the author.
    const Named& addressee = rng_.chance(60) ? pickFrom(rng_, household_) : pickFrom(rng_, organizationsFrom_[level]);
    const int sourceRoll = rng_.below(100);
    // Rolls below 50 give "User", 50–84 "Folder", 85–99 "File"; the index selects from kSources.
    const int source = sourceRoll < 50 ? 0 : sourceRoll < 85 ? 1 : 2;
    const bool trashed = rng_.chance(2);
    bool followed = rng_.chance(5);

    keywords_ += pickFrom(rng_, words_.documents);
    keywords_ += ' ';
    keywords_ += pickFrom(rng_, words_.topics);
    if (rng_.chance(70)) {
      keywords_ += ' ';
      keywords_ += pickFrom(rng_, words_.qualifiers);
    }
    // "File" subjects carry the ".pdf" suffix in their keywords and never get content lines below.
    if (source == 2) keywords_ += ".pdf";
    if (!rng_.chance(35)) {
      const int lines = rng_.between(1, 4);
      for (int l = 0; l < lines; ++l) {
        extra_ += rng_.chance(50) ? pickFrom(rng_, words_.extras) : pickFrom(rng_, words_.topics);
        extra_ += "\r\n";
      }
    }
    if (source != 2 && !rng_.chance(25)) {
      const int lines = rng_.between(1, 40);
      for (int l = 0; l < lines; ++l) {
        if (l > 0 && rng_.chance(12)) {
          detail_ += "Folder : ";
          detail_ += pickFrom(rng_, words_.folders);
        } else {
          fileName(detail_);
        }
        detail_ += "\r\n";
      }
    }
    if (rng_.chance(10)) {
      const int lines = rng_.between(1, 2);
      for (int l = 0; l < lines; ++l) {
        urls_ += "https://";
        // Spaces in the topic become hyphens so it can stand as a host name.
        for (const char* c = pickFrom(rng_, words_.topics); *c; ++c) urls_ += *c == ' ' ? '-' : *c;
        urls_ += ".example/account/";
        appendNumber(urls_, rng_.between(1000, 99999));
        urls_ += "\r\n";
      }
    }
    if (rng_.chance(20)) {
      const int lines = rng_.between(1, 3);
      for (int l = 0; l < lines; ++l) {
        if (l > 0) notes_ += "\r\n";
        notes_ += pickFrom(rng_, words_.notes);
      }
    }
    if (!trashed && rng_.chance(3)) {
      const int count = rng_.between(1, 3);
      // The tasks are consecutive entries from a random start, wrapping with the modulo: with five
      // tasks, start 4 and count 3 picks 4, 0 and 1.
      const int first = rng_.below(int(words_.tasks.size()));
      for (int t = 0; t < count; ++t) {
        TaskRow row{words_.tasks[std::size_t((first + t) % int(words_.tasks.size()))], {},
                    kImportance[rng_.below(4)], pickFrom(rng_, samplePlaces()), rng_.chance(60)};
        if (rng_.chance(30)) row.objects = std::string(pickFrom(rng_, words_.documents)) + "\r\nPen";
        // A subject with any unfinished task is always marked as followed.
        followed = followed || !row.done;
        rowTasks_.push_back(std::move(row));
      }
    }

    if (hasVolume) {
      subject.integer(1, year);
      // Only subjects with a volume consume an order number, so numbering within a volume has no
      // gaps.
      subject.integer(2, ++order_);
    } else {
      subject.null(1);
      subject.null(2);
    }
    subject.text(3, category.name);
    subject.text(4, author.name);
    subject.text(5, addressee.name);
    subject.text(6, keywords_);
    subject.text(7, extra_);
    subject.text(8, detail_);
    subject.integer(9, level);
    subject.integer(10, followed ? -1 : 0);
    // With a volume the year is that volume's year or, in 10 cases in 100, the year before;
    // without one it is any year from 1995 on.
    subject.integer(11, hasVolume ? (rng_.chance(10) ? year - 1 : year) : rng_.between(1995, kCurrentYear));
    if (rng_.chance(60)) {
      subject.text(12, pickFrom(rng_, boxes_));
      if (rng_.chance(80)) {
        appendNumber(folio_, rng_.between(1, 400));
        subject.text(13, folio_);
      } else {
        subject.null(13);
      }
    } else {
      subject.null(12);
      subject.null(13);
    }
    if (hasVolume && volumeIndex + 1 < volumes_ && rng_.chance(50)) {
      // Volume index v owns disks 2v+1 and 2v+2: for index 2 the first disk is 5 or 6, and the end
      // disk is the same or one more.
      const int disk = 2 * volumeIndex + 1 + rng_.below(2);
      subject.integer(14, disk);
      subject.integer(15, disk + (rng_.chance(10) ? 1 : 0));
    } else {
      subject.null(14);
      subject.null(15);
    }
    subject.integer(16, trashed ? -1 : 0);
    subject.text(17, kSources[source]);
    subject.text(18, urls_);
    subject.text(19, "");
    subject.text(20, notes_);
    date_ = std::to_string(hasVolume ? year : kCurrentYear);
    date_ += '-';
    // The month follows the subject's position within its volume: with n = 10 and 3 volumes, i = 5
    // gives 15 % 10 = 5, then 5 * 12 / 10 = 6, so month "07"; the result always stays within
    // 01–12.
    appendNumber(date_, 1 + int((i * volumes_ % n) * 12 / n), 2);
    date_ += '-';
    appendNumber(date_, rng_.between(1, 28), 2);
    date_ += ' ';
    appendNumber(date_, rng_.between(8, 22), 2);
    date_ += ':';
    appendNumber(date_, rng_.below(60), 2);
    date_ += ":00";
    subject.text(21, date_);
    subject.run();

    if (!rowTasks_.empty()) {
      // The rowid of the subject just inserted, since no other insert runs between subject.run()
      // and this call.
      const qint64 id = sqlite3_last_insert_rowid(db_);
      for (const TaskRow& t : rowTasks_) {
        task.text(1, t.text);
        task.integer(2, id);
        task.text(3, t.importance);
        task.text(4, t.place);
        task.text(5, t.objects);
        task.integer(6, t.done ? -1 : 0);
        task.run();
        ++tasks_;
      }
    }
  }
  BigSummary summary;
  summary.subjects = n;
  summary.tasks = tasks_;
  summary.volumes = volumes_;
  // Reported as the current volume because the last volume made is firstVolume_ + volumes_ - 1,
  // which equals kCurrentYear.
  summary.currentVolume = kCurrentYear;
  return summary;
}

// Runs one or more statements; the error text comes from sqlite3_exec when given, otherwise from
// the connection, and is freed before DbError is thrown.
void exec(sqlite3* db, const QString& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
    const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(db));
    sqlite3_free(error);
    throw DbError(message);
  }
}

// The statements that make the indexes of the subject and task tables: they
// are dropped while the rows go in and made again once, which is much faster.
QStringList indexStatements(sqlite3* db) {
  QStringList out;
  sqlite3_stmt* s = nullptr;
  // The "sql is not null" filter leaves out indexes SQLite makes by itself, which cannot be
  // dropped or recreated from text.
  if (sqlite3_prepare_v2(db,
                         "select sql from sqlite_master where type = 'index' and sql is not null and tbl_name in "
                         "('qvo_data', 'taches') order by name",
                         -1, &s, nullptr) != SQLITE_OK)
    throw DbError(QString::fromUtf8(sqlite3_errmsg(db)));
  while (sqlite3_step(s) == SQLITE_ROW) out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  sqlite3_finalize(s);
  return out;
}

// The name in "CREATE [UNIQUE] INDEX name ON ...".
QString indexName(const QString& createSql) {
  // simplified() collapses whitespace, so "CREATE UNIQUE  INDEX ix_a ON t(x)" yields "ix_a"; when
  // the upper-case word INDEX is absent or last, an empty string comes back.
  const QStringList words = createSql.simplified().split(u' ');
  const qsizetype at = words.indexOf(QStringLiteral("INDEX"));
  return at >= 0 && at + 1 < words.size() ? words[at + 1] : QString();
}

}  // namespace

BigSummary writeBigCatalogue(const BigOptions& options) {
  // Zero or negative counts are refused before any file is touched.
  if (options.subjects < 1) throw SampleError(QStringLiteral("The number of subjects must be at least 1"));
  const QString target = prepareOutput(options.out, false);
  const QString part = target + QStringLiteral(".part");
  QString root;
  if (!options.bases.isEmpty()) {
    // Only the skeleton the organizer looks for: the three bases and the
    // current volume's folder; subject folders are not made.
    makeFolder(options.bases);
    // The folder is made first because canonicalFilePath() returns an empty string for a path that
    // does not exist.
    root = QFileInfo(options.bases).canonicalFilePath();
  }
  // All writing goes to the part file, so the target is replaced only after the whole build
  // succeeds.
  copyCatalogue(options.shippedCatalogue, part);
  BigSummary summary;
  try {
    Connection c;
    c.open(catalogueSettings(part));
    sqlite3* db = c.handle();
    // A file nobody else sees yet: no journal, no waiting for the disk.
    exec(db, QStringLiteral("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = -262144; "
                            "PRAGMA temp_store = MEMORY;"));
    // The index definitions are read before they are dropped, so the same text can recreate them
    // after the rows are in.
    const QStringList indexes = indexStatements(db);
    exec(db, QStringLiteral("BEGIN;"));
    for (const QString& sql : indexes)
      exec(db, QStringLiteral("DROP INDEX %1;").arg(indexName(sql)));
    summary = BigWriter(db, options).run();
    // Building each index once over all rows replaces updating it on every insert.
    for (const QString& sql : indexes) exec(db, sql + u';');
    if (!root.isEmpty()) {
      const QString common = root + QStringLiteral("/common"), archive = root + QStringLiteral("/archive"),
                    backup = root + QStringLiteral("/backup");
      for (const QString& f : {archive, backup}) makeFolder(f);
      // Of the current volume's tree, only the folder named after its year is made.
      makeFolder(common + u'/' + QString::number(summary.currentVolume));
      sqlite3_stmt* s = nullptr;
      if (sqlite3_prepare_v2(db, "update config set base_path = ?1, archive_path = ?2, db_backup_path = ?3", -1, &s,
                             nullptr) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(db)));
      const QByteArray paths[] = {common.toUtf8(), archive.toUtf8(), backup.toUtf8()};
      for (int k = 0; k < 3; ++k) sqlite3_bind_text(s, k + 1, paths[k].constData(), int(paths[k].size()), SQLITE_STATIC);
      const int rc = sqlite3_step(s);
      sqlite3_finalize(s);
      if (rc != SQLITE_DONE) throw DbError(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    // Restoring journal_mode DELETE after the commit leaves the file in its usual mode for later
    // users.
    exec(db, QStringLiteral("COMMIT; PRAGMA journal_mode = DELETE;"));
  } catch (...) {
    // Removes the part file whatever failed, including a failed copy of the catalogue, then passes
    // the same exception on.
    QFile::remove(part);
    throw;
  }
  // The connection belongs to the try block, so it is already closed when the part file is
  // renamed.
  if (!QFile::rename(part, target)) {
    QFile::remove(part);
    throw SampleError(QStringLiteral("Cannot write %1").arg(target));
  }
  summary.file = target;
  return summary;
}

}  // namespace qvo::sample
