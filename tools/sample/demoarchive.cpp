/*
 * Builds the newcomers' sample archive in a hidden staging folder beside the target, fills a
 * copied catalogue there, then renames the staging folder into place. DemoWriter first plans every
 * subject in memory from the household templates and a seeded random source: the paper-only ones
 * first, then each volume's. It then walks that plan in order, writing each volume subject's small
 * files, building its files keywords from what was written, and inserting the row with its tasks.
 * All catalogue writes sit in one transaction, and any exception rolls it back and lets the
 * staging folder be removed.
 */
#include "demoarchive.h"

#include "household.h"
#include "sampleio.h"
#include "samplerandom.h"
#include "tinyfiles.h"

#include "store/connection.h"
#include "store/dberror.h"
#include "store/statement.h"
#include "store/statements.h"
#include "subjects/fileskeywords.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace qvo::sample {
namespace {

// Memo lines as the organizer stores them: each line followed by CR LF.
QString memoText(const QStringList& lines) { return FilesKeywordsText(lines); }

// Fixed seed of rng_. The plan, the file contents and the rows depend on this seed and on the
// order of rng_ calls, so adding, removing or moving a draw changes every later subject.
constexpr std::uint64_t kSeed = 20240917;
// The sample is looked at in early November of the current volume's year.
constexpr int kLastMonthOfCurrentVolume = 10;
// Index into kDemoVolumes of the current volume. The other two indexes are archived volumes: their
// folders live under archive, and they get backup disks.
constexpr int kCurrentIndex = 2;

// A school term for {T} keywords: its label and the month its subject is dated in. planVolume
// takes the first count entries, so a {T} template's count must not exceed three.
struct Term {
  const char* name;
  int month;
};
const Term kTerms[] = {{"spring term", 4}, {"summer term", 7}, {"autumn term", 12}};

constexpr ParamType U = ParamType::Untyped;

// Every column written, the dates included, so that two runs give the same rows.
const StatementDef kNewSubject{
    "sample_new_subject",
    "insert into qvo_data(volume, num_ordre, categorie, organisme, organisme_to, mots_cles, mots_cles_supp, "
    "detail_contenu, securite, suivi, annee, code_conteneur, folio, num_dvd, end_dvd, supprime, source, urls, "
    "secret_data, notes, insert_date) values (:vvolume, :vnum_ordre, :vcategorie, :vorganisme, :vorganisme_to, "
    ":vmots_cles, :vmots_cles_supp, :vdetail_contenu, :vsecurite, :vsuivi, :vannee, :vcode_conteneur, :vfolio, "
    ":vnum_dvd, :vend_dvd, :vsupprime, :vsource, :vurls, :vsecret_data, :vnotes, :vinsert_date);",
    {{"vvolume", U}, {"vnum_ordre", U}, {"vcategorie", U}, {"vorganisme", U}, {"vorganisme_to", U},
     {"vmots_cles", U}, {"vmots_cles_supp", U}, {"vdetail_contenu", U}, {"vsecurite", U}, {"vsuivi", U},
     {"vannee", U}, {"vcode_conteneur", U}, {"vfolio", U}, {"vnum_dvd", U}, {"vend_dvd", U}, {"vsupprime", U},
     {"vsource", U}, {"vurls", U}, {"vsecret_data", U}, {"vnotes", U}, {"vinsert_date", U}},
    CursorKind::Forward};

const StatementDef kNewVolume{
    "sample_new_volume",
    "insert into volumes(volume, Nb_Disques, date_creation) values (:vvolume, :vnb_disques, :vdate_creation);",
    {{"vvolume", U}, {"vnb_disques", U}, {"vdate_creation", U}},
    CursorKind::Forward};

// Reads back the id of the subject just inserted. insertSubject runs it right after each insert,
// inside the same transaction, and relies on the new row having the highest id.
const StatementDef kLastId{"sample_last_id", "select max(id) as last_id from qvo_data;", {}, CursorKind::Forward};
// Returns one row per broken foreign key. run opens it after the commit and treats any row as
// failure.
const StatementDef kForeignKeys{"sample_foreign_keys", "pragma foreign_key_check;", {}, CursorKind::Static};

QString text(const char* s) { return QString::fromUtf8(s); }

// Text stored in the source column. User falls through to the shared return, so every enum value
// yields a name.
QString sourceName(SubjectSource s) {
  switch (s) {
    case SubjectSource::Folder: return QStringLiteral("Folder");
    case SubjectSource::File: return QStringLiteral("File");
    case SubjectSource::User: break;
  }
  return QStringLiteral("User");
}

// One task of a subject, already expanded. done decides whether end_task runs right after
// insert_task.
struct PlannedTask {
  QString text;
  QString importance;
  QString place;
  QString objects;
  bool done = false;
};

// Everything needed to write one subject, filled before any row or file is written. order is the
// 1-based position inside the volume after sorting by date. dvdFrom and dvdTo stay 0, which is
// written as null, for the current volume and for papers.
struct Planned {
  const SubjectTemplate* kind = nullptr;
  int volumeIndex = -1;  // -1: a paper-only subject
  int order = 0;
  int year = 0;
  int month = 1;
  int day = 1;
  QString label;  // what {M}, {Q} or {T} stands for
  QString keywords;
  QString category, author, addressee;
  int level = 3;
  QString box;
  int folio = 0;
  int dvdFrom = 0, dvdTo = 0;
  bool followed = false;
  bool trashed = false;
  bool buildKeywords = false;
  SubjectSource source = SubjectSource::User;
  QStringList extra, urls, notes, files;
  std::vector<PlannedTask> tasks;
  QString insertDate;
};

// Fills one open catalogue and one staging folder; run is the only entry point and prepares the
// statements before anything uses them. The planning methods draw from rng_ in a fixed order and
// append to planned_. The writing methods read planned_ and add to summary_.
class DemoWriter {
 public:
  DemoWriter(const QString& staging, const QString& folder, Connection& db)
      : staging_(staging), folder_(folder), db_(db), rng_(kSeed) {}

  DemoSummary run();

 private:
  // Builds a statement from the shared definitions by name. An unknown name throws SampleError
  // rather than yielding a null statement.
  std::unique_ptr<Statement> named(const char* name) {
    const StatementDef* def = findStatement(name);
    if (!def) throw SampleError(QStringLiteral("No statement %1").arg(text(name)));
    return std::make_unique<Statement>(db_, *def);
  }
  // Binds each listed parameter by name and executes once, so one prepared statement serves every
  // row of a loop.
  static void exec(Statement& s, std::initializer_list<std::pair<const char*, QVariant>> values) {
    for (const auto& [name, value] : values) s.ParamByName(text(name)) = value;
    s.ExecSQL();
  }

  QString expand(const char* pattern, const Planned& p) const;
  int levelOf(const QString& name, const std::vector<LevelledName>& list) const;
  void insertLists();
  void insertVolumes();
  void planVolume(int index);
  void planPapers();
  void finishPlan(Planned& p, const SubjectTemplate& t, bool lastOfKind);
  QString subjectFolder(const Planned& p) const;
  void writeFiles(Planned& p, QString* detail);
  QByteArray fileContent(const QString& name, const Planned& p);
  void insertSubject(const Planned& p, const QString& detail);

  QString staging_;
  QString folder_;
  Connection& db_;
  SampleRandom rng_;
  std::vector<Planned> planned_;
  QMap<QString, int> folios_;
  std::unique_ptr<Statement> newSubject_, lastId_, insertTask_, endTask_;
  // The included extensions, read once, when the first files keywords are built.
  std::optional<IncludedExtensions> included_;
  DemoSummary summary_;
};

// Replaces every placeholder in a template: {M}, {Q} and {T} all take label, and {P} is the year
// before. For a 2023 subject, 'Income tax return {P}' becomes 'Income tax return 2022'. {K} takes
// keywords as they stand, so it is only useful once keywords are expanded.
QString DemoWriter::expand(const char* pattern, const Planned& p) const {
  QString s = text(pattern);
  s.replace(QStringLiteral("{M}"), p.label);
  s.replace(QStringLiteral("{Q}"), p.label);
  s.replace(QStringLiteral("{T}"), p.label);
  s.replace(QStringLiteral("{Y}"), QString::number(p.year));
  s.replace(QStringLiteral("{P}"), QString::number(p.year - 1));
  s.replace(QStringLiteral("{K}"), p.keywords);
  return s;
}

// Looks a name up by exact text. A template naming a category or organization absent from the
// lists stops the whole run.
int DemoWriter::levelOf(const QString& name, const std::vector<LevelledName>& list) const {
  for (const LevelledName& l : list)
    if (text(l.name) == name) return l.sl;
  throw SampleError(QStringLiteral("%1 is not in the sample lists").arg(name));
}

// Fills the pick lists before any subject refers to them. Special keyword levels are passed as
// text, the others as numbers.
void DemoWriter::insertLists() {
  auto category = named("req_insert_categorie");
  for (const LevelledName& c : sampleCategories()) exec(*category, {{"vcategorie", text(c.name)}, {"vsl", c.sl}});
  auto organization = named("req_insert_organisme");
  for (const LevelledName& o : sampleOrganizations())
    exec(*organization, {{"vorganisme", text(o.name)}, {"vsl", o.sl}});
  auto special = named("insert_special_keyword");
  for (const LevelledName& k : sampleSpecialKeywords())
    exec(*special, {{"vmotcle", text(k.name)}, {"vsl", QString::number(k.sl)}});
  auto place = named("insert_lieu");
  for (const char* p : samplePlaces()) exec(*place, {{"vlieu", text(p)}});
}

// Volume rows for the three years, each dated 2 January of its year at 09:30. The current volume
// has no disk yet.
void DemoWriter::insertVolumes() {
  Statement volume(db_, kNewVolume);
  for (int i = 0; i < 3; ++i) {
    const int v = kDemoVolumes[i];
    // Archived volumes were burnt on two backup disks each.
    exec(volume, {{"vvolume", v},
                  {"vnb_disques", i == kCurrentIndex ? 0 : 2},
                  {"vdate_creation", QStringLiteral("%1-01-02 09:30:00").arg(v)}});
  }
}

// Completes a planned subject once its volume, date and label are set. keywords is expanded first
// because box, file and task texts may contain {K}. Special keywords are always kept, while other
// extra keywords survive with a 70% chance each. For repeated kinds, URLs and notes appear on some
// occurrences only, and tasks appear only on the last occurrence in the volume.
void DemoWriter::finishPlan(Planned& p, const SubjectTemplate& t, bool lastOfKind) {
  const bool repeated = t.count > 1;
  p.kind = &t;
  p.keywords = expand(t.keywords, p);
  p.category = text(t.category);
  p.author = text(t.author);
  p.addressee = text(t.addressee);
  // The level is the lowest of the template's and the three listed levels. For example, a level-3
  // template in Health (level 2) ends at level 2.
  p.level = std::min({t.level, levelOf(p.category, sampleCategories()), levelOf(p.author, sampleOrganizations()),
                      levelOf(p.addressee, sampleOrganizations())});
  p.source = t.source;
  if (t.box) p.box = expand(t.box, p);
  for (const char* e : t.extraKeywords) {
    const QString line = text(e);
    bool special = false;
    for (const LevelledName& k : sampleSpecialKeywords()) special = special || line == text(k.name);
    if (special || rng_.chance(70)) p.extra << line;
  }
  if (!t.urls.empty() && (!repeated || rng_.chance(50)))
    for (const char* u : t.urls) p.urls << text(u);
  if (!t.notes.empty() && (!repeated || rng_.chance(30)))
    for (const char* n : t.notes) p.notes << text(n);
  for (const char* f : t.files) p.files << expand(f, p);
  const bool current = p.volumeIndex == kCurrentIndex;
  if (!t.tasks.empty() && (!repeated || lastOfKind)) {
    for (std::size_t k = 0; k < t.tasks.size(); ++k) {
      const TaskTemplate& tt = t.tasks[k];
      PlannedTask task{expand(tt.text, p), QString(QChar::fromLatin1(tt.importance)), text(tt.place),
                       expand(tt.objects, p)};
      // Old volumes' tasks are mostly done; the current volume's are the to-do list.
      task.done = current ? (k > 0 && rng_.chance(50)) : !(p.volumeIndex == 1 && rng_.chance(25));
      // An open task marks the subject as followed, and an open task of importance A adds Urgent
      // once.
      if (!task.done) {
        p.followed = true;
        if (tt.importance == 'A' && !p.extra.contains(QStringLiteral("Urgent"))) p.extra << QStringLiteral("Urgent");
      }
      p.tasks.push_back(task);
    }
  }
  // A subject with no open task can still be followed: 8% of the time in the current volume, 2%
  // elsewhere.
  if (!p.followed) p.followed = rng_.chance(current ? 8 : 2);
  // Only repeated kinds without tasks can be trashed, and a trashed subject is never followed.
  if (repeated && p.tasks.empty() && rng_.chance(5)) {
    p.trashed = true;
    p.followed = false;
  }
  // buildKeywords decides whether writeFiles fills detail_contenu.
  switch (t.source) {
    case SubjectSource::File: p.buildKeywords = false; break;  // the cataloguer writes none for a file
    case SubjectSource::Folder: p.buildKeywords = rng_.chance(92); break;
    case SubjectSource::User: p.buildKeywords = rng_.chance(60); break;
  }
  // The insert time is the subject's date at an hour from between(18, 22), with random minutes and
  // seconds, each zero-padded to two digits, e.g. 2023-03-14 19:05:42.
  p.insertDate = QStringLiteral("%1 %2:%3:%4")
                     .arg(QDate(p.year, p.month, p.day).toString(Qt::ISODate))
                     .arg(rng_.between(18, 22), 2, 10, QChar(u'0'))
                     .arg(rng_.below(60), 2, 10, QChar(u'0'))
                     .arg(rng_.below(60), 2, 10, QChar(u'0'));
}

// Each template whose volume mask has bit index set gives one or more dated occurrences. These are
// sorted by date and then numbered, checked and given folios and disks.
void DemoWriter::planVolume(int index) {
  const int year = kDemoVolumes[index];
  std::vector<Planned> items;
  for (const SubjectTemplate& t : sampleSubjects()) {
    if (!(t.volumes & (1u << index))) continue;
    const QString keywords = text(t.keywords);
    std::vector<std::pair<int, QString>> occurrences;  // month, label
    if (keywords.contains(QStringLiteral("{M}"))) {
      // Since offset is below step, the largest index is at most count*step-1, which stays inside
      // kMonths for any count up to 12. For example, count 6 gives step 2 and offset 0 or 1, so
      // months 1, 3, …, 11 or 2, 4, …, 12.
      const int step = 12 / t.count;
      const int offset = rng_.below(step);
      for (int k = 0; k < t.count; ++k) occurrences.emplace_back(offset + k * step + 1, text(kMonths[offset + k * step]));
    } else if (keywords.contains(QStringLiteral("{Q}"))) {
      // Quarters are dated in their last month: Q1 in March, Q4 in December.
      for (int q = 1; q <= t.count; ++q) occurrences.emplace_back(3 * q, QStringLiteral("Q%1").arg(q));
    } else if (keywords.contains(QStringLiteral("{T}"))) {
      for (int k = 0; k < t.count; ++k) occurrences.emplace_back(kTerms[k].month, text(kTerms[k].name));
    } else {
      // A kind without a period placeholder occurs once, in a random month. In the current volume
      // that month is at most October.
      occurrences.emplace_back(rng_.between(1, index == kCurrentIndex ? kLastMonthOfCurrentVolume : 12), QString());
    }
    // The current volume is seen in November, so later occurrences are dropped; the Q4 water bill
    // never appears there.
    if (index == kCurrentIndex)
      std::erase_if(occurrences, [](const auto& o) { return o.first > kLastMonthOfCurrentVolume; });
    // A few months of a repeated kind are missing, as in any real archive.
    if (occurrences.size() > 1)
      std::erase_if(occurrences, [this](const auto&) { return rng_.chance(6); });
    for (std::size_t k = 0; k < occurrences.size(); ++k) {
      Planned p;
      p.volumeIndex = index;
      p.year = year;
      p.month = occurrences[k].first;
      p.day = rng_.between(1, 28);
      p.label = occurrences[k].second;
      // Only the last remaining occurrence is told it is last, so a repeated kind's tasks land on
      // its latest subject.
      finishPlan(p, t, k + 1 == occurrences.size());
      items.push_back(std::move(p));
    }
  }
  // stable_sort keeps template order for subjects sharing a date, which keeps the numbering
  // repeatable.
  std::stable_sort(items.begin(), items.end(),
                   [](const Planned& a, const Planned& b) { return std::pair(a.month, a.day) < std::pair(b.month, b.day); });
  QSet<QString> seen;
  const int n = int(items.size());
  for (int i = 0; i < n; ++i) {
    Planned& p = items[std::size_t(i)];
    p.order = i + 1;
    // Keywords must be unique within a volume, ignoring case; a duplicate stops the run.
    if (seen.contains(p.keywords.toCaseFolded()))
      throw SampleError(QStringLiteral("Two sample subjects of %1 share the keywords %2").arg(year).arg(p.keywords));
    seen.insert(p.keywords.toCaseFolded());
    // Folios count up per box across the whole sample. Papers are planned first, so they take the
    // first folios of their boxes.
    if (!p.box.isEmpty()) p.folio = ++folios_[p.box];
    if (index != kCurrentIndex) {
      // The volume fills two disks; the subject in the middle spans both.
      const int first = 2 * index + 1;
      // The subject in the middle spans both disks. With n = 10 on the first volume, i 0 to 4 sit
      // on disk 1, i 5 runs from disk 1 to 2, and i 6 to 9 sit on disk 2.
      p.dvdFrom = i <= n / 2 ? first : first + 1;
      p.dvdTo = i < n / 2 ? first : first + 1;
    }
  }
  for (Planned& p : items) planned_.push_back(std::move(p));
}

// Paper-only subjects get no volume, files or tasks, and their level follows the same minimum
// rule. day starts at 2, so the seven papers of samplePapers are dated 2 to 8 January of the first
// volume's year.
void DemoWriter::planPapers() {
  int day = 2;
  for (const PaperTemplate& t : samplePapers()) {
    Planned p;
    p.year = t.year;
    p.keywords = text(t.keywords);
    p.category = text(t.category);
    p.author = text(t.author);
    p.addressee = text(t.addressee);
    p.level = std::min({t.level, levelOf(p.category, sampleCategories()), levelOf(p.author, sampleOrganizations()),
                        levelOf(p.addressee, sampleOrganizations())});
    p.box = text(t.box);
    p.folio = ++folios_[p.box];
    if (t.extraKeywords) p.extra << text(t.extraKeywords);
    // Catalogued on the first evenings, before the first volume filled up.
    p.insertDate = QStringLiteral("%1-01-%2 20:15:00").arg(kDemoVolumes[0]).arg(day++, 2, 10, QChar(u'0'));
    planned_.push_back(std::move(p));
  }
}

// Path of a volume subject's folder under staging. For example, volume index 1 and order 7 give
// archive/2023/2023-07. It is only called for subjects with a volume.
QString DemoWriter::subjectFolder(const Planned& p) const {
  const QString volume = QString::number(kDemoVolumes[p.volumeIndex]);
  const QString base = p.volumeIndex == kCurrentIndex ? QStringLiteral("common") : QStringLiteral("archive");
  return QStringLiteral("%1/%2/%2-%3").arg(base, volume).arg(p.order, 2, 10, QChar(u'0'));
}

// Picks small content by extension. amount is drawn on every call, even when unused, so the number
// of draws does not depend on the kind; a draw of 12345 gives 123.45.
QByteArray DemoWriter::fileContent(const QString& name, const Planned& p) {
  const QString extension = extensionOf(name).toLower();
  const QString base = QFileInfo(name).completeBaseName();
  const QString date = QStringLiteral("%1 %2 %3").arg(p.day).arg(text(kMonths[p.month - 1])).arg(p.year);
  const QString amount = QString::number(rng_.between(800, 45000) / 100.0, 'f', 2);
  // A PDF carries sender, addressee and date. Bills, and names containing 'nvoice' in either case
  // of its first letter, also get an amount.
  if (extension == u".pdf") {
    QStringList lines{base, QStringLiteral("From: ") + p.author, QStringLiteral("To: ") + p.addressee,
                      QStringLiteral("Date: ") + date};
    if (p.category == u"Bills & utilities" || base.contains(QStringLiteral("nvoice")))
      lines << QStringLiteral("Amount due: ") + amount;
    return tinyPdf(lines);
  }
  if (extension == u".png") {
    // Scans and receipts carry words for the document text search.
    if (base.contains(QStringLiteral("scan"), Qt::CaseInsensitive) || base.contains(QStringLiteral("receipt"), Qt::CaseInsensitive))
      return scannedPage({base, QStringLiteral("From: ") + p.author, QStringLiteral("Date: ") + date,
                          QStringLiteral("Amount paid: ") + amount},
                         rng_.next());
    return tinyPng(48, 64, rng_.next());
  }
  if (extension == u".docx" || extension == u".odt" || extension == u".xlsx") {
    QStringList lines{base, QStringLiteral("From: ") + p.author, QStringLiteral("To: ") + p.addressee,
                      QStringLiteral("Date: ") + date};
    for (const QString& n : p.notes) lines << n;
    return tinyOfficeDocument(extension, lines);
  }
  // Six lines in the subject's month, each with a random day up to 28, a random topic, and an
  // amount from between(100, 30000) divided by 100.
  if (extension == u".csv") {
    QString csv = QStringLiteral("Date,Description,Amount\n");
    for (int r = 0; r < 6; ++r)
      csv += QStringLiteral("%1-%2-%3,%4,%5\n")
                 .arg(p.year)
                 .arg(p.month, 2, 10, QChar(u'0'))
                 .arg(rng_.between(1, 28), 2, 10, QChar(u'0'))
                 .arg(text(wordPools().topics[std::size_t(rng_.below(int(wordPools().topics.size())))]))
                 .arg(QString::number(rng_.between(100, 30000) / 100.0, 'f', 2));
    return csv.toUtf8();
  }
  if (extension == u".eml")
    return QStringLiteral("From: %1 <info@mail.example>\nTo: %2 <family@miller.example>\nSubject: %3\nDate: %4\n"
                          "Content-Type: text/plain; charset=UTF-8\n\nHello,\n\nPlease find the details below.\n\n"
                          "Kind regards,\n%1\n")
        .arg(p.author, p.addressee, base, date)
        .toUtf8();
  // desktop.ini gets a fixed Windows folder-settings text with CR LF line ends.
  if (extension == u".ini") return QByteArrayLiteral("[.ShellClassInfo]\r\nIconResource=imageres.dll,-3\r\n");
  // Thumbs.db and any other .db file get 64 random bytes: eight 64-bit draws.
  if (extension == u".db") {
    QByteArray bytes;
    for (int k = 0; k < 8; ++k) {
      const std::uint64_t v = rng_.next();
      bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    return bytes;
  }
  // Any other extension, such as .txt, gets the name, the date and the notes, or a single line
  // naming the keywords when there are none.
  QString body = base + QStringLiteral("\n") + date + QStringLiteral("\n\n");
  for (const QString& n : p.notes) body += n + u'\n';
  if (p.notes.isEmpty()) body += QStringLiteral("Written down for %1.\n").arg(p.keywords);
  return body.toUtf8();
}

// Files go into a content folder named after the keywords. A File subject is one file with the
// same name inside that folder, e.g. Payslip March 2024.pdf/Payslip March 2024.pdf. When
// buildKeywords is set, *detail receives the files keywords; otherwise it is left as given.
void DemoWriter::writeFiles(Planned& p, QString* detail) {
  const QString subject = QDir(staging_).filePath(subjectFolder(p));
  const QString content = subject + u'/' + p.keywords;
  makeFolder(content);
  if (p.source == SubjectSource::File) {
    writeFile(content + u'/' + p.keywords, fileContent(p.keywords, p));
    ++summary_.files;
  } else {
    for (const QString& f : p.files) {
      const QString path = content + u'/' + f;
      // A name ending in a slash stands for an empty folder, such as Photos/.
      if (f.endsWith(u'/')) {
        makeFolder(path);
        continue;
      }
      // Names with a slash, such as Receipts/Donation receipt.png, need their sub-folder created
      // first.
      makeFolder(QFileInfo(path).absolutePath());
      writeFile(path, fileContent(QFileInfo(path).fileName(), p));
      ++summary_.files;
    }
  }
  if (!p.buildKeywords) return;
  QStringList lines;
  // The included extensions are read from the catalogue once, inside the open transaction.
  if (!included_) included_ = IncludedExtensions::load(db_);
  // The organizer's own builder. The cataloguer lists the catalogued folder
  // itself; the update command starts at the subject folder, so the content
  // folder is its first marker. Entries in name order, so that a sample is
  // the same on every file system.
  CollectFilesKeywords(p.source == SubjectSource::Folder ? content : subject, *included_, lines, EntryOrder::ByName);
  *detail = FilesKeywordsText(lines);
}

// Subjects without a volume get null volume, order and disks, and an empty box gives null box and
// folio. Flags are written as -1 for true and 0 for false. Extra keywords and URLs get CR LF after
// each line; notes are joined by CR LF with no trailing one.
void DemoWriter::insertSubject(const Planned& p, const QString& detail) {
  Statement& s = *newSubject_;
  const bool hasVolume = p.volumeIndex >= 0;
  const QVariant null;
  exec(s, {{"vvolume", hasVolume ? QVariant(kDemoVolumes[p.volumeIndex]) : null},
           {"vnum_ordre", hasVolume ? QVariant(p.order) : null},
           {"vcategorie", p.category},
           {"vorganisme", p.author},
           {"vorganisme_to", p.addressee},
           {"vmots_cles", p.keywords},
           {"vmots_cles_supp", memoText(p.extra)},
           {"vdetail_contenu", detail},
           {"vsecurite", p.level},
           {"vsuivi", p.followed ? -1 : 0},
           {"vannee", p.year},
           {"vcode_conteneur", p.box.isEmpty() ? null : QVariant(p.box)},
           {"vfolio", p.box.isEmpty() ? null : QVariant(QString::number(p.folio))},
           {"vnum_dvd", p.dvdFrom ? QVariant(p.dvdFrom) : null},
           {"vend_dvd", p.dvdTo ? QVariant(p.dvdTo) : null},
           {"vsupprime", p.trashed ? -1 : 0},
           {"vsource", sourceName(p.source)},
           {"vurls", memoText(p.urls)},
           {"vsecret_data", QString()},
           {"vnotes", p.notes.join(QStringLiteral("\r\n"))},
           {"vinsert_date", p.insertDate}});
  // Reopens the max(id) query after every insert so it sees the new row. That id links the tasks
  // below to this subject.
  lastId_->Close();
  lastId_->Open();
  const QString id = lastId_->FieldByName(QStringLiteral("last_id")).asString();
  lastId_->Close();
  for (const PlannedTask& t : p.tasks) {
    exec(*insertTask_, {{"vtache", t.text},
                        {"vid_sujet", id},
                        {"vimportance", t.importance},
                        {"vlieu", t.place},
                        {"vobjets_requis", t.objects}});
    // A done task is closed right after it is added, matched by its text and subject id.
    if (t.done) exec(*endTask_, {{"vtache", t.text}, {"vid_sujet", id}});
    ++summary_.tasks;
  }
  ++summary_.subjects;
  if (!hasVolume) ++summary_.withoutFolder;
  if (p.trashed) ++summary_.trashed;
  if (p.followed) ++summary_.followed;
}

// Statements are prepared first, and base and volume folders exist before any subject folder.
// Lists and volumes are inserted before the subjects that name them, and boxes (including an
// unused SPARE) before the subjects that sit in them, all between BEGIN and COMMIT.
DemoSummary DemoWriter::run() {
  newSubject_ = std::make_unique<Statement>(db_, kNewSubject);
  lastId_ = std::make_unique<Statement>(db_, kLastId);
  insertTask_ = named("insert_task");
  endTask_ = named("end_task");

  // The configuration row points at the final folder, not at staging, because staging is renamed
  // to it.
  const QString common = folder_ + QStringLiteral("/common");
  const QString archive = folder_ + QStringLiteral("/archive");
  const QString backup = folder_ + QStringLiteral("/backup");
  for (const char* base : {"common", "archive", "backup"}) makeFolder(QDir(staging_).filePath(text(base)));
  // Archiving left the old volumes' folders on the archive base only.
  for (int i = 0; i < 3; ++i)
    makeFolder(QDir(staging_).filePath((i == kCurrentIndex ? QStringLiteral("common/") : QStringLiteral("archive/")) +
                                       QString::number(kDemoVolumes[i])));

  db_.execute(QStringLiteral("BEGIN;"));
  insertLists();
  insertVolumes();
  planPapers();
  for (int i = 0; i < 3; ++i) planVolume(i);
  // Boxes are gathered from the finished plan, papers included, so each box is inserted once.
  // Sorting makes the insert order repeatable.
  QSet<QString> boxes;
  for (const Planned& p : planned_)
    if (!p.box.isEmpty()) boxes.insert(p.box);
  QStringList boxList(boxes.begin(), boxes.end());
  boxList << QStringLiteral("SPARE");  // an empty box waiting on the shelf
  boxList.sort();
  auto box = named("req_insert_conteneur");
  for (const QString& b : boxList) exec(*box, {{"vcode_conteneur", b}});

  // Walks the plan in order, papers first and then each volume by order, so rows get ids in that
  // sequence.
  for (Planned& p : planned_) {
    QString detail;
    if (p.volumeIndex >= 0) writeFiles(p, &detail);
    insertSubject(p, detail);
  }

  auto paths = named("Req_UpdateQVOPaths");
  exec(*paths, {{"vbase_path", common}, {"varchive_path", archive}, {"vdb_backup_path", backup}});
  // The fingerprint of what archiving left, so the archive check matches.
  qint64 folders = 0, files = 0, size = 0;
  // Counts every folder and file under archive, including hidden ones and excluding symbolic
  // links, and sums the file sizes.
  QDirIterator it(QDir(staging_).filePath(QStringLiteral("archive")),
                  QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo f = it.nextFileInfo();
    if (f.isDir()) {
      ++folders;
    } else {
      ++files;
      size += f.size();
    }
  }
  auto fingerprint = named("Req_UpdateFingerPrint");
  exec(*fingerprint, {{"vfolders", folders}, {"vfiles", files}, {"vsize", size}});
  db_.execute(QStringLiteral("COMMIT;"));

  // Runs after the commit. A failure still reaches writeDemoArchive, whose staging folder, with
  // the catalogue inside, is then removed.
  Statement check(db_, kForeignKeys);
  check.Open();
  if (!check.IsEmpty())
    throw SampleError(QStringLiteral("The sample breaks a relation of table %1").arg(check.rows().text(0, 0)));
  summary_.volumes = 3;
  summary_.folder = folder_;
  return summary_;
}

}  // namespace

// Builds everything inside a hidden folder next to the target. That folder is renamed to the
// target only after the catalogue is filled and checked.
DemoSummary writeDemoArchive(const QString& folder, const QString& shippedCatalogue) {
  const QString target = prepareOutput(folder, true);
  const QFileInfo info(target);
  // Beside the target so the final rename stays in the same parent folder. The X's let
  // QTemporaryDir choose a unique name.
  QTemporaryDir staging(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral("-XXXXXX"));
  if (!staging.isValid()) throw SampleError(QStringLiteral("Cannot create a folder beside %1").arg(target));
  const QString catalogue = staging.filePath(QStringLiteral("Quarvo_DB12.quarvo"));
  copyCatalogue(shippedCatalogue, catalogue);
  DemoSummary summary;
  {
    Connection db;
    db.open(catalogueSettings(catalogue));
    try {
      summary = DemoWriter(staging.path(), target, db).run();
    } catch (...) {
      db.rollbackOpenTransaction();
      throw;
    }
  }
  // Gives the owner full rights and lets group and others read and enter, as for an ordinary
  // program folder.
  QFile::setPermissions(staging.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                            QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
  if (QFileInfo(target).isDir()) QDir().rmdir(target);  // checked empty above
  if (!QDir().rename(staging.path(), target))
    throw SampleError(QStringLiteral("Cannot move the sample into %1").arg(target));
  // The folder now lives at target; turning auto-remove off keeps QTemporaryDir from acting on
  // that path.
  staging.setAutoRemove(false);
  return summary;
}

}  // namespace qvo::sample
