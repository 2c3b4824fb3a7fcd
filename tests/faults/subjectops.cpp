/*
 * Builds the fixture for the subject operations, runs one of them in the child, and judges what it
 * left behind. makeFixture fills the catalogue and folders. runScenario starts the organizer,
 * selects a subject through the search panel, scripts the dialogs, then runs one command between
 * arm() and disarm() and writes what the user was told. brokenInvariants compares trees taken
 * before, after and after a clean run. area, folders and treeDiff narrow and compare trees.
 * catalogueProblems and backupProblems look at the SQLite files. reports and lastEnd pick out what
 * the boxes and the copy log claimed.
 */
#include "subjectops.h"

#include "fixtureapp.h"

#include "catalogue.h"
#include "scripteddialogs.h"
#include "subjectrows.h"
#include "trees.h"

#include "maintenance/formemptytrash.h"
#include "platform/processguard.h"
#include "platform/services.h"
#include "search/searcher.h"
#include "shell/commands.h"
#include "shell/formmain.h"
#include "shell/qvoapp.h"
#include "shell/searchpanel.h"
#include "store/connection.h"
#include "store/datamodule.h"
#include "store/statement.h"
#include "transfer/formcopieprogress.h"
#include "transfer/formselectfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QtTest>

namespace qvo::faults {

namespace {

// Relative to the data root; it is the same file that makeProgramFixture writes into data/program.
const QString kCatalogue = QStringLiteral("program/Quarvo_DB12.quarvo");

// The folders of the fixture; the program folder (the catalogue, what the
// program writes beside itself) is the catalogue's part, checked through
// SQLite.
const QStringList kFolders{QStringLiteral("common"), QStringLiteral("archive"), QStringLiteral("backup"),
                           QStringLiteral("user")};

// Keeps each entry whose key lies under any of the folders; the break stops an entry from being
// inserted twice when two folders overlap. An empty folder list gives an empty tree.
Tree area(const Tree& tree, const QStringList& folders) {
  Tree out;
  for (auto it = tree.cbegin(); it != tree.cend(); ++it)
    for (const QString& f : folders)
      if (isUnder(it.key(), f)) {
        out.insert(it.key(), it.value());
        break;
      }
  return out;
}

// The fixture's folders without the write test's file of a base.
Tree folders(const Tree& tree) { return withoutWriteTests(area(tree, kFolders)); }

// The questions a user answers to start each operation: not a report of
// what happened.
const QStringList kQuestions{QStringLiteral("Copy archive subject to current volume ?"),
                             QStringLiteral("This may export secret data ! Execute anyway ?"),
                             QStringLiteral("Empty Trash ?"),
                             QStringLiteral("This will disconnect Quarvo and resume it after DB Backup ! Proceed ?")};

// The message boxes that report something, "caption|text".
QStringList reports(const QList<Told>& told) {
  // A box is dropped only when its text equals a question exactly. For example "Empty Trash ?" is
  // dropped, while an "Unable to delete" report is kept as "caption|text".
  QStringList out;
  for (const Told& t : told)
    if (t.kind == u"message" && !kQuestions.contains(t.text)) out << t.caption + u'|' + t.text;
  return out;
}

// The last "END >:" line of the log, or empty.
QString lastEnd(const QStringList& log) {
  // Scans backwards so that the latest result wins. An empty log starts at -1 and returns the
  // empty string.
  for (qsizetype i = log.size() - 1; i >= 0; --i)
    if (log[i].startsWith(QStringLiteral("END >: "))) return log[i];
  return {};
}

// Looks the subject up by its keywords; the keywords written by makeFixture ("Taxes", "Old",
// "Car") are distinct.
qint64 subjectId(TDataModule1& data, const char* keywords) {
  return test::value(data.ADOConnection1, QStringLiteral("select id from qvo_data where mots_cles=:p1"),
                     {QString::fromLatin1(keywords)})
      .toLongLong();
}

// Clears the keys, types the keywords and runs the search, so LocateSubject can only find the
// subject if the search listed it. A false result makes runScenario exit with 3.
bool selectSubject(TDataModule1& data, const char* keywords) {
  ClearAllSearchKeys();
  ::FormMain->searchPanel()->EditKeyWord->setText(QString::fromLatin1(keywords));
  RunSearch(false);
  return LocateSubject(subjectId(data, keywords));
}

// The scripted answer fills the path and returns 1 only for a TFormSelectFolder; any other form is
// left untouched and gets 0.
void answerFolder(test::ScriptedDialogs& dialogs, const QString& path) {
  dialogs.answerForm([path](QObject* form) {
    auto* w = qobject_cast<TFormSelectFolder*>(form);
    if (w == nullptr) return 0;
    w->EditRepertoire->setText(path);
    return 1;
  });
}

// "ok", or what PRAGMA integrity_check finds, on a connection as the
// program opens it (its collations registered). A catalogue is opened for
// writing, as the program's next start does, so that a journal left by a
// failed commit is rolled back first; a backup only for reading.
QString checkIntegrity(const QString& file, bool readOnly) {
  // A missing file yields a sentence rather than "ok", so every caller counts it as a problem.
  if (!QFileInfo::exists(file)) return QStringLiteral("the file %1 is missing").arg(file);
  try {
    Connection c;
    c.open(ConnectionSettings{file, {}, 5000, false, readOnly});
    Statement q(c, StatementDef{"check", "PRAGMA integrity_check;", {}, CursorKind::Static});
    q.Open();
    QStringList lines;
    for (q.First(); !q.Eof(); q.Next()) lines << q.FieldByName(QStringLiteral("integrity_check")).asString();
    return lines.join(u'\n');
  } catch (const std::exception& e) {
    // A failure to open or query the file becomes the returned text, so it is reported like a
    // failed check.
    return QString::fromUtf8(e.what());
  }
}

// The catalogue's problems: its integrity, and its rows against the folders.
QStringList catalogueProblems(const QString& root, const Tree& tree) {
  QStringList problems;
  const QString file = root + u'/' + kCatalogue;
  const QString integrity = checkIntegrity(file, false);
  // A damaged catalogue is reported alone; its rows are not read.
  if (integrity != u"ok") return {QStringLiteral("the catalogue fails its integrity check: ") + integrity};
  QString error;
  const QList<QStringList> rows =
      query(file, QStringLiteral("select volume, num_ordre, supprime from qvo_data where volume is not null"), &error);
  if (!error.isEmpty()) return {QStringLiteral("the catalogue cannot be read: ") + error};
  QSet<QString> folders;
  for (const QStringList& r : rows) {
    const QString volume = r.value(0);
    // Volume 1003 is the current volume in the common base, and every other volume is in the
    // archive. For example volume 1002 with num_ordre 4 gives "archive/1002/1002-04".
    const QString folder = (volume == u"1003" ? QStringLiteral("common/") : QStringLiteral("archive/")) + volume + u'/' +
                           volume + u'-' + r.value(1).rightJustified(2, u'0');
    folders.insert(folder);
    // Only rows with supprime 0 must keep a folder. The trashed row (-1) may lose its folder, yet
    // its folder still enters the set, so it is never taken for an orphan.
    if (r.value(2).toInt() == 0 && tree.value(folder).kind != 'D')
      problems << QStringLiteral("the subject %1 has no folder").arg(folder);
  }
  // A depth-three key such as "common/1003/1003-01" is a subject folder. The check counts it as
  // holding files when the next key in the tree lies under it.
  for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
    const QStringList parts = it.key().split(u'/');
    // An empty folder without its row hides nothing (a copy killed before
    // its row was written leaves one, and the next copy takes it).
    if (parts.size() == 3 && (parts[0] == u"common" || parts[0] == u"archive") && it.value().kind == 'D' &&
        !folders.contains(it.key()) && std::next(it) != tree.cend() && isUnder(std::next(it).key(), it.key()))
      problems << QStringLiteral("the folder %1 holds files and has no subject row").arg(it.key());
  }
  return problems;
}

// The first differences between what a run should have left and what it left.
QString treeDiff(const Tree& want, const Tree& got) {
  // An empty list of allowed folders compares every entry. Only the first four differences are
  // kept, followed by "...".
  QStringList out = changesOutside(want, got, {});
  if (out.size() > 4) out = out.mid(0, 4) << QStringLiteral("...");
  return out.join(QStringLiteral("; "));
}

// Every entry must end in .DBBackup, and each one must pass a read-only integrity check. If the
// failure box was shown, any backup left is a problem; if it was not shown, exactly one entry is
// expected.
QStringList backupProblems(const QString& root, const QStringList& said) {
  QStringList problems;
  const QDir folder(root + QStringLiteral("/backup"));
  const QStringList entries = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  const bool failedTold = said.contains(QStringLiteral("Quarvo - DB Backup|Failed to Backup Quarvo DataBase !"));
  for (const QString& name : entries) {
    if (!name.endsWith(QStringLiteral(".DBBackup"))) {
      problems << QStringLiteral("the backup folder holds %1, which is not a backup").arg(name);
      continue;
    }
    if (failedTold) problems << QStringLiteral("the backup %1 is there though the user was told it failed").arg(name);
    const QString integrity = checkIntegrity(folder.filePath(name), true);
    if (integrity != u"ok") problems << QStringLiteral("the backup %1 fails its integrity check: %2").arg(name, integrity);
  }
  if (!failedTold && entries.size() != 1)
    problems << QStringLiteral("no backup was written and the user was not told");
  return problems;
}

// The folder of the "Old" subject, which makeFixture inserts with supprime -1.
const QString kTrashed = QStringLiteral("common/1003/1003-02");

}  // namespace

// The group "volumes" selects duplicate, backup and emptytrash; any other group string selects
// export and import. Each operation's changing list holds the paths it may alter: for duplicate,
// the new folder 1003-03.
QList<Operation> operations(const QString& group) {
  QList<Operation> all{
      {QStringLiteral("duplicate"), QStringLiteral("Copy back an archived subject"), {QStringLiteral("common/1003/1003-03")}},
      {QStringLiteral("backup"), QStringLiteral("Back up the catalogue"), {QStringLiteral("backup")}},
      {QStringLiteral("emptytrash"), QStringLiteral("Empty the trash"), {kTrashed}},
      {QStringLiteral("export"), QStringLiteral("Export all subjects"), {QStringLiteral("user/out")}},
      {QStringLiteral("import"), QStringLiteral("Import a subject's files"),
       {QStringLiteral("common/1003/1003-01/Taxes/New"), QStringLiteral("common/1003/1003-01/Taxes/new.pdf")}},
  };
  QList<Operation> out;
  const QStringList volumes{QStringLiteral("duplicate"), QStringLiteral("backup"), QStringLiteral("emptytrash")};
  for (const Operation& op : all)
    if ((group == u"volumes") == volumes.contains(op.scenario)) out << op;
  return out;
}

void makeFixture(const QString& data) {
  using test::writeFile;
  makeProgramFixture(data, [](Connection& db) {
    // The container B1 is inserted before the subject whose code_conteneur names it.
    db.execute(QStringLiteral("insert into conteneurs(code_conteneur) values ('B1');"));
    test::insertSubject(db, {{"volume", 1003}, {"num_ordre", 1}, {"mots_cles", "Taxes"}, {"source", "Folder"},
                             {"notes", "first line\r\nsecond"}, {"urls", "https://example.org"},
                             {"code_conteneur", "B1"}, {"folio", "F2"}});
    test::insertSubject(db, {{"volume", 1003}, {"num_ordre", 2}, {"mots_cles", "Old"}, {"supprime", -1}});
    test::insertSubject(db, {{"volume", 1002}, {"num_ordre", 4}, {"mots_cles", "Car"}, {"source", "Folder"},
                             {"notes", "car notes"}});
  });
  const QString common = data + QStringLiteral("/common/"), archive = data + QStringLiteral("/archive/");
  test::makeFolder(data + QStringLiteral("/user"));
  // The current subject: a few files, a link and a sparse file.
  writeFile(common + QStringLiteral("1003/1003-01/Taxes/a.pdf"), "%PDF a");
  writeFile(common + QStringLiteral("1003/1003-01/Taxes/Sub/b.txt"), "bb");
  writeFile(common + QStringLiteral("1003/1003-01/Taxes/Sub/Deep/c.txt"), QByteArray(5000, 'c'));
  test::makeLink(QStringLiteral("a.pdf"), common + QStringLiteral("1003/1003-01/Taxes/to-a"));
  test::makeSparseFile(common + QStringLiteral("1003/1003-01/Taxes/disk.img"), 1 << 20);
  // The trashed subject.
  writeFile(common + QStringLiteral("1003/1003-02/Old/x.txt"), "x");
  writeFile(common + QStringLiteral("1003/1003-02/Old/y/z.txt"), "zz");
  test::makeLink(QStringLiteral("x.txt"), common + QStringLiteral("1003/1003-02/Old/to-x"));
  // The archived subject.
  writeFile(archive + QStringLiteral("1002/1002-04/Car/c.txt"), "car");
  writeFile(archive + QStringLiteral("1002/1002-04/Car/Papers/p.pdf"), QByteArray(3000, 'p'));
  test::makeLink(QStringLiteral("c.txt"), archive + QStringLiteral("1002/1002-04/Car/to-c"));
  // The archived file gets a non-default mode, so a copy that loses it differs from the clean
  // run's tree.
  test::setMode(archive + QStringLiteral("1002/1002-04/Car/c.txt"), 0640);
  // What the user imports into the current subject.
  writeFile(data + QStringLiteral("/user/Taxes/new.pdf"), "new");
  writeFile(data + QStringLiteral("/user/Taxes/New/more.txt"), QByteArray(2000, 'm'));
}

// Exit codes: 2 when the program did not start, 3 when the subject could not be selected, 4 for an
// unknown scenario, and 0 otherwise. "restart" only waits and writes what the startup said.
int runScenario(const ChildArgs& args) {
  const QString data = QDir(args.data()).canonicalPath();
  const QString& scenario = args.scenario;
  FixtureApp fixture(args);
  test::ScriptedDialogs& dialogs = fixture.dialogs();
  // Questions nobody scripted are answered as a cautious user would.
  dialogs.declineUnscripted(true);
  if (!fixture.start()) {
    fixture.writeWhatWasTold();
    return 2;
  }
  int code = 0;
  if (scenario == u"restart") {
    // What the program says when it starts again on these folders.
    QTest::qWait(200);
    fixture.writeWhatWasTold();
    return 0;
  }
  // Boxes shown while starting up are forgotten, so the report holds only the operation's own
  // boxes.
  dialogs.forgetShown();
  TDataModule1& db = *fixture.app->DataModule;
  bool ready = true;
  if (scenario == u"duplicate") ready = selectSubject(db, "Car");
  if (scenario == u"import") ready = selectSubject(db, "Taxes");
  // An empty search lists every subject, which is what ExportAllResults then exports; Taxes is
  // located to give the list a current row.
  if (scenario == u"export") {
    ClearAllSearchKeys();
    RunSearch(false);
    ready = LocateSubject(subjectId(db, "Taxes"));
  }
  if (!ready) {
    fixture.writeWhatWasTold();
    return 3;
  }
  // Selection and scripting happen before arm(), so they run with no fault armed. disarm() comes
  // only after the run has ended or the wait gave up.
  arm();
  if (scenario == u"duplicate") {
    dialogs.answerMessage(Yes);
    CopySubjectToCurrentVolume();
  } else if (scenario == u"export") {
    dialogs.answerMessage(Yes);
    answerFolder(dialogs, data + QStringLiteral("/user/out"));
    ExportAllResults();
  } else if (scenario == u"import") {
    answerFolder(dialogs, data + QStringLiteral("/user"));
    ImportFilesForSelectedSubject();
  } else if (scenario == u"emptytrash") {
    dialogs.answerMessage(Yes);
    // The trash form is shown and polled for up to 60 s until it hides. The answer is 0 whether or
    // not it closed.
    dialogs.answerForm([](QObject* f) {
      auto* form = qobject_cast<TFormEmptyTrash*>(f);
      if (form == nullptr) return 0;
      form->show();
      (void)QTest::qWaitFor([form] { return !form->isVisible(); }, 60000);
      return 0;
    });
    EmptyTrash();
  } else if (scenario == u"backup") {
    dialogs.answerMessage(Yes);
    BackupDatabase();
  } else {
    code = 4;
  }
  (void)FixtureApp::waitForTheRun();
  disarm();
  fixture.writeWhatWasTold();
  return code;
}

// The folder checks use folders(), which leaves out the program folder and the write-test files;
// the catalogue is judged through SQLite instead.
QStringList brokenInvariants(const Operation& op, const QString& root, const Tree& before, const Tree& cleanTree,
                             const Tree& after, const Outcome& run, bool failed, bool killed) {
  QStringList broken;
  // Nothing outside the operation's folders changed, modes included; the
  // sources are among them.
  for (const QString& change : changesOutside(folders(before), folders(after), op.changing))
    broken << QStringLiteral("outside the operation's folders, ") + change;
  broken << catalogueProblems(root, after);
  // After a kill only the folder and catalogue checks apply, since the killed process wrote no
  // final report of its own.
  if (killed) return broken;

  // done is what this run left in the operation's folders; whole is what a clean run left there.
  const Tree done = area(after, op.changing);
  const Tree whole = area(cleanTree, op.changing);
  const QStringList said = reports(run.told);
  const QString end = lastEnd(run.log);
  if (op.scenario == u"backup") {
    broken << backupProblems(root, said);
  } else if (op.scenario == u"emptytrash") {
    const bool unable = std::any_of(said.cbegin(), said.cend(), [](const QString& s) { return s.contains(u"Unable to delete"); });
    const bool emptied =
        std::any_of(said.cbegin(), said.cend(), [](const QString& s) { return s.contains(u"The trash was emptied"); });
    bool filesLeft = false;
    // Empty directories do not count as left behind; only non-directory entries set filesLeft.
    for (auto it = done.cbegin(); it != done.cend(); ++it) filesLeft = filesLeft || it.value().kind != 'D';
    if (emptied && filesLeft) broken << QStringLiteral("the user was told the trash was emptied, and files are left in it");
    // When neither success nor failure was reported, the trashed folder must be exactly as it was
    // before.
    if (!emptied && !unable && done != area(before, op.changing))
      broken << QStringLiteral("the trashed folder changed and the user was not told: ") +
                    treeDiff(area(before, op.changing), done);
  } else {
    // A success is claimed only when the last END line has "Successfully terminated" and no
    // "Unsuccessfully"; the target must then match the clean run.
    if (end.contains(u"Successfully terminated") && !end.contains(u"Unsuccessfully") && done != whole)
      broken << QStringLiteral("the log claims a success that did not happen: ") + treeDiff(whole, done);
    // A file of the target is a whole copy, or the log names it.
    for (auto it = done.cbegin(); it != done.cend(); ++it) {
      // Only files are judged, and one equal to the clean run's copy is fine; directories and
      // links are skipped.
      if (it.value().kind != 'F' || whole.value(it.key()) == it.value()) continue;
      const QString name = it.key().section(u'/', -1);
      // A file counts as named when any log line holds its last path segment, for example
      // "new.pdf".
      const bool named = std::any_of(run.log.cbegin(), run.log.cend(), [&](const QString& l) { return l.contains(name); });
      if (!named)
        broken << QStringLiteral("%1 is left as %2 instead of %3, and no log line names it")
                      .arg(it.key(), describe(it.value()),
                           whole.contains(it.key()) ? describe(whole.value(it.key())) : QStringLiteral("nothing"));
    }
  }
  // A failure that changed the outcome was told: by a message, or by the
  // copy window's log ending in a failure. (A backup's name holds its time:
  // its own checks above.)
  if (failed && op.scenario != u"backup" && done != whole) {
    // A failure counts only when the result differs from the clean run. It must then be reported
    // by a box or by the log's last END line, and an END line that exists must be a failure.
    if (said.isEmpty() && !end.contains(u"Unsuccessfully"))
      broken << QStringLiteral("the run did not do all it does and the user was told nothing: ") + treeDiff(whole, done);
    if (!end.isEmpty() && !end.contains(u"Unsuccessfully"))
      broken << QStringLiteral("the log's last result is not a failure: ") + end;
  }
  return broken;
}

}  // namespace qvo::faults
