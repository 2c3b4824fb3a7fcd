#include "subjectops.h"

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

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTextStream>
#include <QtTest>
#include <cerrno>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvo::faults {

namespace {

const QString kCatalogue = QStringLiteral("Quarvo_DB12.quarvo");

// The folders of the fixture below its root; what lies beside them (the
// catalogue, what the program writes beside itself) is the catalogue's part,
// checked through SQLite.
const QStringList kFolders{QStringLiteral("common"), QStringLiteral("archive"), QStringLiteral("backup"),
                           QStringLiteral("user")};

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

// The tree without what lies beside the fixture's folders, nor the write
// test's own file in a base: made and removed by every check that a base can
// be written, its removal's failure ignored, and replaced by the next check.
Tree folders(const Tree& tree) {
  Tree out = area(tree, kFolders);
  out.remove(QStringLiteral("common/testqvo.txt"));
  out.remove(QStringLiteral("archive/testqvo.txt"));
  return out;
}

// The questions a user answers to start each operation: not a report of
// what happened.
const QStringList kQuestions{QStringLiteral("Copy archive subject to current volume ?"),
                             QStringLiteral("This may export secret data ! Execute anyway ?"),
                             QStringLiteral("Empty Trash ?"),
                             QStringLiteral("This will disconnect Quarvo and resume it after DB Backup ! Proceed ?")};

QStringList reports(const QStringList& told) {
  QStringList out;
  for (const QString& line : told) {
    bool question = false;
    for (const QString& q : kQuestions) question = question || line.endsWith(u'|' + q);
    if (!question) out << line;
  }
  return out;
}

// The last "END >:" line of the log, or empty.
QString lastEnd(const QStringList& log) {
  for (qsizetype i = log.size() - 1; i >= 0; --i)
    if (log[i].startsWith(QStringLiteral("END >: "))) return log[i];
  return {};
}

void writeLines(const QString& path, const QStringList& lines) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  for (const QString& line : lines) f.write(QString(line).replace(u'\n', u' ').toUtf8() + '\n');
}

qint64 subjectId(TDataModule1& data, const char* keywords) {
  return test::value(data.ADOConnection1, QStringLiteral("select id from qvo_data where mots_cles=:p1"),
                     {QString::fromLatin1(keywords)})
      .toLongLong();
}

bool selectSubject(TDataModule1& data, const char* keywords) {
  ClearAllSearchKeys();
  ::FormMain->searchPanel()->EditKeyWord->setText(QString::fromLatin1(keywords));
  RunSearch(false);
  return LocateSubject(subjectId(data, keywords));
}

void answerFolder(test::ScriptedDialogs& dialogs, const QString& path) {
  dialogs.answerForm([path](QObject* form) {
    auto* w = qobject_cast<TFormSelectFolder*>(form);
    if (w == nullptr) return 0;
    w->EditRepertoire->setText(path);
    return 1;
  });
}

// "ok", or what PRAGMA integrity_check finds, on a connection as the
// program opens it (its collations registered), read-only.
QString checkIntegrity(const QString& file) {
  if (!QFileInfo::exists(file)) return QStringLiteral("the file %1 is missing").arg(file);
  try {
    Connection c;
    c.open(ConnectionSettings{file, {}, 5000, false, true});
    Statement q(c, StatementDef{"check", "PRAGMA integrity_check;", {}, CursorKind::Static});
    q.Open();
    QStringList lines;
    for (q.First(); !q.Eof(); q.Next()) lines << q.FieldByName(QStringLiteral("integrity_check")).asString();
    return lines.join(u'\n');
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  }
}

// The catalogue's problems: its integrity, and its rows against the folders.
QStringList catalogueProblems(const QString& root, const Tree& tree) {
  QStringList problems;
  const QString file = root + u'/' + kCatalogue;
  const QString integrity = checkIntegrity(file);
  if (integrity != u"ok") return {QStringLiteral("the catalogue fails its integrity check: ") + integrity};
  QString error;
  const QList<QStringList> rows =
      query(file, QStringLiteral("select volume, num_ordre, supprime from qvo_data where volume is not null"), &error);
  if (!error.isEmpty()) return {QStringLiteral("the catalogue cannot be read: ") + error};
  QSet<QString> folders;
  for (const QStringList& r : rows) {
    const QString volume = r.value(0);
    const QString folder = (volume == u"1003" ? QStringLiteral("common/") : QStringLiteral("archive/")) + volume + u'/' +
                           volume + u'-' + r.value(1).rightJustified(2, u'0');
    folders.insert(folder);
    if (r.value(2).toInt() == 0 && tree.value(folder).kind != 'D')
      problems << QStringLiteral("the subject %1 has no folder").arg(folder);
  }
  for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
    const QStringList parts = it.key().split(u'/');
    if (parts.size() == 3 && (parts[0] == u"common" || parts[0] == u"archive") && it.value().kind == 'D' &&
        !folders.contains(it.key()))
      problems << QStringLiteral("the folder %1 has no subject row").arg(it.key());
  }
  return problems;
}

// The first differences between what a run should have left and what it left.
QString treeDiff(const Tree& want, const Tree& got) {
  QStringList out = changesOutside(want, got, {});
  if (out.size() > 4) out = out.mid(0, 4) << QStringLiteral("...");
  return out.join(QStringLiteral("; "));
}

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
    const QString integrity = checkIntegrity(folder.filePath(name));
    if (integrity != u"ok") problems << QStringLiteral("the backup %1 fails its integrity check: %2").arg(name, integrity);
  }
  if (!failedTold && entries.size() != 1)
    problems << QStringLiteral("no backup was written and the user was not told");
  return problems;
}

const QString kTrashed = QStringLiteral("common/1003/1003-02");

}  // namespace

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

void makeFixture(const QString& root) {
  using test::writeFile;
  QFile::remove(root + u'/' + kCatalogue);
  {
    QFile f(root + u'/' + kCatalogue);
    if (!f.open(QIODevice::WriteOnly) || f.write(test::shippedCatalogueBytes()) != test::shippedCatalogueBytes().size())
      QFAIL("cannot write the catalogue");
  }
  const QString common = root + QStringLiteral("/common/"), archive = root + QStringLiteral("/archive/");
  for (const QString& f : kFolders) test::makeFolder(root + u'/' + f);
  {
    Connection db;
    db.open(ConnectionSettings{root + u'/' + kCatalogue, {}});
    test::insertReferenceRows(db);
    test::execute(db, QStringLiteral("update config set base_path=:p1, archive_path=:p2, db_backup_path=:p3"),
                  {common, archive, root + QStringLiteral("/backup/")});
    db.execute(QStringLiteral("insert into volumes(volume) values (1002), (1003);"
                              "insert into conteneurs(code_conteneur) values ('B1');"));
    test::insertSubject(db, {{"volume", 1003}, {"num_ordre", 1}, {"mots_cles", "Taxes"}, {"source", "Folder"},
                             {"notes", "first line\r\nsecond"}, {"urls", "https://example.org"},
                             {"code_conteneur", "B1"}, {"folio", "F2"}});
    test::insertSubject(db, {{"volume", 1003}, {"num_ordre", 2}, {"mots_cles", "Old"}, {"supprime", -1}});
    test::insertSubject(db, {{"volume", 1002}, {"num_ordre", 4}, {"mots_cles", "Car"}, {"source", "Folder"},
                             {"notes", "car notes"}});
  }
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
  test::setMode(archive + QStringLiteral("1002/1002-04/Car/c.txt"), 0640);
  // What the user imports into the current subject.
  writeFile(root + QStringLiteral("/user/Taxes/new.pdf"), "new");
  writeFile(root + QStringLiteral("/user/Taxes/New/more.txt"), QByteArray(2000, 'm'));
}

int runScenario(const ChildArgs& args) {
  const QString root = args.data();
  const QString& scenario = args.scenario;
  QList<test::Shown> shown;
  QStringList log;
  int code = 0;
  {
    test::TestServices services;
    services.mounts->points = {QStringLiteral("/"), root + QStringLiteral("/archive")};
    qvo::services().programFolder = root;
    test::ScriptedDialogs& dialogs = *services.dialogs;
    // Questions nobody scripted are answered as a cautious user would.
    dialogs.declineUnscripted(true);
    auto app = std::make_unique<QvoApp>();
    const bool started = app->start();
    if (started) {
      app->FormMain->show();
      (void)QTest::qWaitForWindowExposed(app->FormMain);
    }
    if (!started) {
      code = 2;
    } else if (scenario == u"restart") {
      // What the program says when it starts again on these folders.
      QTest::qWait(200);
    } else {
      dialogs.forgetShown();
      TDataModule1& data = *app->DataModule;
      bool ready = true;
      if (scenario == u"duplicate") ready = selectSubject(data, "Car");
      if (scenario == u"import") ready = selectSubject(data, "Taxes");
      if (scenario == u"export") {
        ClearAllSearchKeys();
        RunSearch(false);
        ready = LocateSubject(subjectId(data, "Taxes"));
      }
      if (!ready) {
        code = 3;
      } else {
        arm();
        if (scenario == u"duplicate") {
          dialogs.answerMessage(Yes);
          CopySubjectToCurrentVolume();
        } else if (scenario == u"export") {
          dialogs.answerMessage(Yes);
          answerFolder(dialogs, root + QStringLiteral("/user/out"));
          ExportAllResults();
        } else if (scenario == u"import") {
          answerFolder(dialogs, root + QStringLiteral("/user"));
          ImportFilesForSelectedSubject();
        } else if (scenario == u"emptytrash") {
          dialogs.answerMessage(Yes);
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
        (void)QTest::qWaitFor([] { return !ProcessGuard::isSet(); }, 60000);
        disarm();
        if (app->FormCopieProgress) log = app->FormCopieProgress->logLines();
      }
    }
    shown = dialogs.shown();
    app.reset();
  }
  writeShown(args.shownFile(), shown);
  writeLines(args.fixture + QStringLiteral("/log.txt"), log);
  return code;
}

Outcome readOutcome(const QString& fixture) {
  Outcome o;
  for (const Told& t : readShown(fixture + QStringLiteral("/shown.json")))
    if (t.kind == u"message") o.told << t.caption + u'|' + t.text;
  o.log = readLines(fixture + QStringLiteral("/log.txt"));
  o.tree = snapshot(fixture + QStringLiteral("/data"));
  return o;
}

QStringList brokenInvariants(const Operation& op, const QString& root, const Tree& before, const Outcome& clean,
                             const Outcome& run, bool failed, bool killed) {
  QStringList broken;
  // Nothing outside the operation's folders changed, modes included; the
  // sources are among them.
  for (const QString& change : changesOutside(folders(before), folders(run.tree), op.changing))
    broken << QStringLiteral("outside the operation's folders, ") + change;
  broken << catalogueProblems(root, run.tree);
  if (killed) return broken;

  const Tree done = area(run.tree, op.changing);
  const Tree whole = area(clean.tree, op.changing);
  const QStringList said = reports(run.told);
  const QString end = lastEnd(run.log);
  if (op.scenario == u"backup") {
    broken << backupProblems(root, said);
  } else if (op.scenario == u"emptytrash") {
    const bool unable = std::any_of(said.cbegin(), said.cend(), [](const QString& s) { return s.contains(u"Unable to delete"); });
    const bool emptied =
        std::any_of(said.cbegin(), said.cend(), [](const QString& s) { return s.contains(u"The trash was emptied"); });
    bool filesLeft = false;
    for (auto it = done.cbegin(); it != done.cend(); ++it) filesLeft = filesLeft || it.value().kind != 'D';
    if (emptied && filesLeft) broken << QStringLiteral("the user was told the trash was emptied, and files are left in it");
    if (!emptied && !unable && done != area(before, op.changing))
      broken << QStringLiteral("the trashed folder changed and the user was not told: ") +
                    treeDiff(area(before, op.changing), done);
  } else {
    if (end.contains(u"Successfully terminated") && !end.contains(u"Unsuccessfully") && done != whole)
      broken << QStringLiteral("the log claims a success that did not happen: ") + treeDiff(whole, done);
    // A file of the target is a whole copy, or the log names it.
    for (auto it = done.cbegin(); it != done.cend(); ++it) {
      if (it.value().kind != 'F' || whole.value(it.key()) == it.value()) continue;
      const QString name = it.key().section(u'/', -1);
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
    if (said.isEmpty() && !end.contains(u"Unsuccessfully"))
      broken << QStringLiteral("the run did not do all it does and the user was told nothing: ") + treeDiff(whole, done);
    if (!end.isEmpty() && !end.contains(u"Unsuccessfully"))
      broken << QStringLiteral("the log's last result is not a failure: ") + end;
  }
  return broken;
}

}  // namespace qvo::faults
