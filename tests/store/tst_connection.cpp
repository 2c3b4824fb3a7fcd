// Opening the catalogue file: what it refuses, and that a refused file is left
// exactly as it was.
#include "adhoc.h"
#include "catalogue.h"
#include "scripteddialogs.h"

#include "store/catalogueheld.h"
#include "store/connection.h"
#include "store/dberror.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <QtTest>
#include <sqlite3.h>

using namespace qvo;

namespace {

// An unreadable or missing file gives an empty array, so it compares equal to an empty file.
QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed QVERIFY or QCOMPARE here leaves the helper only, but the failure is still recorded for
// the running test.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(f.write(bytes), bytes.size());
}

}  // namespace

class ConnectionTest : public QObject {
  Q_OBJECT

 private slots:
  // A read-only file is read-only to an ordinary user only.
  void initTestCase() { QVERIFY2(test::dropRootPrivileges(), "cannot become an ordinary user"); }

  // The open must fail with the path in its message, and the folder must stay empty: neither the
  // file nor a journal beside it is created.
  void aMissingFileIsNotCreated() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Quarvo_DB12.quarvo"));
    Connection c;
    try {
      c.open(catalogueSettings(path));
      QFAIL("a missing catalogue was opened");
    } catch (const DbError& e) {
      QCOMPARE(e.message(), QStringLiteral("Database file not found: ") + path);
    }
    QVERIFY(!c.isOpen());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
  }

  void aBadFileIsRefusedAndLeftAsItWas_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    // The shipped catalogue must hold more than two 4096-byte pages, so that half of it still
    // makes a plausible file, cut inside its data.
    const QByteArray shipped = bytesOf(test::shippedCatalogue());
    QVERIFY(shipped.size() > 8192);
    QByteArray damaged = shipped;
    // Overwrites bytes 100 to 1099: the 100-byte SQLite header stays valid while the first page's
    // schema content is destroyed.
    damaged.replace(100, 1000, QByteArray(1000, '\x5a'));
    const QString data = QStringLiteral(QVO_TEST_DATA);
    QTest::newRow("text file") << bytesOf(data + QStringLiteral("/text_not_a_database.quarvo")) << "file is not a database";
    // SQLite takes a zero-length file for an empty database, so the refusal comes only when the
    // config table is looked for.
    QTest::newRow("empty file") << bytesOf(data + QStringLiteral("/empty_file.quarvo")) << "no such table: config";
    QTest::newRow("truncated catalogue") << shipped.left(shipped.size() / 2) << "database disk image is malformed";
    QTest::newRow("damaged schema page") << damaged << "database disk image is malformed";
  }
  // Whatever the cause, the bad file must be refused with the database's exact message, kept byte
  // for byte, and nothing else left in its folder.
  void aBadFileIsRefusedAndLeftAsItWas() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Quarvo_DB12.quarvo"));
    writeFile(path, bytes);
    Connection c;
    try {
      c.open(catalogueSettings(path));
      QFAIL("a bad catalogue was opened");
    } catch (const DbError& e) {
      QCOMPARE(e.message(), message);
    }
    QVERIFY(!c.isOpen());
    QCOMPARE(bytesOf(path), bytes);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"Quarvo_DB12.quarvo"});
  }

  // A crash left another program's database with its journal beside it:
  // refusing the file must not first replay the journal into it.
  void aForeignFileWithAHotJournalIsRefusedUntouched() {
    // The live database is built in one folder; copies of its file and journal taken mid-change go
    // to the other, which plays the crashed program's folder.
    QTemporaryDir live, crashed;
    const QString livePath = live.filePath(QStringLiteral("other.db"));
    Connection writer;
    writer.create(livePath);
    // A one-page cache and 200 rows of 800 hex characters make the later update spill changed
    // pages into the file before commit.
    writer.execute(QStringLiteral("PRAGMA cache_size=1; create table notes(t text); "
                                  "with recursive n(i) as (select 1 union all select i + 1 from n where i < 200) "
                                  "insert into notes select hex(randomblob(400)) from n;"));
    // Half way through a change that had to spill to the file.
    writer.execute(QStringLiteral("begin; update notes set t = 'changed';"));
    // Copying while the transaction is open puts a hot journal beside a file that holds half of
    // the change.
    const QString path = crashed.filePath(QStringLiteral("Quarvo_DB12.quarvo"));
    QVERIFY(QFile::copy(livePath, path));
    QVERIFY(QFile::copy(livePath + QStringLiteral("-journal"), path + QStringLiteral("-journal")));
    // Rolling back the live database leaves the copies as they were.
    writer.execute(QStringLiteral("rollback;"));
    const QByteArray before = bytesOf(path);
    const QByteArray journal = bytesOf(path + QStringLiteral("-journal"));
    // An empty journal would have nothing to replay, and the test would prove nothing.
    QVERIFY(!journal.isEmpty());

    Connection c;
    // Replaying the hot journal would rewrite the file and empty or remove the journal, so both
    // are compared byte for byte.
    QVERIFY_THROWS_EXCEPTION(DbError, c.open(catalogueSettings(path)));
    QCOMPARE(bytesOf(path), before);
    QCOMPARE(bytesOf(path + QStringLiteral("-journal")), journal);
  }

  // The organizer names its catalogue without a folder.
  void aBareNameIsFoundInTheCurrentDirectory() {
    // The current directory is restored before the comparison, so a failure does not leave it
    // changed for later tests.
    test::TempCatalogue catalogue;
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(catalogue.folder()));
    Connection c;
    c.open(catalogueSettings());
    QDir::setCurrent(before);
    QCOMPARE(c.fileName(), catalogue.file());
  }

  void foreignKeysAreEnforced() {
    test::TempCatalogue catalogue;
    Connection c;
    c.open(catalogueSettings(catalogue.file()));
    QCOMPARE(test::scalar(c, QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
    QVERIFY_THROWS_EXCEPTION(DbError, test::exec(c, QStringLiteral("insert into taches(tache, lieu) values ('t', 'nowhere')")));
  }

  // What the user reads of a database failure: what failed, then the cause
  // and what to do, from the database's code; its own message never.
  void failuresSayWhatToDo_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("writing");
    QTest::addColumn<QString>("file");  // "present", "missing", "read-only" or none
    QTest::addColumn<QString>("text");  // %1: the file
    // Failures while writing open with the save line, failures while reading with the read line;
    // the busy text has neither.
    const QString save = QStringLiteral("Quarvo could not save the change in its catalogue.\n");
    const QString read = QStringLiteral("Quarvo could not read its catalogue.\n");
    const QString busy = QStringLiteral("The catalogue is in use by another program (%1). Close it and try again.");
    QTest::newRow("busy") << SQLITE_BUSY << true << "present" << busy;
    QTest::newRow("busy, reading") << SQLITE_BUSY << false << "present" << busy;
    // A table locked through a shared cache is reported as a held catalogue, like a busy one.
    QTest::newRow("locked table") << SQLITE_LOCKED_SHAREDCACHE << true << "present" << busy;
    QTest::newRow("read-only file") << SQLITE_READONLY << true << "read-only"
                                    << save + "The catalogue file is read-only (%1): allow writing to it and try again.";
    QTest::newRow("damaged page") << SQLITE_CORRUPT << false << "present"
                                  << read + "The catalogue is damaged (%1): go back to a backup as the manual says in "
                                            "\"12. Backups\".";
    QTest::newRow("not a database") << SQLITE_NOTADB << false << "present"
                                    << read + "The catalogue is damaged (%1): go back to a backup as the manual says in "
                                              "\"12. Backups\".";
    QTest::newRow("full disk") << SQLITE_FULL << true << "present"
                               << save + "The disk that holds the catalogue is full (%1): free some room on it and try again.";
    // An extended I/O code gives the disk-error text.
    QTest::newRow("disk error") << SQLITE_IOERR_WRITE << true << "present"
                                << save + "The disk that holds the catalogue reported an error (%1): check the disk and try again.";
    // The same database code gives two texts depending on whether the file exists at the path.
    QTest::newRow("file gone") << SQLITE_CANTOPEN << false << "missing"
                               << read + "The catalogue file is missing (%1): put it back beside the program, or go back to a backup.";
    QTest::newRow("file there but closed to us")
        << SQLITE_CANTOPEN << false << "present"
        << read + "The catalogue file cannot be opened (%1): check that you may read and write it.";
    QTest::newRow("refused value") << SQLITE_CONSTRAINT_UNIQUE << true << "present"
                                   << save + "The catalogue refused it: a value is already there, is missing, or is still in use.";
    QTest::newRow("other") << SQLITE_ERROR << false << "present"
                           << read + "The details of this message say what the catalogue reported.";
    // Code 0 and no file: a failure the program itself found, with no cause to name.
    QTest::newRow("found by Quarvo") << 0 << true << ""
                                     << QStringLiteral("Quarvo could not use its catalogue.\n"
                                                       "The details of this message say what the catalogue reported.");
  }
  // The error is built directly; the file is set up first because the text depends on whether it
  // exists and is writable.
  void failuresSayWhatToDo() {
    QFETCH(int, code);
    QFETCH(bool, writing);
    QFETCH(QString, file);
    QFETCH(QString, text);
    QTemporaryDir dir;
    QString path;
    if (!file.isEmpty()) {
      path = dir.filePath(QStringLiteral("Quarvo_DB12.quarvo"));
      if (file != u"missing") writeFile(path, "x");
      if (file == u"read-only") QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    }
    const DbError e(QStringLiteral("Recherche: the database's own words"), code, path, writing);
    QCOMPARE(e.userText(), text.arg(path));
    // The database's own words stay out of the user's text but remain available through message().
    QVERIFY(!e.userText().contains(QStringLiteral("own words")));
    QCOMPARE(e.message(), QStringLiteral("Recherche: the database's own words"));
    // Gives write permission back before the temporary folder is removed.
    if (file == u"read-only") QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
  }

  // A save while another connection holds the catalogue: the event loop runs
  // between tries (a timer fires, and may let the catalogue go), a wait cursor
  // is shown for the wait, then the box offers Retry and Cancel.
  void aHeldCatalogueIsWaitedForWithTheEventLoopRunning_data() {
    QTest::addColumn<bool>("inTransaction");  // the save opens a transaction of its own
    QTest::addColumn<int>("letGoAfterMs");    // a timer lets the catalogue go; -1: never
    QTest::addColumn<QList<int>>("answers");  // the boxes' answers, in order
    QTest::addColumn<int>("letGoAtBox");      // the catalogue is let go while this box shows; -1: never
    QTest::addColumn<int>("waits");           // waits with the wait cursor shown
    QTest::addColumn<bool>("saved");
    const QList<int> none;
    // 300 ms is within the 800 ms busy timeout, so the catalogue is let go during the first wait
    // and no box appears.
    QTest::newRow("let go during the wait") << false << 300 << none << -1 << 1 << true;
    QTest::newRow("transaction, let go during the wait") << true << 300 << none << -1 << 1 << true;
    // Nothing lets go during the wait, so the box appears; letGo runs while it shows, and the
    // retry finds the catalogue free, so only the first try waited with the cursor.
    QTest::newRow("retry after the other let go") << false << -1 << QList<int>{Retry} << 0 << 1 << true;
    QTest::newRow("transaction, retry after the other let go") << true << -1 << QList<int>{Retry} << 0 << 1 << true;
    // The retry meets the catalogue still held, waits a second time and brings a second box, which
    // is cancelled.
    QTest::newRow("retry while held, then cancel") << false << -1 << QList<int>{Retry, Cancel} << -1 << 2 << false;
    QTest::newRow("transaction, cancel") << true << -1 << QList<int>{Cancel} << -1 << 1 << false;
  }
  void aHeldCatalogueIsWaitedForWithTheEventLoopRunning() {
    QFETCH(bool, inTransaction);
    QFETCH(int, letGoAfterMs);
    QFETCH(QList<int>, answers);
    QFETCH(int, letGoAtBox);
    QFETCH(int, waits);
    QFETCH(bool, saved);
    test::TestServices services;
    test::TempCatalogue catalogue;
    ConnectionSettings settings = catalogueSettings(catalogue.file());
    // How long each try waits before a box is shown; the 300 ms timer falls inside it.
    settings.busyTimeoutMs = 800;
    Connection db;
    db.open(settings);
    const QString before = test::scalar(db, QStringLiteral("select import_folder from config")).toString();
    QVERIFY(before != u"saved");
    Connection other;
    other.open(catalogueSettings(catalogue.file()));
    // BEGIN IMMEDIATE takes the write lock on the other connection and keeps it until letGo rolls
    // back.
    other.execute(QStringLiteral("begin immediate; update config set import_folder='held';"));
    // Rolls back only while the other connection is inside its transaction, so the timer, a box
    // and the final cleanup can all call it without error.
    const auto letGo = [&] {
      if (sqlite3_get_autocommit(other.handle()) == 0) other.execute(QStringLiteral("rollback;"));
    };
    // One scripted answer per expected box; the box at index letGoAtBox lets the catalogue go
    // while it is showing.
    for (int i = 0; i < answers.size(); ++i) {
      if (i == letGoAtBox)
        services.dialogs->answerMessage(MsgButton(answers[i]), letGo);
      else
        services.dialogs->answerMessage(MsgButton(answers[i]));
    }
    QTimer letGoTimer;
    letGoTimer.setSingleShot(true);
    QObject::connect(&letGoTimer, &QTimer::timeout, letGo);
    if (letGoAfterMs >= 0) letGoTimer.start(letGoAfterMs);
    // Counts firings of a 20 ms timer; a wait that blocked the event loop would leave it at 0.
    int ticks = 0;
    QTimer ticking;
    QObject::connect(&ticking, &QTimer::timeout, [&] { ++ticks; });
    ticking.start(20);
    QList<bool> cursor;
    // Receives true when the wait cursor is shown and false when it is taken away; reset to empty
    // after the save.
    setCatalogueWaitShown([&](bool waiting) { cursor << waiting; });

    const QString statement = inTransaction ? QStringLiteral("begin; update config set import_folder='saved'; commit;")
                                            : QStringLiteral("update config set import_folder='saved';");
    const bool result = SaveWhileCatalogueHeld(db, [&] { db.execute(statement); });
    setCatalogueWaitShown({});
    ticking.stop();

    QCOMPARE(result, saved);
    QVERIFY2(ticks > 0, "the event loop did not run during the wait");
    // One wait cursor per wait, each taken away again.
    QCOMPARE(cursor.size(), 2 * waits);
    // true at even positions and false at odd ones: shown, taken away, shown, taken away.
    for (int i = 0; i < cursor.size(); ++i) QCOMPARE(cursor[i], i % 2 == 0);
    QCOMPARE(services.dialogs->shown().size(), answers.size());
    for (const test::Shown& box : services.dialogs->shown()) {
      QCOMPARE(box.kind, test::Shown::Message);
      QCOMPARE(box.text, QStringLiteral("The catalogue is in use by another program (%1). Close it and try again.")
                             .arg(catalogue.file()));
      QCOMPARE(box.buttons, Retry | Cancel);
      QCOMPARE(box.defaultButton, Retry);
      // The database's own message goes to the box's details, not its text.
      QCOMPARE(box.details, QStringLiteral("database is locked"));
    }
    QVERIFY(services.dialogs->allAnswersUsed());
    // Nothing is left half-written on the connection, whatever the end.
    QCOMPARE(sqlite3_get_autocommit(db.handle()), 1);
    // The other connection is let go so the read is not blocked; its 'held' value was rolled back,
    // so the row holds either the saved value or the old one.
    letGo();
    QCOMPARE(test::scalar(db, QStringLiteral("select import_folder from config")).toString(),
             saved ? QStringLiteral("saved") : before);
  }

  // Only a held catalogue is waited for: any other failure is the caller's,
  // at once and without a box.
  void otherFailuresOfASaveAreNotWaitedFor() {
    test::TestServices services;
    test::TempCatalogue catalogue;
    Connection db;
    db.open(catalogueSettings(catalogue.file()));
    int tries = 0;
    const auto refused = [&] {
      ++tries;
      test::exec(db, QStringLiteral("insert into taches(tache, lieu) values ('t', 'nowhere')"));
    };
    // The constraint failure comes out of the first try as an exception, with no retry and no box.
    QVERIFY_THROWS_EXCEPTION(DbError, (void)SaveWhileCatalogueHeld(db, refused));
    QCOMPARE(tries, 1);
    QCOMPARE(services.dialogs->shown().size(), 0);
    // SaveKeepingWindow runs its body once and reports success when nothing failed.
    QVERIFY(SaveKeepingWindow(db, [&] { ++tries; }));
    QCOMPARE(tries, 2);
  }
};

// No widgets are used; QTEST_GUILESS_MAIN's core application still runs the timers the wait
// depends on.
QTEST_GUILESS_MAIN(ConnectionTest)
#include "tst_connection.moc"
