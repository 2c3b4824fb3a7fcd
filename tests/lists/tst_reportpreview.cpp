// The task list commands: the preview they show, its PDF export button, the
// catalogue they read and the folder they leave alone.
#include "catalogue.h"
#include "pdftext.h"
#include "scripteddialogs.h"
#include "tasksfixture.h"
#include "testmain.h"

#include "lists/formreportpreview.h"
#include "lists/reportcommands.h"
#include "lists/taskreport.h"
#include "lists/taskreportdocument.h"
#include "platform/uncaught.h"
#include "store/datamodule.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

using namespace qvo;
using namespace qvo::test;

// Runs each task list command against a fresh catalogue and scripted dialogs, then checks the
// shown preview, its PDF export and which catalogue and folders the commands touch.
class ReportPreviewTest : public QObject {
  Q_OBJECT

 private:
  // Recreated for every test so queued dialog answers and the record of shown dialogs never carry
  // over between tests.
  std::unique_ptr<TestServices> services_;
  OpenCatalogue db_;
  std::unique_ptr<QTemporaryDir> outDir_;
  // Restored in cleanup because currentFolderIsLeftAlone moves the process into a temporary
  // folder.
  QString savedCurrent_;

  TDataModule1& data() { return *db_.data; }

  // Adds one place and one subject, then count tasks under it, all created while one Batch object
  // is alive. Names are zero-padded to three digits, so task 7 becomes "Kitchen job 007" and text
  // order matches creation order up to 999 tasks.
  void addHouseholdTasks(int count) {
    addPlace(data(), QStringLiteral("Kitchen"));
    const qint64 id = addSubject(data(), {QStringLiteral("Kitchen works"), 2});
    const Batch batch(data());
    for (int i = 0; i < count; ++i)
      addTask(data(), id, QStringLiteral("Kitchen job %1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("B"),
              QStringLiteral("Kitchen"), QStringLiteral("Toolbox"));
  }

  // Maps a data-row value to its command; any value other than ByPlace runs the importance list.
  static void runCommand(int grouping) {
    if (grouping == int(TaskGrouping::ByPlace))
      CmdViewReportPlace();
    else
      CmdViewReportImportance();
  }

 private slots:
  void init() {
    // Saved first, before anything else in the test can change the current folder.
    savedCurrent_ = QDir::currentPath();
    services_ = std::make_unique<TestServices>();
    outDir_ = std::make_unique<QTemporaryDir>();
    db_.open();
  }

  void cleanup() {
    // The folder goes back first, and the catalogue is closed before the output folder and the
    // services are released.
    QDir::setCurrent(savedCurrent_);
    db_.close();
    outDir_.reset();
    services_.reset();
  }

  void previewShowsTheListAndExportsIt_data() {
    QTest::addColumn<int>("grouping");
    QTest::addColumn<QString>("caption");
    QTest::newRow("by place") << int(TaskGrouping::ByPlace) << "Quarvo - Tasks By Place";
    QTest::newRow("by importance") << int(TaskGrouping::ByImportance) << "Quarvo - Tasks By Importance";
  }
  // All answers are queued before the command runs. The form callback fires while the preview is
  // open: it counts the preview's pages, builds the same report on its own for a second count, and
  // triggers the export, which takes the queued save-file answer.
  void previewShowsTheListAndExportsIt() {
    QFETCH(int, grouping);
    QFETCH(QString, caption);
    addHouseholdTasks(90);
    const QString pdf = outDir_->filePath(QStringLiteral("exported.pdf"));
    // The two starting values differ on purpose, so if the callback never runs, the later page
    // comparison fails instead of matching by chance.
    int previewPages = -1;
    int documentPages = -2;
    services_->dialogs->answerSaveFile(pdf);
    services_->dialogs->answerForm([&](QObject* form) {
      auto* preview = qobject_cast<TFormReportPreview*>(form);
      if (!preview) return 0;
      QPrintPreviewWidget* widget = preview->previewWidget();
      // Regenerates the preview so pageCount reflects the laid-out report rather than an empty
      // widget.
      widget->updatePreview();
      previewPages = widget->pageCount();
      documentPages = TaskReportDocument(PrepareTaskReport(taskReport(TaskGrouping(grouping)))).pageCount();
      // The export button is on the preview's own tool bar.
      const QToolBar* bar = preview->findChild<QToolBar*>();
      // Returns without exporting when the export action is not on the form's tool bar; the save
      // dialog then never appears, and the dialog count checks below fail.
      if (!bar || !bar->actions().contains(preview->CmdExportPdf)) return 0;
      preview->CmdExportPdf->trigger();
      return 1;
    });
    runCommand(grouping);

    // No dialog went without a scripted answer, and no queued answer was left unused.
    QVERIFY(services_->dialogs->unanswered().isEmpty());
    QVERIFY(services_->dialogs->allAnswersUsed());
    const QList<Shown>& shown = services_->dialogs->shown();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].kind, Shown::Form);
    QCOMPARE(shown[0].caption, caption);
    QCOMPARE(shown[1].kind, Shown::SaveFile);
    QCOMPARE(shown[1].caption, QStringLiteral("Quarvo - Export to PDF"));
    QCOMPARE(shown[1].filters, QStringList{QStringLiteral("PDF files (*.pdf)")});
    QVERIFY(shown[1].text.endsWith(u".pdf"));

    // Ninety tasks must fill more than one page, so that the first-page and last-page checks below
    // test different pages.
    QVERIFY(documentPages > 1);
    QCOMPARE(previewPages, documentPages);
    QString error;
    const QStringList pages = pdfPages(pdf, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(pages.size(), documentPages);
    QVERIFY(pages.first().contains(QStringLiteral("Kitchen job 000")));
    // The last task is number 89, so its padded name ends in 089.
    QVERIFY(pages.last().contains(QStringLiteral("Kitchen job 089")));
    QVERIFY(pages.last().contains(QStringLiteral("SL : 2")));
  }

  // The preview opens inside the free area of its screen, title bar and
  // all, however tall its pages would have it.
  void previewFitsItsScreen() {
    // Only three tasks are needed; the check concerns the window size on the screen, not the
    // report length.
    addHouseholdTasks(3);
    QRect shownAt, frameAt, available;
    services_->dialogs->answerForm([&](QObject* form) {
      auto* preview = qobject_cast<TFormReportPreview*>(form);
      if (!preview) return 0;
      available = preview->screen()->availableGeometry();
      preview->show();
      // Geometry is read only once the window is exposed; otherwise shownAt stays a default,
      // invalid rectangle, and the isValid check fails.
      if (QTest::qWaitForWindowExposed(preview)) {
        shownAt = preview->geometry();
        frameAt = preview->frameGeometry();
      }
      preview->hide();
      return 0;
    });
    runCommand(int(TaskGrouping::ByPlace));
    QVERIFY(services_->dialogs->unanswered().isEmpty());
    // The offscreen screen is smaller than the preview would open.
    QVERIFY(available.height() < 1000);
    QVERIFY(shownAt.isValid());
    // Both the client area and the frame with its title bar must lie inside the available area; on
    // failure the message gives the frame position and size beside the available size.
    QVERIFY2(available.contains(shownAt) && available.contains(frameAt),
             qPrintable(QStringLiteral("%1,%2 %3x%4 outside %5x%6")
                            .arg(frameAt.x()).arg(frameAt.y()).arg(frameAt.width()).arg(frameAt.height())
                            .arg(available.width()).arg(available.height())));
  }

  // The proposed file lies in the user's documents folder, or in the home
  // folder when there is none: absolute, in a folder that exists.
  void exportProposesTheDocumentsFolder_data() {
    QTest::addColumn<bool>("documentsExist");
    QTest::newRow("documents folder") << true;
    QTest::newRow("no documents folder") << false;
  }
  // HOME points at a temporary folder, and XDG_CONFIG_HOME is unset, so the temporary home alone
  // decides where the documents folder is looked for.
  void exportProposesTheDocumentsFolder() {
    QFETCH(bool, documentsExist);
    addHouseholdTasks(1);
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("XDG_CONFIG_HOME");
    if (documentsExist) QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Documents")));
    // Cancelling the save dialog is enough, because only the proposed file name is checked.
    services_->dialogs->answerSaveFile(std::nullopt);
    services_->dialogs->answerForm([](QObject* form) {
      static_cast<TFormReportPreview*>(form)->CmdExportPdf->trigger();
      return 0;
    });
    CmdViewReportPlace();
    // The environment is restored before any comparison, since a failing QCOMPARE returns from the
    // test early and would leave HOME changed.
    qputenv("HOME", savedHome);
    // qgetenv gives a null array for an unset variable, so an unset XDG_CONFIG_HOME stays unset
    // rather than becoming empty.
    if (savedConfig.isNull())
      qunsetenv("XDG_CONFIG_HOME");
    else
      qputenv("XDG_CONFIG_HOME", savedConfig);
    const QList<Shown>& shown = services_->dialogs->shown();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[1].kind, Shown::SaveFile);
    // For example, with the folder present the expected text is the temporary home followed by
    // /Documents/Quarvo_Tasks_By_Place.pdf.
    const QString folder = documentsExist ? home.path() + QStringLiteral("/Documents") : home.path();
    QCOMPARE(shown[1].text, folder + QStringLiteral("/Quarvo_Tasks_By_Place.pdf"));
  }

  // A cancelled save must show no message and leave the output folder without any file.
  void exportCancelledWritesNothing() {
    addHouseholdTasks(1);
    services_->dialogs->answerSaveFile(std::nullopt);
    services_->dialogs->answerForm([](QObject* form) {
      static_cast<TFormReportPreview*>(form)->CmdExportPdf->trigger();
      return 0;
    });
    CmdViewReportPlace();
    QVERIFY(services_->dialogs->allAnswersUsed());
    QVERIFY(services_->dialogs->messageTexts().isEmpty());
    QVERIFY(QDir(outDir_->path()).entryList(QDir::Files).isEmpty());
  }

  void exportIntoAMissingFolderIsReported() {
    addHouseholdTasks(1);
    // The subfolder "missing" is never created, so the write cannot succeed.
    const QString pdf = outDir_->filePath(QStringLiteral("missing/list.pdf"));
    services_->dialogs->answerSaveFile(pdf);
    services_->dialogs->answerMessage(Ok);
    services_->dialogs->answerForm([](QObject* form) {
      static_cast<TFormReportPreview*>(form)->CmdExportPdf->trigger();
      return 0;
    });
    CmdViewReportImportance();
    QVERIFY(services_->dialogs->allAnswersUsed());
    const QList<Shown>& shown = services_->dialogs->shown();
    // The three dialogs are the preview form, the save dialog and then the error message, in that
    // order.
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[2].kind, Shown::Message);
    // The expected text starts with a fixed lead-in and the chosen path, followed by " : " and a
    // reason that varies, and it ends with " !".
    QVERIFY2(shown[2].text.startsWith(QStringLiteral("Fail ! The task list cannot be written to ") + pdf + " : "),
             qPrintable(shown[2].text));
    QVERIFY(shown[2].text.endsWith(QStringLiteral(" !")));
    QCOMPARE(shown[2].caption, QStringLiteral("Quarvo - Error"));
    QCOMPARE(shown[2].icon, MsgIcon::Critical);
    QVERIFY(!QFile::exists(pdf));
  }

  // The older file is not a PDF, so pdfPages can read the result only if the export fully replaced
  // it; the directory check then shows that no extra file was left beside it.
  void exportReplacesAnOlderFileWhole() {
    addHouseholdTasks(3);
    const QString pdf = outDir_->filePath(QStringLiteral("again.pdf"));
    {
      QFile old(pdf);
      QVERIFY(old.open(QIODevice::WriteOnly));
      old.write("an older file, not a PDF");
    }
    services_->dialogs->answerSaveFile(pdf);
    services_->dialogs->answerForm([](QObject* form) {
      static_cast<TFormReportPreview*>(form)->CmdExportPdf->trigger();
      return 0;
    });
    CmdViewReportPlace();
    QString error;
    const QStringList pages = pdfPages(pdf, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(pages.join(u'\f').contains(QStringLiteral("Kitchen job 002")));
    QCOMPARE(QDir(outDir_->path()).entryList(QDir::Files), QStringList{QStringLiteral("again.pdf")});
  }

  void currentFolderIsLeftAlone() {
    addHouseholdTasks(2);
    // The current folder holds no catalogue; the list still finds the
    // organizer's and leaves the current folder as it was.
    QTemporaryDir elsewhere;
    // The temporary folder starts empty, so any catalogue file found there afterwards was created
    // by the command.
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    const QString before = QDir::currentPath();
    const QString pdf = outDir_->filePath(QStringLiteral("here.pdf"));
    services_->dialogs->answerSaveFile(pdf);
    services_->dialogs->answerForm([](QObject* form) {
      static_cast<TFormReportPreview*>(form)->CmdExportPdf->trigger();
      return 1;
    });
    CmdViewReportPlace();
    QCOMPARE(QDir::currentPath(), before);
    QString error;
    QVERIFY(pdfPages(pdf, &error).join(u'\f').contains(QStringLiteral("Kitchen job 001")));
    // The command must not create a catalogue in the current folder.
    QVERIFY(!QFile::exists(QDir(before).filePath(QStringLiteral("Quarvo_DB12.quarvo"))));
  }

  void listsReadTheOrganizersCatalogue() {
    // The organizer's open catalogue, by its full path.
    QCOMPARE(taskReportCatalogue(), QFileInfo(db_.catalogue->file()).absoluteFilePath());
    // Without an open catalogue, the one beside the program.
    data().Disconnect();
    services().programFolder = db_.catalogue->folder();
    QCOMPARE(taskReportCatalogue(), QDir(db_.catalogue->folder()).absoluteFilePath(QStringLiteral("Quarvo_DB12.quarvo")));
  }

  // With no open catalogue and an empty program folder, the command must show exactly one critical
  // message naming the catalogue file. guarded must return false, and no catalogue may be created
  // in that folder.
  void missingCatalogueIsReportedAndTheProgramGoesOn() {
    data().Disconnect();
    QTemporaryDir empty;
    services().programFolder = empty.path();
    services_->dialogs->answerMessage(Ok);
    QVERIFY(!guarded([] { CmdViewReportPlace(); }));
    const QList<Shown>& shown = services_->dialogs->shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].kind, Shown::Message);
    QCOMPARE(shown[0].caption, QStringLiteral("Quarvo"));
    QCOMPARE(shown[0].icon, MsgIcon::Critical);
    QVERIFY2(shown[0].text.contains(QStringLiteral("Quarvo_DB12.quarvo")), qPrintable(shown[0].text));
    QVERIFY(!QFile::exists(QDir(empty.path()).filePath(QStringLiteral("Quarvo_DB12.quarvo"))));
  }
};

QVO_TEST_MAIN(ReportPreviewTest)
#include "tst_reportpreview.moc"
