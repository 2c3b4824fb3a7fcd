// What the program does when the world refuses: a catalogue it cannot write, a
// folder that refuses new files, another program holding the catalogue, a
// damaged catalogue. Every failure is a message and the program goes on (or,
// at start-up, ends cleanly); nothing half-written stays.
#include "catalogue.h"
#include "scripteddialogs.h"
#include "testmain.h"

#include "platform/uncaught.h"
#include "shell/formmain.h"
#include "shell/formpathsconfig.h"
#include "shell/qvoapp.h"
#include "store/config.h"
#include "store/connection.h"
#include "store/datamodule.h"
#include "store/dberror.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <sqlite3.h>
#include <atomic>
#include <thread>

using namespace qvo;
using qvo::test::Shown;

namespace {

// The first line of every start-up failure message. The test's expected text adds a newline and
// the reason in the user's words.
const QString kFailedStartup = QStringLiteral("Failed to get data from Quarvo DataBase !");

// Returns an empty array when the file cannot be opened. Tests use it to prove the catalogue's
// bytes did not change.
QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Read and enter rights for everyone, write for no one. Files already in the folder keep their own
// modes, but no new file can be created in it, such as SQLite's journal.
constexpr QFile::Permissions kReadOnlyFolder =
    QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
// The same rights plus the owner's write, used to give folders back their modes.
constexpr QFile::Permissions kWritableFolder = kReadOnlyFolder | QFile::WriteOwner;

// An event that makes its receiver fail, to reach the last door.
class FailingObject : public QObject {
 public:
  // Throws only on QEvent::User; any other event goes the normal way. The exception leaves
  // sendEvent with no command around it, so only the application can report it.
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw DbError(QStringLiteral("handler: disk I/O error"));
    return QObject::event(e);
  }
};

}  // namespace

// init builds new test services and a new catalogue for each test, and cleanup destroys them. The
// three paths have no trailing slash; the program's configuration holds them with one added.
class FailuresTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<test::TestServices> services_;
  std::unique_ptr<test::TempCatalogue> catalogue_;
  QString common_, archive_, backup_;

  // The scripted dialogs record every message, form and input shown, and give the queued answers.
  test::ScriptedDialogs& dialogs() { return *services_->dialogs; }

  // Writes the three folder paths into the config row. With withVolume false the volumes table
  // stays empty, so start-up has to ask for a first volume.
  void configure(bool withVolume = true) {
    catalogue_->execute(QStringLiteral("update config set base_path='%1', archive_path='%2', db_backup_path='%3';")
                            .arg(common_, archive_, backup_));
    if (withVolume) catalogue_->execute(QStringLiteral("insert into volumes(volume) values (1000);"));
  }

  // Opens a separate data module with requireWritable false and reads archive_path from the file.
  // This gives what was stored, not the running program's in-memory configuration.
  QString storedArchivePath() {
    ConnectionSettings settings{catalogue_->file(), {}};
    settings.requireWritable = false;
    TDataModule1 probe;
    probe.ADOConnection1.open(settings);
    probe.Req_config->Open();
    return probe.Req_config->FieldByName(QStringLiteral("archive_path")).asString();
  }

  // The next form shown is answered by this lambda. A form that is not TFormPathsConfig gets 0.
  // The paths form is filled, whileOpen runs, and the lambda returns 1, so the side effect happens
  // while the dialog is still open, before the program saves.
  void scriptPaths(const QString& archive, const std::function<void()>& whileOpen = {}) {
    dialogs().answerForm([=, this](QObject* form) {
      auto* paths = qobject_cast<TFormPathsConfig*>(form);
      if (paths == nullptr) return 0;
      paths->EditCommonBase->setText(common_);
      paths->EditArchiveBase->setText(archive);
      paths->EditDBBackup->setText(backup_);
      if (whileOpen) whileOpen();
      return 1;
    });
  }

  // The box the user sees says it in words; the statement and the
  // database's own message are in its details only.
  void expectErrorBox(const QString& text, const QString& details) {
    // Two entries: the scripted paths form first, then the error box.
    QCOMPARE(dialogs().shown().size(), 2);
    const Shown& box = dialogs().shown().last();
    QCOMPARE(box.kind, Shown::Message);
    QCOMPARE(box.text, text);
    QCOMPARE(box.details, details);
    QCOMPARE(box.caption, QStringLiteral("Quarvo"));
    QCOMPARE(box.icon, MsgIcon::Critical);
    QCOMPARE(box.buttons, int(Ok));
  }

  // reason: the second line, in the user's words.
  void expectCleanStartupFailure(QvoApp& app, const QString& reason) {
    // Start-up must fail with exactly one message. The message box has no owner, because no main
    // window was made.
    QVERIFY(!app.start());
    QCOMPARE(dialogs().messageTexts(), QStringList{kFailedStartup + u'\n' + reason});
    const Shown& box = dialogs().shown().last();
    QCOMPARE(box.caption, QStringLiteral("Quarvo - DataBase Error"));
    QCOMPARE(box.icon, MsgIcon::Critical);
    QVERIFY(!box.details.isEmpty());
    // The technical details are kept out of the text the user reads.
    QVERIFY(!reason.contains(box.details));
    QVERIFY(box.ownerless);
    // The program asks to end with exit code 1, never creates its main window and leaves the
    // catalogue closed.
    QVERIFY(app.terminateRequested());
    QCOMPARE(app.exitCode(), 1);
    QVERIFY(app.FormMain.isNull());
    QVERIFY(!app.DataModule->Connected());
  }

  QString damagedReason() const {
    // The reason names the catalogue file, and the manual chapter that tells how to restore a
    // backup.
    return QStringLiteral("The catalogue is damaged (%1): go back to a backup as the manual says in \"12. Backups\".")
        .arg(catalogue_->file());
  }

  // Overwrites the first page of the table with bytes that make no page.
  void damageTable(const char* table) {
    // Reads the page size and the table's root page number on a connection in an inner scope. That
    // connection is closed before the file is written directly.
    int pageSize = 0, rootPage = 0;
    {
      Connection c;
      c.open(ConnectionSettings{catalogue_->file(), {}});
      Statement q(c, StatementDef{"probe",
                                  "select (select page_size from pragma_page_size) as ps, rootpage "
                                  "from sqlite_master where name=:t;",
                                  {{"t"}},
                                  CursorKind::Static});
      q.ParamByName(QStringLiteral("t")) = QString::fromLatin1(table);
      q.Open();
      pageSize = q.FieldByName(QStringLiteral("ps")).asInteger();
      rootPage = q.FieldByName(QStringLiteral("rootpage")).asInteger();
    }
    // A root page above 1 keeps page 1, which holds the file header and schema, intact. The
    // catalogue still opens, and only the table's own page is damaged.
    QVERIFY(rootPage > 1);
    QFile f(catalogue_->file());
    QVERIFY(f.open(QIODevice::ReadWrite));
    // SQLite numbers pages from 1, so page n starts at byte (n-1)*pageSize. For example, root page
    // 3 with 4096-byte pages starts at byte 8192.
    QVERIFY(f.seek(qint64(rootPage - 1) * pageSize));
    f.write(QByteArray(pageSize, '\x5a'));
    f.close();
  }

 private slots:
  // Root ignores file modes, so the read-only folder and file cases only refuse writes for an
  // ordinary user.
  void initTestCase() { QVERIFY2(test::dropRootPrivileges(), "cannot become an ordinary user"); }

  // The program folder is pointed at the catalogue's folder. The double's mount points include the
  // archive folder, so the configured archive is on a listed mount.
  void init() {
    services_ = std::make_unique<test::TestServices>();
    catalogue_ = std::make_unique<test::TempCatalogue>();
    services().programFolder = catalogue_->folder();
    common_ = catalogue_->makeFolder(QStringLiteral("common"));
    archive_ = catalogue_->makeFolder(QStringLiteral("archive"));
    backup_ = catalogue_->makeFolder(QStringLiteral("backup"));
    services_->mounts->points = {QStringLiteral("/"), archive_};
  }

  // A read-only folder would stop the temporary catalogue from removing its contents, so write
  // access is restored first. The order matters: modes back, then the catalogue, then the
  // services.
  void cleanup() {
    // Give the temporary folder back its modes so that it can be removed.
    QFile::setPermissions(catalogue_->folder(), kWritableFolder);
    QFile::setPermissions(common_, kWritableFolder);
    catalogue_.reset();
    services_.reset();
  }

  void aCatalogueThatCannotBeWrittenIsRefusedAtStartup_data() {
    QTest::addColumn<bool>("folderReadOnly");
    // Placeholders are filled with replace instead of arg. arg fills the lowest placeholder
    // present, so on a template holding only %2 it would put the file where the folder belongs.
    QTest::addColumn<QString>("reason");  // %1: the file, %2: its folder
    QTest::newRow("read-only file") << false
                                    << QStringLiteral("The catalogue file is read-only (%1): allow writing to it and try again.");
    QTest::newRow("folder refusing the journal")
        << true << QStringLiteral("The catalogue's folder is read-only (%2): allow writing in it and try again.");
  }
  // One row makes only the file read-only. The other leaves the file writable but makes its folder
  // read-only, so SQLite cannot create its journal beside it.
  void aCatalogueThatCannotBeWrittenIsRefusedAtStartup() {
    QFETCH(bool, folderReadOnly);
    QFETCH(QString, reason);
    configure(false);  // first use would have to store a volume
    const QByteArray before = fileBytes(catalogue_->file());
    if (folderReadOnly)
      QVERIFY(QFile::setPermissions(catalogue_->folder(), kReadOnlyFolder));
    else
      QVERIFY(QFile::setPermissions(catalogue_->file(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QvoApp app;
    expectCleanStartupFailure(app, QString(reason).replace(QLatin1String("%1"), catalogue_->file())
                                       .replace(QLatin1String("%2"), catalogue_->folder()));
    // The details name the file in both rows, whichever one actually refused.
    QCOMPARE(dialogs().shown().last().details, QStringLiteral("The catalogue cannot be written: %1").arg(catalogue_->file()));
    // The refused start must not have touched a byte of the catalogue.
    QCOMPARE(fileBytes(catalogue_->file()), before);
  }

  // The folder becomes read-only while the paths form is open, so the save fails. The program must
  // stay connected and keep the old archive path in memory. The paths are stored only after the
  // folder is writable again.
  void aWriteRefusedByTheFolderIsReportedAndTheProgramGoesOn() {
    configure();
    QvoApp app;
    QVERIFY(app.start());
    const QString newArchive = catalogue_->makeFolder(QStringLiteral("archive2"));
    // The new archive folder is added to the double's mount points, like the first archive in
    // init.
    services_->mounts->points << newArchive;
    // The folder stops taking new files: SQLite cannot make its journal.
    scriptPaths(newArchive, [this] { QFile::setPermissions(catalogue_->folder(), kReadOnlyFolder); });
    app.FormMain->CmdQvoBaseDirectoryMenu->trigger();
    expectErrorBox(QStringLiteral("Quarvo could not save the change in its catalogue.\n"
                                  "The catalogue's folder is read-only (%1): allow writing in it and try again.")
                       .arg(catalogue_->folder()),
                   QStringLiteral("Req_UpdateQVOPaths: attempt to write a readonly database"));
    QVERIFY(!app.terminateRequested());
    QVERIFY(app.DataModule->Connected());
    QCOMPARE(QvoConfig->archiveBasePath, archive_ + u'/');

    // Once the folder takes files again, the same command stores the paths.
    QVERIFY(QFile::setPermissions(catalogue_->folder(), kWritableFolder));
    scriptPaths(newArchive);
    app.FormMain->CmdQvoBaseDirectoryMenu->trigger();
    // Three entries: the first form, the error box and the second form. The second save shows no
    // message.
    QCOMPARE(dialogs().shown().size(), 3);
    QCOMPARE(QvoConfig->archiveBasePath, newArchive + u'/');
    // The stored value has no trailing slash, while the in-memory configuration has one.
    QCOMPARE(storedArchivePath(), newArchive);
  }

  // The other connection takes the write lock from inside the dialog, so the save waits
  // busyTimeoutMs (1500 ms) and then reports "database is locked".
  void aCatalogueHeldByAnotherProgramShowsTheWaitThenTheMessage() {
    configure();
    QvoApp app;
    app.connectionSettings.busyTimeoutMs = 1500;
    QVERIFY(app.start());
    const QString newArchive = catalogue_->makeFolder(QStringLiteral("archive2"));
    services_->mounts->points << newArchive;
    // Another program starts writing while the dialog is open and keeps
    // the catalogue until long after our wait has ended.
    Connection other;
    scriptPaths(newArchive, [&] {
      other.open(ConnectionSettings{catalogue_->file(), {}});
      other.execute(QStringLiteral("begin immediate; update config set import_folder='held';"));
    });
    std::atomic<int> cursorDuringWait{-1};
    // The main thread is blocked in the waiting statement. So a second thread samples the override
    // cursor at 700 ms, inside the 1500 ms wait, and the wait cursor must be showing.
    std::thread watcher([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(700));
      const QCursor* c = QGuiApplication::overrideCursor();
      // With no override cursor the arrow is recorded, so the comparison fails with a readable
      // value.
      cursorDuringWait = c ? int(c->shape()) : int(Qt::ArrowCursor);
    });
    app.FormMain->CmdQvoBaseDirectoryMenu->trigger();
    watcher.join();
    QCOMPARE(cursorDuringWait.load(), int(Qt::WaitCursor));
    expectErrorBox(QStringLiteral("The catalogue is in use by another program (%1). Close it and try again.")
                       .arg(catalogue_->file()),
                   QStringLiteral("Req_UpdateQVOPaths: database is locked"));
    // The wait cursor goes as soon as the program takes events again.
    QTRY_VERIFY(QGuiApplication::overrideCursor() == nullptr);
    QVERIFY(!app.terminateRequested());
    // Ends the other program's write. The stored path must still be the first archive, because the
    // program's save never happened.
    other.execute(QStringLiteral("rollback;"));
    QCOMPARE(storedArchivePath(), archive_);
  }

  // The configuration is read at start-up, so a damaged config page must end start-up with the
  // damaged-catalogue reason.
  void aDamagedConfigurationPageEndsStartupCleanly() {
    configure();
    damageTable("config");
    QvoApp app;
    expectCleanStartupFailure(app, damagedReason());
  }

  // The tasks are not read at start-up: a damaged page there lets the program
  // start, and the check after start-up finds it.
  void aDamagedDataPageIsFoundAfterStartup_data() {
    QTest::addColumn<QStringList>("backups");
    QTest::addColumn<QString>("newest");
    // With no backup files the message says where it looked. With files present it names the
    // newest one.
    QTest::newRow("no backup") << QStringList() << QString();
    // Both "_2" and "_10" beat the bare stamp. "_10" beats "_2", so the suffix is compared as a
    // number, not as text. "zz notes.DBBackup" and "readme.txt" are never chosen, although a plain
    // text sort would put "zz notes" last.
    QTest::newRow("newest by stamp, then number")
        << QStringList{"Quarvo_DB12.quarvo.2024-12-31_23-59-59.DBBackup", "Quarvo_DB12.quarvo.2025-03-07_18-05-09.DBBackup",
                       "Quarvo_DB12.quarvo.2025-03-07_18-05-09_2.DBBackup",
                       "Quarvo_DB12.quarvo.2025-03-07_18-05-09_10.DBBackup", "zz notes.DBBackup", "readme.txt"}
        << QStringLiteral("Quarvo_DB12.quarvo.2025-03-07_18-05-09_10.DBBackup");
  }
  void aDamagedDataPageIsFoundAfterStartup() {
    QFETCH(QStringList, backups);
    QFETCH(QString, newest);
    configure();
    // Creates empty files only; only the names matter for the choice.
    for (const QString& name : backups) {
      QFile f(backup_ + u'/' + name);
      QVERIFY(f.open(QIODevice::WriteOnly));
    }
    damageTable("taches");
    QvoApp app;
    QVERIFY(app.start());
    // Start-up must show nothing, because the tasks table is not read then.
    QVERIFY(dialogs().shown().isEmpty());
    // The catalogue check runs after start-up while events flow. QTRY waits for it to end before
    // the message is checked.
    QTRY_VERIFY(!app.catalogueCheckRunning());
    const QString damaged = QStringLiteral("The catalogue is damaged (%1).\n").arg(catalogue_->file());
    const QString text =
        newest.isEmpty()
            ? damaged + QStringLiteral("No backup was found in %1. The manual tells in \"12. Backups\" how to go back to a backup.")
                            .arg(backup_)
            : damaged + QStringLiteral("Go back to your newest backup, %1/%2: quit Quarvo, put the damaged catalogue aside and "
                                       "copy the backup in its place under the name %3, as the manual tells in \"12. Backups\".")
                            .arg(backup_, newest, QFileInfo(catalogue_->file()).fileName());
    QCOMPARE(dialogs().messageTexts(), QStringList{text});
    const Shown& box = dialogs().shown().first();
    QCOMPARE(box.caption, QStringLiteral("Quarvo - DataBase Error"));
    QCOMPARE(box.icon, MsgIcon::Critical);
    QVERIFY(!box.details.isEmpty());
    // The program goes on.
    QVERIFY(!app.terminateRequested());
    QVERIFY(app.DataModule->Connected());
  }

  void aSoundCatalogueSaysNothingAfterItsCheck() {
    configure();
    QvoApp app;
    QVERIFY(app.start());
    QTRY_VERIFY(!app.catalogueCheckRunning());
    QVERIFY(dialogs().shown().isEmpty());
  }

  void aCatalogueWithoutItsConfigurationRowEndsStartupCleanly() {
    // Without its config row the catalogue is treated as damaged.
    catalogue_->execute(QStringLiteral("delete from config;"));
    QvoApp app;
    expectCleanStartupFailure(app, damagedReason());
    QCOMPARE(dialogs().shown().last().details, QStringLiteral("Req_config: the configuration row is missing"));
    // The failed start must not have created anything in the common folder.
    QCOMPARE(QDir(common_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
  }

  // The common folder is read-only, so the folder for the typed volume 1000 cannot be made. The
  // error is shown, the input is asked again, and the cancelled second input ends start-up.
  void aFirstVolumeFolderThatCannotBeMadeIsReportedAndAskedAgain() {
    configure(false);
    QVERIFY(QFile::setPermissions(common_, kReadOnlyFolder));
    dialogs().answerInput(QStringLiteral("1000"));
    dialogs().answerInput(std::nullopt);
    // Index 1 is the first volume input, 2 the error naming <common>/1000, and 3 the second input.
    QvoApp app;
    QVERIFY(!app.start());
    const QList<Shown>& shown = dialogs().shown();
    QCOMPARE(shown.size(), 4);
    QCOMPARE(shown[1].kind, Shown::Input);
    QCOMPARE(shown[2].text, QStringLiteral("Can not create the volume directory %1/1000 !").arg(common_));
    QCOMPARE(shown[2].caption, QStringLiteral("Quarvo"));
    QCOMPARE(shown[3].kind, Shown::Input);
    // No volume row was kept for the folder that could not be made.
    QVERIFY(QFile::setPermissions(common_, kWritableFolder));
    TDataModule1 probe;
    probe.ADOConnection1.open(ConnectionSettings{catalogue_->file(), {}});
    probe.req_volumes->Open();
    QVERIFY(probe.req_volumes->IsEmpty());
  }

  // Opens a transaction holding an uncommitted change, then throws from a slot wrapped by command.
  // The wrapper must show the constraint message and leave nothing of the change, which another
  // connection proves by reading import_folder back empty.
  void aFailureNoCommandCaughtUndoesTheHalfWrittenChange() {
    configure();
    QvoApp app;
    QVERIFY(app.start());
    Connection& db = app.DataModule->ADOConnection1;
    db.execute(QStringLiteral("begin; update config set import_folder='half';"));
    auto slot = command([this] {
      // The SQLite constraint code here selects the message "The catalogue refused it".
      throw DbError(QStringLiteral("insert_task: constraint failed"), SQLITE_CONSTRAINT, catalogue_->file(), true);
    });
    slot();
    QCOMPARE(dialogs().shown().size(), 1);
    QCOMPARE(dialogs().shown().first().text,
             QStringLiteral("Quarvo could not save the change in its catalogue.\n"
                            "The catalogue refused it: a value is already there, is missing, or is still in use."));
    QCOMPARE(dialogs().shown().first().details, QStringLiteral("insert_task: constraint failed"));
    QCOMPARE(dialogs().shown().first().icon, MsgIcon::Critical);
    // Nothing of the half-done group stayed.
    db.execute(QStringLiteral("update config set db_backup_path=db_backup_path;"));  // autocommit again
    Connection other;
    other.open(ConnectionSettings{catalogue_->file(), {}});
    Statement q(other, StatementDef{"q", "select import_folder from config;", {}, CursorKind::Static});
    q.Open();
    QCOMPARE(q.FieldByName(QStringLiteral("import_folder")).asString(), QString());
  }

  // No command wraps the handler here. The application itself must report the error, with the
  // general "could not use its catalogue" text and caption "Quarvo".
  void aFailureInAnEventHandlerIsReportedByTheApplication() {
    FailingObject target;
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&target, &event);
    QCOMPARE(dialogs().messageTexts(),
             QStringList{QStringLiteral("Quarvo could not use its catalogue.\n"
                                        "The details of this message say what the catalogue reported.")});
    QCOMPARE(dialogs().shown().first().details, QStringLiteral("handler: disk I/O error"));
    QCOMPARE(dialogs().shown().first().caption, QStringLiteral("Quarvo"));
  }

  // A 50 ms grace makes the pending shutdown lapse quickly when no session end follows. Closing
  // the window afterwards only hides it, and the program stays connected and running.
  void aSessionThatDoesNotEndLetsTheWindowHideAgain() {
    configure();
    QvoApp app;
    app.shutdownGraceMs = 50;
    QVERIFY(app.start());
    app.FormMain->show();
    app.SessionEnding();
    QVERIFY(app.ShutdownPending);
    // The logout was cancelled: nothing closed the program.
    QTRY_VERIFY(!app.ShutdownPending);
    app.FormMain->close();
    QVERIFY(!app.FormMain->isVisible());
    QVERIFY(app.DataModule->Connected());
    QVERIFY(!app.terminateRequested());
  }
};

QVO_TEST_MAIN(FailuresTest)
#include "tst_failures.moc"
