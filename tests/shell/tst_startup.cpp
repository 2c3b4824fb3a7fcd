// The start-up sequence and the ways out of the program, driven through the
// real windows with scripted dialogs and a real catalogue file.
#include "catalogue.h"
#include "scripteddialogs.h"
#include "testmain.h"

#include "protection/formpassword.h"
#include "protection/password.h"
#include "search/searcher.h"
#include "shell/formeula.h"
#include "shell/baselightswatch.h"
#include "shell/formmain.h"
#include "shell/ledlight.h"
#include "shell/formpathsconfig.h"
#include "shell/qvoapp.h"
#include "platform/qtservices.h"
#include "store/config.h"
#include "store/connection.h"
#include "store/datamodule.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QWindow>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QtTest>

using namespace qvo;
using qvo::test::Shown;

namespace {

const QString kWelcomePaths = QStringLiteral("This is your first use of Quarvo. In next, Please set Quarvo Directories.");
const QString kWelcomeVolume =
    QStringLiteral("Please set your first volume directory in the Quarvo common base directory.");
const QString kVolumeCaption = QStringLiteral("Quarvo Welcome - Set your first volume for storing your files");

// Returns the whole file, or an empty array when it cannot be opened. The "truncated" row depends
// on this: if the shipped catalogue cannot be read, its content is empty, and the test then takes
// the foreign-database branch instead.
QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Each test gets a new set of services and a new temporary catalogue in init(), and loses both in
// cleanup(). No state passes from one test to the next apart from globals the program itself
// keeps, such as QvoConfig and Searcher.
class StartupTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<test::TestServices> services_;
  std::unique_ptr<test::TempCatalogue> catalogue_;
  // Folders made inside the catalogue's temporary folder. They are written into config as the
  // three bases when a test wants a configured catalogue.
  QString common_, archive_, backup_;

  // Dereferences services_, so it can only be called between init() and cleanup().
  test::ScriptedDialogs& dialogs() { return *services_->dialogs; }

  // Agreement accepted the way a user does it: tick, then "I Agree".
  void scriptAgreement(bool accept) {
    // The answer's return value becomes the form's result: 1 accepts it and 0 refuses it. Each
    // early return of 0 makes start() fail instead of passing quietly when the wrong form appears
    // or the agreement is not usable.
    dialogs().answerForm([accept](QObject* form) {
      auto* eula = qobject_cast<TFormEULA*>(form);
      if (eula == nullptr) return 0;
      if (!accept) return 0;
      // The agreement is there to be read.
      if (!eula->MemoEULA->toPlainText().contains(QStringLiteral("END USER LICENSE AGREEMENT"))) return 0;
      // Ticking the box must be what enables "I Agree". If the button stays disabled, the script
      // refuses and start() fails.
      eula->CheckBoxAccept->setChecked(true);
      if (!eula->ButtonAgree->isEnabled()) return 0;
      return 1;
    });
  }

  void scriptPaths(const QString& common, const QString& archive, const QString& backup) {
    // The lambda captures by value because it runs later, when the program shows the paths form.
    dialogs().answerForm([=](QObject* form) {
      auto* paths = qobject_cast<TFormPathsConfig*>(form);
      if (paths == nullptr) return 0;
      paths->EditCommonBase->setText(common);
      paths->EditArchiveBase->setText(archive);
      paths->EditDBBackup->setText(backup);
      return 1;
    });
  }

  // Sets the three bases on every config row. start() then finds the paths configured and skips
  // the paths dialog.
  void setConfiguredPaths() {
    catalogue_->execute(QStringLiteral("update config set base_path='%1', archive_path='%2', db_backup_path='%3';")
                            .arg(common_, archive_, backup_));
  }

  QList<int> volumes() {
    Connection c;
    c.open(ConnectionSettings{catalogue_->file(), {}});
    // Reads the stored volumes through the program's own data module and query. Rows come back in
    // the order req_volumes gives them, so a comparison with a one-element list checks both the
    // value and that there is only one row.
    TDataModule1 probe;
    QList<int> out;
    probe.ADOConnection1.open(ConnectionSettings{catalogue_->file(), {}});
    probe.req_volumes->Open();
    for (; !probe.req_volumes->Eof(); probe.req_volumes->Next())
      out << probe.req_volumes->FieldByName(QStringLiteral("volume")).asInteger();
    return out;
  }

 private slots:
  // Runs before each test. The program folder is the catalogue's folder, so the program finds its
  // catalogue (and the help file checked later) beside itself.
  void init() {
    services_ = std::make_unique<test::TestServices>();
    catalogue_ = std::make_unique<test::TempCatalogue>();
    services().programFolder = catalogue_->folder();
    common_ = catalogue_->makeFolder(QStringLiteral("common"));
    archive_ = catalogue_->makeFolder(QStringLiteral("archive"));
    backup_ = catalogue_->makeFolder(QStringLiteral("backup"));
    // The archive base is a disk of its own.
    services_->mounts->points = {QStringLiteral("/"), archive_};
    // Starts from the temp directory so that the check on the current path in the fresh-catalogue
    // test proves start() switched to the program folder.
    QDir::setCurrent(QDir::tempPath());
  }

  void cleanup() {
    // The catalogue is released before the services it was made alongside.
    catalogue_.reset();
    services_.reset();
  }

  void freshCatalogueRunsEveryFirstUseDialog() {
    // Answers are queued in the order the dialogs appear. The three volume answers go through both
    // refusals: "999" has too few digits and "abc" is not a number, then "1000" is accepted.
    scriptAgreement(true);
    scriptPaths(common_, archive_, backup_);
    dialogs().answerInput(QStringLiteral("999"));
    dialogs().answerInput(QStringLiteral("abc"));
    dialogs().answerInput(QStringLiteral("1000"));

    QvoApp app;
    QVERIFY(app.start());
    // An empty unanswered() list means no dialog appeared without a scripted answer.
    // allAnswersUsed() means no queued answer was left over.
    QVERIFY(dialogs().unanswered().isEmpty());
    QVERIFY(dialogs().allAnswersUsed());

    const QList<Shown>& shown = dialogs().shown();
    // Nine entries: the agreement form, the paths welcome message, the paths form, the volume
    // welcome message, then input, refusal, input, refusal, input.
    QCOMPARE(shown.size(), 9);
    QCOMPARE(shown[0].kind, Shown::Form);
    QCOMPARE(shown[0].text, QStringLiteral("FormEULA"));
    QCOMPARE(shown[1].text, kWelcomePaths);
    QCOMPARE(shown[1].caption, QStringLiteral("Quarvo - Welcome"));
    QCOMPARE(shown[1].icon, MsgIcon::Information);
    QVERIFY(shown[1].ownerless);
    QCOMPARE(shown[2].text, QStringLiteral("FormPathsConfig"));
    QCOMPARE(shown[2].caption, QStringLiteral("Quarvo paths configuration"));
    QCOMPARE(shown[3].text, kWelcomeVolume);
    QCOMPARE(shown[3].caption, QStringLiteral("Quarvo - Welcome"));
    QCOMPARE(shown[4].kind, Shown::Input);
    QCOMPARE(shown[4].caption, kVolumeCaption);
    QCOMPARE(shown[4].text, QStringLiteral("Volume :"));
    QCOMPARE(shown[5].text, QStringLiteral("Volume must be 04 digits !"));
    QCOMPARE(shown[5].caption, QStringLiteral("Quarvo"));
    QCOMPARE(shown[6].kind, Shown::Input);
    QCOMPARE(shown[7].text, QStringLiteral("Invalid volume. Volume must be a number !"));
    QCOMPARE(shown[8].kind, Shown::Input);

    // The stored bases carry a trailing slash that the typed folders did not have.
    QCOMPARE(QvoConfig->commonBasePath, common_ + u'/');
    QCOMPARE(QvoConfig->archiveBasePath, archive_ + u'/');
    QCOMPARE(QvoConfig->backupPath, backup_ + u'/');
    QCOMPARE(CurrentVolume(), 1000);
    // Accepting a volume also creates its folder under the common base.
    QVERIFY(QFileInfo(common_ + QStringLiteral("/1000")).isDir());
    // The search machinery starts at "all" and level 3.
    QVERIFY(Searcher != nullptr);
    QCOMPARE(Searcher->categorie, QStringLiteral("%"));
    QCOMPARE(Searcher->keywords[4], QStringLiteral("%"));
    QCOMPARE(Searcher->num_dvd, QVariant(QString()));
    QCOMPARE(ViewLevel, 3);
    QVERIFY(!DeepSearch);
    QVERIFY(SearchHistory != nullptr && SearchHistory->lists[0].isEmpty());
    // The program folder became the current directory.
    QCOMPARE(QDir::currentPath(), QDir(catalogue_->folder()).canonicalPath());
    // start() builds the main window but leaves it hidden; only the tray icon shows.
    QVERIFY(app.FormMain && !app.FormMain->isVisible());
    QVERIFY(app.TrayIcon->isVisible());
  }

  void pathsSetButNoVolumeAsksOnlyTheVolume() {
    setConfiguredPaths();
    // Only one answer is queued. The volume welcome is the only message shown, and the single
    // input prompt is answered "2024".
    dialogs().answerInput(QStringLiteral("2024"));
    QvoApp app;
    QVERIFY(app.start());
    QCOMPARE(dialogs().messageTexts(), QStringList{kWelcomeVolume});
    QCOMPARE(volumes(), QList<int>{2024});
    QVERIFY(QFileInfo(common_ + QStringLiteral("/2024")).isDir());
  }

  void configuredCatalogueStartsWithoutAQuestion() {
    setConfiguredPaths();
    // With the paths and one volume already stored, none of the first-use steps apply.
    catalogue_->execute(QStringLiteral("insert into volumes(volume) values (1000);"));
    QvoApp app;
    QVERIFY(app.start());
    QVERIFY(dialogs().shown().isEmpty());
    // The user manual beside the program.
    QCOMPARE(app.HelpFile, catalogue_->folder() + QStringLiteral("/Quarvo_1.2.0_Rev_1.html"));
  }

  // Checks that hiding and showing the dialog again does not re-centre it on its owner once the
  // user has moved it.
  void pathsDialogStaysWhereTheUserPutItAfterARefusal() {
    QWidget owner;
    owner.resize(800, 600);
    owner.show();
    TFormPathsConfig dialog(&owner);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QPoint centred = dialog.pos();
    // Any offset works here; it only needs to differ from the centred position.
    const QPoint moved = centred + QPoint(97, 53);
    // Dragged by its title bar: the window system moves it, not the program.
    dialog.windowHandle()->setPosition(moved);
    // The window system reports the move asynchronously, so the test waits for the geometry to
    // follow.
    QTRY_COMPARE(dialog.geometry().topLeft(), moved);
    const QPoint left = dialog.pos();
    dialog.hide();
    dialog.show();
    QCOMPARE(dialog.pos(), left);
  }

  void inputBoxesAreWideEnoughForTheirCaption() {
    QInputDialog box;
    box.setWindowTitle(kVolumeCaption);
    box.setLabelText(QStringLiteral("Volume :"));
    // The width the box would take before fitting, used to show that fitCaption() made it wider.
    const int narrow = box.sizeHint().width();
    qvo::fitCaption(box);
    QVERIFY(box.width() > narrow);
    // The box must be at least as wide as the caption text in pixels, so the title is not cut off.
    QVERIFY(box.width() >= box.fontMetrics().horizontalAdvance(kVolumeCaption));
  }

  void cancellingAFirstUseDialogEndsWithoutTheMainWindow_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("shownCount");
    // step is the first dialog that is refused. shownCount is how many entries have been shown by
    // then: 1 for the agreement; 3 for agreement, welcome message and paths form; 5 once the
    // volume welcome message and the volume input follow.
    QTest::newRow("agreement declined") << 0 << 1;
    QTest::newRow("paths dialog cancelled") << 1 << 3;
    QTest::newRow("volume prompt cancelled") << 2 << 5;
  }

  void cancellingAFirstUseDialogEndsWithoutTheMainWindow() {
    QFETCH(int, step);
    QFETCH(int, shownCount);
    // At step 0 the agreement script returns 0, which is the refusal.
    scriptAgreement(step != 0);
    if (step >= 1) {
      if (step == 1)
        dialogs().answerForm([](QObject*) { return 0; });
      else
        scriptPaths(common_, archive_, backup_);
    }
    // std::nullopt is the answer that cancels the volume input box.
    if (step == 2) dialogs().answerInput(std::nullopt);

    QvoApp app;
    QVERIFY(!app.start());
    QVERIFY(app.terminateRequested());
    // The user's own choice is no failure.
    QCOMPARE(app.exitCode(), 0);
    QCOMPARE(dialogs().shown().size(), shownCount);
    QVERIFY(dialogs().allAnswersUsed());
    // Refusing any step leaves no main window, no open catalogue and no tray icon.
    QVERIFY(app.FormMain.isNull());
    QVERIFY(!app.DataModule->Connected());
    QVERIFY(!app.TrayIcon->isVisible());
    // Nothing of the refused set-up was stored.
    QCOMPARE(volumes(), QList<int>{});
    QVERIFY(!QFileInfo(common_ + QStringLiteral("/1000")).exists());
  }

  void unusableCatalogueIsReportedAndLeftAlone_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("present");
    // reason holds a %1, which the test fills with the catalogue's path before comparing.
    QTest::addColumn<QString>("reason");  // %1: the catalogue file
    const QString damaged = QStringLiteral("The catalogue is damaged (%1): go back to a backup as the manual says in \"12. Backups\".");
    QTest::newRow("missing") << QByteArray() << false
                             << QStringLiteral("The catalogue file is missing (%1): put it back beside the program, or go back to a backup.");
    QTest::newRow("not a database") << QByteArray("These are not the bytes of a catalogue.\n").repeated(200) << true << damaged;
    // The first 1000 bytes of the shipped catalogue: it starts like a database but is cut short.
    QTest::newRow("truncated") << fileBytes(test::shippedCatalogue()).left(1000) << true << damaged;
    // An empty content with present set to true selects the branch below, which builds a valid
    // SQLite file holding none of the catalogue's tables.
    QTest::newRow("foreign database") << QByteArray() << true << damaged;
  }

  void unusableCatalogueIsReportedAndLeftAlone() {
    QFETCH(QByteArray, content);
    QFETCH(bool, present);
    QFETCH(QString, reason);
    const QString file = catalogue_->file();
    // Removing the file first lets the "missing" row stand as it is and gives every other row a
    // file written from scratch.
    QFile::remove(file);
    if (present && !content.isEmpty()) {
      QFile f(file);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(content);
    } else if (present) {
      // A SQLite file that is some other program's.
      Connection other;
      other.create(file);
      other.execute(QStringLiteral("create table notes(t text);"));
      other.close();
      // Re-read from disk so the later byte comparison checks that start() left the foreign file
      // exactly as written.
      content = fileBytes(file);
    }

    QvoApp app;
    QVERIFY(!app.start());
    QVERIFY(app.terminateRequested());
    // Exit code 1 here, against 0 when the user refuses a first-use step.
    QCOMPARE(app.exitCode(), 1);
    QCOMPARE(dialogs().shown().size(), 1);
    const Shown& box = dialogs().shown().first();
    QCOMPARE(box.text, QStringLiteral("Failed to get data from Quarvo DataBase !\n") + reason.arg(file));
    QVERIFY(!box.details.isEmpty());
    QCOMPARE(box.caption, QStringLiteral("Quarvo - DataBase Error"));
    QCOMPARE(box.icon, MsgIcon::Critical);
    QVERIFY(box.ownerless);
    // The catalogue must be neither created nor changed, and no SQLite "-journal" file may be left
    // next to it.
    QCOMPARE(QFileInfo::exists(file), present);
    if (present) QCOMPARE(fileBytes(file), content);
    QVERIFY(!QFileInfo::exists(file + QStringLiteral("-journal")));
  }

  void startupPassword_data() {
    // An empty typed value makes the script return 0, which stands for the window's "Terminate".
    QTest::addColumn<QString>("typed");  // empty: "Terminate"
    QTest::addColumn<bool>("starts");
    QTest::newRow("right password") << "S3cret é" << true;
    QTest::newRow("wrong letter case") << "s3cret é" << false;
    QTest::newRow("terminate") << "" << false;
  }

  void startupPassword() {
    QFETCH(QString, typed);
    QFETCH(bool, starts);
    setConfiguredPaths();
    catalogue_->execute(QStringLiteral("insert into volumes(volume) values (1000);"));
    {
      // Stored the way the program stores it.
      TDataModule1 data;
      data.Connect(ConnectionSettings{catalogue_->file(), {}});
      catalogue_->execute(
          QStringLiteral("update config set qvo_password='%1';").arg(hashPassword(QStringLiteral("S3cret é"))));
    }
    // Starts at a non-empty value, so the later isEmpty() check proves the script ran and found
    // the field blank.
    QString boxOnShow = QStringLiteral("unset");
    bool masked = false;
    // Records what the password window showed before typing into it; a wrong or missing password
    // must end start() without any message.
    dialogs().answerForm([&](QObject* form) {
      auto* window = qobject_cast<TFormPassword*>(form);
      if (window == nullptr) return 0;
      boxOnShow = window->EditPassword->text();
      masked = window->EditPassword->echoMode() == QLineEdit::Password;
      if (typed.isEmpty()) return 0;
      window->EditPassword->setText(typed);
      return 1;
    });

    QvoApp app;
    QCOMPARE(app.start(), starts);
    // In all three rows the password window is the only thing shown; a wrong password brings no
    // error box.
    QCOMPARE(dialogs().shown().size(), 1);  // the password window only: no message either way
    QCOMPARE(dialogs().shown().first().caption, QStringLiteral("Quarvo Password"));
    QVERIFY(boxOnShow.isEmpty());
    QVERIFY(masked);
    QCOMPARE(app.FormMain.isNull(), !starts);
    QCOMPARE(app.DataModule->Connected(), starts);
    QCOMPARE(app.terminateRequested(), !starts);
  }

  void pathsCommandRefreshesTheBaseLights() {
    // Started with an archive base that has gone: its light and label are hidden.
    catalogue_->execute(QStringLiteral("update config set base_path='%1', archive_path='%2', db_backup_path='%3';")
                            .arg(common_, catalogue_->folder() + QStringLiteral("/gone"), backup_));
    catalogue_->execute(QStringLiteral("insert into volumes(volume) values (1000);"));
    QvoApp app;
    QVERIFY(app.start());
    app.FormMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(app.FormMain));
    QVERIFY(app.FormMain->LabelCom->isVisible());
    QVERIFY(app.FormMain->JvLEDCom->isOn());
    QVERIFY(!app.FormMain->LabelArch->isVisible());
    QVERIFY(!app.FormMain->JvLEDArch->isVisible());

    scriptPaths(common_, archive_, backup_);
    // The menu command runs the paths form, which the script answers with the existing archive
    // folder. The archive light must then appear without a restart.
    app.FormMain->CmdQvoBaseDirectoryMenu->trigger();
    QVERIFY(dialogs().allAnswersUsed());
    QCOMPARE(QvoConfig->archiveBasePath, archive_ + u'/');
    QTRY_VERIFY(app.FormMain->LabelArch->isVisible());  // the toolbar lays out anew
    QVERIFY(app.FormMain->JvLEDArch->isVisible());
    QVERIFY(!app.FormMain->JvLEDArch->isOn());  // writable: dark
  }

  // The lights follow the disks while the organizer runs: a base folder that
  // comes or goes is seen when the mount table changes, and without any
  // mount by the regular look at the folders.
  void baseLightsFollowTheDisks_data() {
    QTest::addColumn<bool>("byMountTable");
    QTest::newRow("the mount table changes") << true;
    QTest::newRow("the folders are looked at") << false;
  }
  // The archive base starts out missing. Each change is then brought to the lights either through
  // the mount watch's signal or through a direct presence check, without waiting for the timer.
  void baseLightsFollowTheDisks() {
    QFETCH(bool, byMountTable);
    const QString late = catalogue_->folder() + QStringLiteral("/late");
    catalogue_->execute(QStringLiteral("update config set base_path='%1', archive_path='%2', db_backup_path='%3';")
                            .arg(common_, late, backup_));
    catalogue_->execute(QStringLiteral("insert into volumes(volume) values (1000);"));
    QvoApp app;
    QVERIFY(app.start());
    app.FormMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(app.FormMain));
    QVERIFY(!app.FormMain->JvLEDArch->isVisible());
    BaseLightsWatch* watch = app.FormMain->baseLightsWatch();
    QVERIFY(watch != nullptr);
    QVERIFY(watch->timer().isActive());
    // The periodic check has to run from start() onwards at the interval the watch defines.
    QCOMPARE(watch->timer().interval(), BaseLightsWatch::kPresenceCheckMs);
    const auto changed = [&] {
      if (byMountTable)
        emit services_->mounts->watch().changed();
      else
        watch->checkPresence();
    };

    // Creating the folder alone is not enough; the lights only change after changed().
    QVERIFY(QDir().mkpath(late));  // the disk is back
    changed();
    QTRY_VERIFY(app.FormMain->LabelArch->isVisible());
    QVERIFY(app.FormMain->JvLEDArch->isVisible());
    QVERIFY(!app.FormMain->JvLEDArch->isOn());  // writable: dark
    QVERIFY(app.FormMain->JvLEDCom->isOn());

    QVERIFY(QDir(late).removeRecursively());  // and gone again
    changed();
    QTRY_VERIFY(!app.FormMain->LabelArch->isVisible());
    QVERIFY(!app.FormMain->JvLEDArch->isVisible());
    // Losing the archive base hides only the archive light and label; the common light stays
    // visible.
    QVERIFY(app.FormMain->JvLEDCom->isVisible());
  }

  // Two answers are queued and used in order. Both find an empty field, even though the first one
  // typed into the same window.
  void passwordWindowStartsEmptyEachTime() {
    TFormPassword window;
    QStringList seen;
    for (const char* text : {"first try", "second try"}) {
      // text is captured by value; it points at a string literal, which lives for the whole run.
      dialogs().answerForm([&seen, text](QObject* form) {
        auto* w = qobject_cast<TFormPassword*>(form);
        seen << w->EditPassword->text();
        w->EditPassword->setText(QString::fromLatin1(text));
        return 1;
      });
    }
    QCOMPARE(window.askPassword(), std::optional<QString>(QStringLiteral("first try")));
    QCOMPARE(window.askPassword(), std::optional<QString>(QStringLiteral("second try")));
    QCOMPARE(seen, QStringList({QString(), QString()}));
    // The window has no parent, so it can be shown while the main window is hidden.
    QVERIFY(window.parent() == nullptr);  // reachable while the main window is hidden
  }

  void catalogueLockedByAnotherProgramIsReported() {
    // Another program holds the catalogue for writing the whole time.
    Connection other;
    other.open(ConnectionSettings{catalogue_->file(), {}});
    // The exclusive transaction stays open through the whole of start(), so the catalogue cannot
    // be read or written.
    other.execute(QStringLiteral("begin exclusive; update config set import_folder='held';"));
    QvoApp app;
    QVERIFY(!app.start());
    QCOMPARE(dialogs().messageTexts(),
             QStringList{QStringLiteral("Failed to get data from Quarvo DataBase !\n"
                                        "The catalogue is in use by another program (%1). Close it and try again.")
                             .arg(catalogue_->file())});
    // The details carry SQLite's own error text.
    QCOMPARE(dialogs().shown().first().details, QStringLiteral("database is locked"));
    QVERIFY(app.terminateRequested());
    QCOMPARE(app.exitCode(), 1);
    // Releases the lock so that cleanup() can delete the catalogue.
    other.execute(QStringLiteral("rollback;"));
  }

  void closingTheMainWindowHidesItToTheTray() {
    setConfiguredPaths();
    catalogue_->execute(QStringLiteral("insert into volumes(volume) values (1000);"));
    QvoApp app;
    QVERIFY(app.start());
    app.FormMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(app.FormMain));
    // Closing only hides the window. The program keeps running with the catalogue open.
    app.FormMain->close();
    QVERIFY(!app.FormMain->isVisible());
    QVERIFY(!app.terminateRequested());
    QVERIFY(app.DataModule->Connected());

    app.ShowApplication();
    QVERIFY(app.FormMain->isVisible());
    // Without a tray the window is minimised instead, so it stays reachable.
    services_->desktop->tray = false;
    app.FormMain->close();
    QVERIFY(app.FormMain->isVisible());
    QVERIFY(app.FormMain->isMinimized());
  }

  void shownMainWindowCarriesTheVersion() {
    setConfiguredPaths();
    catalogue_->execute(QStringLiteral("insert into volumes(volume) values (1000);"));
    QvoApp app;
    QVERIFY(app.start());
    // Set beforehand so the test can show that displaying the window clears the results count.
    app.FormMain->LabelCountResults->setText(QStringLiteral("stale"));
    app.FormMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(app.FormMain));
    QCOMPARE(app.FormMain->windowTitle(), QStringLiteral("Quarvo 1.2.0 Rev 1"));
    QCOMPARE(app.TrayIcon->toolTip(), QStringLiteral("Quarvo"));
    QVERIFY(app.FormMain->LabelCountResults->text().isEmpty());
    // Focus arrives through the event loop, so the test waits for the keyword field to get it.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(app.FormMain->EditKeyWord));
  }

  // Three apps, one after another, each destroyed at the end of its block before the next opens
  // the catalogue. They cover the three ways out: the tray's Exit, a session end and the Quit
  // menu.
  void exitAndSessionEndCloseTheCatalogue() {
    setConfiguredPaths();
    catalogue_->execute(QStringLiteral("insert into volumes(volume) values (1000);"));
    {
      QvoApp app;
      QVERIFY(app.start());
      QStringList items;
      // Separators are recorded as "-" so they are counted without matching any item text.
      for (QAction* a : app.PopupMenuTray->actions()) items << (a->isSeparator() ? QStringLiteral("-") : a->text());
      QCOMPARE(items.first(), QStringLiteral("Search"));
      QCOMPARE(items.last(), QStringLiteral("Exit"));
      QVERIFY(items.contains(QStringLiteral("Show Quarvo")));
      app.PopupMenuTray->actions().last()->trigger();
      QVERIFY(app.terminateRequested());
      QVERIFY(!app.DataModule->Connected());
    }
    {
      QvoApp app;
      QVERIFY(app.start());
      app.FormMain->show();
      // With a shutdown pending, closing the window closes the catalogue instead of only hiding
      // the window.
      app.ShutdownPending = true;  // the session is ending
      app.FormMain->close();
      QVERIFY(!app.FormMain->isVisible());
      QVERIFY(!app.DataModule->Connected());
    }
    {
      QvoApp app;
      QVERIFY(app.start());
      app.FormMain->CmdQuitMenu->trigger();
      QVERIFY(app.terminateRequested());
      QVERIFY(!app.DataModule->Connected());
      QVERIFY(dialogs().shown().isEmpty());
    }
  }
};

QVO_TEST_MAIN(StartupTest)
#include "tst_startup.moc"
