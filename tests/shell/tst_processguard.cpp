// One running process at a time: while a copy, a scan or any long process
// runs, Exit (the System menu and the tray) and the end of the session are
// refused with a message, and the copy window keeps the main window disabled.
#include "catalogue.h"
#include "scripteddialogs.h"
#include "testmain.h"

#include "maintenance/formarchiveinfos.h"
#include "platform/processguard.h"
#include "shell/formmain.h"
#include "shell/qvoapp.h"
#include "store/datamodule.h"
#include "transfer/copyprogress.h"
#include "transfer/formcopieprogress.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

using namespace qvo;

class ProcessGuardTest : public QObject {
  Q_OBJECT

 private:
  // Rebuilt in init() for each test, so every test starts from its own service doubles and its own
  // scratch catalogue.
  std::unique_ptr<test::TestServices> services_;
  std::unique_ptr<test::TempCatalogue> catalogue_;

 private slots:
  void init() {
    services_ = std::make_unique<test::TestServices>();
    catalogue_ = std::make_unique<test::TempCatalogue>();
    // The program folder points at the scratch catalogue's folder, so anything the application
    // looks up relative to it stays inside the test's own files.
    services().programFolder = catalogue_->folder();
    const QString common = catalogue_->makeFolder(QStringLiteral("common"));
    const QString archive = catalogue_->makeFolder(QStringLiteral("archive"));
    const QString backup = catalogue_->makeFolder(QStringLiteral("backup"));
    // The mount points the services report are the root and the archive folder created just above.
    services_->mounts->points = {QStringLiteral("/"), archive};
    // The config row is given the three folders made above, so the started application finds its
    // base, archive and backup paths under the scratch catalogue.
    catalogue_->execute(QStringLiteral("update config set base_path='%1', archive_path='%2', db_backup_path='%3';")
                            .arg(common, archive, backup));
    catalogue_->execute(QStringLiteral("insert into volumes(volume) values (1000);"));
  }

  void cleanup() {
    // Released first, because a failed check in a test returns before that test's own release()
    // and would otherwise leave the guard held for the next test.
    ProcessGuard::release();
    catalogue_.reset();
    services_.reset();
  }

  // Each row's number picks a branch of the switch in the lambda below: 0 is the System menu's
  // Quit, 1 the tray menu's last action, and any other value the session end.
  void waysOutRefusedWhileAProcessRuns_data() {
    QTest::addColumn<int>("way");
    QTest::newRow("System > Quit") << 0;
    QTest::newRow("tray Exit") << 1;
    QTest::newRow("end of the session") << 2;
  }

  void waysOutRefusedWhileAProcessRuns() {
    QFETCH(int, way);
    QvoApp app;
    QVERIFY(app.start());
    app.FormMain->show();
    auto leave = [&] {
      switch (way) {
        case 0: app.FormMain->CmdQuitMenu->trigger(); break;
        case 1: app.PopupMenuTray->actions().constLast()->trigger(); break;
        // The session end is announced first and then the main window is closed, so the refusal is
        // checked on the close that follows the announcement.
        default:
          app.SessionEnding();
          app.FormMain->close();
          break;
      }
    };
    // The guard is taken as a long process would take it, before any way out is tried.
    QVERIFY(ProcessGuard::tryAcquire());
    leave();
    QVERIFY(!app.terminateRequested());
    QVERIFY(!app.ShutdownPending);
    QVERIFY(app.DataModule->Connected());
    // Exactly one message is expected, with this text and the application's caption.
    QCOMPARE(services_->dialogs->messageTexts(), QStringList{"A process is running, please wait for its end !"});
    QCOMPARE(services_->dialogs->shown().constFirst().caption, QStringLiteral("Quarvo"));

    // Once the process has ended, the same way out works.
    ProcessGuard::release();
    leave();
    QVERIFY(!app.DataModule->Connected());
    // The second attempt adds no dialog: the count stays at the one refusal shown while the guard
    // was held.
    QCOMPARE(services_->dialogs->shown().size(), 1);
  }

  void copyWindowKeepsTheMainWindowDisabled() {
    QvoApp app;
    QVERIFY(app.start());
    // Made hidden at start with the other windows.
    QVERIFY(app.FormCopieProgress);
    QVERIFY(app.FormArchiveInfos);
    QVERIFY(!app.FormCopieProgress->isVisible());
    QCOMPARE(copyProgressView(), static_cast<CopyProgressView*>(app.FormCopieProgress.data()));
    app.FormMain->show();
    // Opening the copy window for one item is what disables the main window.
    app.FormCopieProgress->initWindow(QStringLiteral("Quarvo Cataloguer"), 1);
    // With CopyWindowMayClose false, the close() below leaves the main window disabled.
    CopyWindowMayClose = false;
    QVERIFY(!app.FormMain->isEnabled());
    app.FormCopieProgress->close();
    QVERIFY(!app.FormMain->isEnabled());
    CopyWindowMayClose = true;
    // Only after the copy is marked finished and closing is allowed does the Close button give the
    // main window back.
    app.FormCopieProgress->finishWindow();
    app.FormCopieProgress->CmdClose->click();
    QVERIFY(app.FormMain->isEnabled());
  }
};

QVO_TEST_MAIN(ProcessGuardTest)
#include "tst_processguard.moc"
