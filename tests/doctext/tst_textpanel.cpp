// The organizer with its document reader: the index brought up to date in the
// background after start-up, the Text check box finding a subject by a word
// of its PDF, the matching documents listed with their snippets and opened by
// double-click, the status bar while indexing, Rebuild document index.
#include "../shell/startedapp.h"
#include "documents.h"
#include "testmain.h"

#include "doctext/documentmatches.h"
#include "doctext/indexworker.h"
#include "doctext/textindex.h"
#include "platform/processguard.h"
#include "shell/commands.h"
#include "search/searcher.h"
#include "shell/formshortcuts.h"
#include "shell/searchpanel.h"
#include "shell/subjectpanes.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

using namespace qvo;
using namespace qvo::test;

// Each test gets a fresh started organizer from init, with two subjects in volume 1003 and three
// documents in their folders. Every start-up indexing run therefore reads 3. cleanup destroys the
// organizer and sets the global TextSearch flag back to false, so the next test starts with Text
// off.
class TextPanelTest : public QObject {
  Q_OBJECT
  std::unique_ptr<StartedApp> s_;
  qint64 roof_ = 0, other_ = 0;

  TSearchPanel& panel() { return *s_->window().findChild<TSearchPanel*>(); }
  doctext::TDocumentMatches& matches() { return *s_->window().findChild<doctext::TDocumentMatches*>(); }
  // Looks an action up by its object name; findChild gives null when there is none, which is why
  // tests QVERIFY the pointer before using it.
  QAction* menuItem(const char* name) { return s_->window().findChild<QAction*>(QString::fromLatin1(name)); }
  // The spy starts listening only at this call, so tests call it right after the step that starts
  // a run. It gives false if finished does not come within 60 seconds.
  bool waitForRun() {
    QSignalSpy done(s_->app->DocumentIndexing, &doctext::TDocumentIndexing::finished);
    return done.wait(60000);
  }

 private slots:
  void init() {
    s_ = std::make_unique<StartedApp>();
    // The reader beside the program, as the organizer is installed.
    QVERIFY(QFile::link(QStringLiteral(QVO_DOCREAD), s_->catalogue->folder() + QStringLiteral("/quarvo-docread")));
    roof_ = s_->addSubject({{QStringLiteral("mots_cles"), QStringLiteral("House")},
                            {QStringLiteral("volume"), 1003},
                            {QStringLiteral("num_ordre"), 1}});
    other_ = s_->addSubject({{QStringLiteral("mots_cles"), QStringLiteral("Car")},
                             {QStringLiteral("volume"), 1003},
                             {QStringLiteral("num_ordre"), 2}});
    // Folders are named volume-number with the number in two digits: subject 1003/1 reads from
    // 1003-01 and subject 1003/2 from 1003-02.
    writeTextPdf(s_->common + QStringLiteral("1003/1003-01/Devis toiture.pdf"),
                 {QStringLiteral("Devis pour la réparation de la TOITURE")});
    writeDocx(s_->common + QStringLiteral("1003/1003-01/Lettre.docx"), {QStringLiteral("La toiture fuit encore")});
    writeFile(s_->common + QStringLiteral("1003/1003-02/Notes.txt"), "Pneus neufs");
  }
  void cleanup() {
    s_.reset();
    // The Text check box sets this global flag; resetting it keeps one test's choice from reaching
    // the next.
    TextSearch = false;
  }

  void textBoxKeyAndShortcutsLine() {
    QVERIFY(s_->start());
    // The ampersand makes X the mnemonic, which gives the Alt - X line of the shortcuts form.
    QCOMPARE(panel().CheckBoxText->text(), QStringLiteral("Te&xt"));
    QCOMPARE(panel().CheckBoxText->toolTip(), QStringLiteral("Search the text of the documents too"));
    QVERIFY(TShortCutsForm::lines().contains(QStringLiteral("Alt - X : Search the text of the documents too (Text)")));
    QVERIFY(menuItem("CmdRebuildDocumentIndexMenu"));
    QCOMPARE(menuItem("CmdRebuildDocumentIndexMenu")->text(), QStringLiteral("Rebuild document index"));
    // Lets the start-up run end before cleanup tears the organizer down.
    QVERIFY(waitForRun());
  }

  void findsASubjectByTheTextOfItsDocuments() {
    QVERIFY(s_->start());
    QVERIFY(s_->app->DocumentIndexing);
    // This spy is made before waiting so it catches the start-up run. Its last emission carries
    // (done, total) = (3, 3).
    QSignalSpy progress(s_->app->DocumentIndexing, &doctext::TDocumentIndexing::progress);
    QVERIFY(waitForRun());
    QVERIFY(s_->app->DocumentIndexing->lastRun().ok);
    QCOMPARE(s_->app->DocumentIndexing->lastRun().read, 3);
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last().at(0).toInt(), 3);
    QCOMPARE(progress.last().at(1).toInt(), 3);

    panel().EditKeyWord->setText(QStringLiteral("toiture"));
    panel().CmdRechercher->click();
    // With Text off, only the keywords are searched, and "toiture" appears in documents alone.
    QCOMPARE(s_->found(), QStringList());
    // Ticking the box searches again without another Rechercher click.
    panel().CheckBoxText->click();
    QVERIFY(TextSearch);
    QCOMPARE(s_->found(), QStringList{"House"});
    // Accents and case aside, and a word's start.
    panel().EditKeyWord->setText(QStringLiteral("REPARAT"));
    panel().CmdRechercher->click();
    QCOMPARE(s_->found(), QStringList{"House"});
    // The documents of the selected subject with the words in bold.
    panel().EditKeyWord->setText(QStringLiteral("toiture"));
    panel().CmdRechercher->click();
    // Both House documents hold the word. Notes.txt belongs to Car and is not listed.
    QCOMPARE(matches().count(), 2);
    QVERIFY(matches().isVisible());
    QCOMPARE(matches().matches()[0].path, QStringLiteral("Devis toiture.pdf"));
    QVERIFY2(matches().matches()[0].snippetHtml.contains(QStringLiteral("<b>TOITURE</b>")),
             qPrintable(matches().matches()[0].snippetHtml));
    QCOMPARE(matches().matches()[1].path, QStringLiteral("Lettre.docx"));
    const QRect first = matches().visualItemRect(matches().item(0));
    // As the user does it: a click, then the second click of the double-click.
    QTest::mouseClick(matches().viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseDClick(matches().viewport(), Qt::LeftButton, {}, first.center());
    // The fake shell records each URL it is asked to open. The URL is the common folder, then the
    // subject's folder, then the match's relative path.
    QCOMPARE(s_->services->shell->opened,
             QList<QUrl>{QUrl::fromLocalFile(s_->common + QStringLiteral("1003/1003-01/Devis toiture.pdf"))});
    s_->dialogs().forgetShown();
    // A desktop with no program for it: the file is named, as the files
    // panel names it.
    s_->services->shell->result = false;
    s_->dialogs().answerMessage(Ok);
    const QRect second = matches().visualItemRect(matches().item(1));
    QTest::mouseClick(matches().viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(matches().viewport(), Qt::LeftButton, {}, second.center());
    s_->services->shell->result = true;
    // The failed attempt is still recorded, so two URLs in all.
    QCOMPARE(s_->services->shell->opened.size(), 2);
    QCOMPARE(s_->dialogs().messageTexts(),
             QStringList{QStringLiteral("The desktop could not open the file:\n%1\nOpen it by hand.")
                             .arg(s_->common + QStringLiteral("1003/1003-01/Lettre.docx"))});
    QCOMPARE(s_->dialogs().shown().last().caption, QStringLiteral("Quarvo"));
    QCOMPARE(s_->dialogs().shown().last().icon, MsgIcon::Warning);
    // Clear puts Text back off.
    panel().CmdSpeedButtonClear->click();
    // Clear unticks the box, resets the flag and hides the list of matches.
    QVERIFY(!panel().CheckBoxText->isChecked());
    QVERIFY(!TextSearch);
    QVERIFY(!matches().isVisible());
  }

  void statusBarAndRebuild() {
    QVERIFY(s_->start());
    QVERIFY(waitForRun());
    auto* status = s_->window().findChild<doctext::TDocumentIndexStatus*>();
    QVERIFY(status);
    QVERIFY(!status->isVisible());
    QStringList shown;
    // Records the label and bar value only while done < total. The final (3, 3) step is left out,
    // and the status is hidden by then, as checked after the run.
    connect(s_->app->DocumentIndexing, &doctext::TDocumentIndexing::progress, this, [&](int done, int total) {
      if (done < total) shown << status->Label->text() + QStringLiteral(" / ") + QString::number(status->Progress->value());
    });
    // Rebuild asks first, then reads every document again, in the background.
    s_->dialogs().answerMessage(No);
    menuItem("CmdRebuildDocumentIndexMenu")->trigger();
    QVERIFY(!s_->app->DocumentIndexing->running());
    const test::Shown asked = s_->dialogs().shown().constLast();
    QCOMPARE(asked.caption, QStringLiteral("Quarvo - Document index"));
    QCOMPARE(asked.text, QStringLiteral("Read the text of every document again ?\nUntil it is read again, a document is "
                                        "not found by its text. Reading scans can take long; the status bar shows how "
                                        "far it got."));
    s_->dialogs().answerMessage(Yes);
    menuItem("CmdRebuildDocumentIndexMenu")->trigger();
    QVERIFY(s_->app->DocumentIndexing->running());
    QVERIFY(waitForRun());
    QCOMPARE(s_->app->DocumentIndexing->lastRun().read, 3);
    // The three documents give the steps 0, 1 and 2 of 3, each with the bar at the same value.
    QCOMPARE(shown, (QStringList{doctext::indexingText(0, 3) + QStringLiteral(" / 0"),
                                 doctext::indexingText(1, 3) + QStringLiteral(" / 1"),
                                 doctext::indexingText(2, 3) + QStringLiteral(" / 2")}));
    QVERIFY(!status->isVisible());
    // Only this prefix is compared for the larger counts.
    QVERIFY(doctext::indexingText(120, 3400).startsWith(QStringLiteral("Indexing documents: 120 of 3")));
    // Stop ends a run; what was read stays and the next run goes on.
    s_->app->DocumentIndexing->rebuild();
    status->Cancel->click();
    QVERIFY(waitForRun());
    QVERIFY(s_->app->DocumentIndexing->lastRun().cancelled);
    s_->app->DocumentIndexing->update();
    QVERIFY(waitForRun());
    QVERIFY(s_->app->DocumentIndexing->lastRun().ok);
  }

  // A subject copied back from the archive keeps what its documents say,
  // under its new id, without reading them again.
  void copiedBackSubjectKeepsItsText() {
    // Lease lives in volume 1002, and its document is under the archive path. The start-up run
    // therefore reads 4 documents: the three of 1003 plus Bail.pdf.
    const qint64 lease = s_->addSubject({{QStringLiteral("mots_cles"), QStringLiteral("Lease")},
                                         {QStringLiteral("volume"), 1002},
                                         {QStringLiteral("num_ordre"), 5},
                                         {QStringLiteral("annee"), 2011}});
    writeTextPdf(s_->archive + QStringLiteral("1002/1002-05/Bail.pdf"), {QStringLiteral("Bail de location du garage")});
    QVERIFY(s_->start());
    QVERIFY(waitForRun());
    QCOMPARE(s_->app->DocumentIndexing->lastRun().read, 4);
    ViewLevel = 1;
    Searcher->viewLevel = 1;
    ClearAllSearchKeys();
    panel().EditKeyWord->setText(QStringLiteral("Lease"));
    RunSearch(false);
    QVERIFY(LocateSubject(lease));
    // Queued Yes for the copy's confirmation.
    s_->dialogs().answerMessage(Yes);
    // Made before the copy starts, so the run that follows the copy is not missed.
    QSignalSpy done(s_->app->DocumentIndexing, &doctext::TDocumentIndexing::finished);
    CopySubjectToCurrentVolume();
    // The copy holds ProcessGuard while it works; the index run is awaited only after it lets go.
    QVERIFY(QTest::qWaitFor([] { return !ProcessGuard::isSet(); }, 60000));
    QVERIFY(done.wait(60000));
    QVERIFY(s_->app->DocumentIndexing->lastRun().ok);
    // Nothing is read again, because the copied subject gets a copy of the original's rows.
    QCOMPARE(s_->app->DocumentIndexing->lastRun().read, 0);
    // The copy lands as 1003-03, after subjects 1 and 2 of the current volume.
    QVERIFY(QFileInfo::exists(s_->common + QStringLiteral("1003/1003-03/Bail.pdf")));
    doctext::TextIndex index;
    QVERIFY(index.open(DocumentIndexFile, true));
    const QSet<qint64> holding = *index.subjectsMatching({QStringLiteral("%garage%")});
    // The archived original and its copy both match.
    QCOMPARE(holding.size(), 2);
    QVERIFY(holding.contains(lease));
  }

  void rebuildWithoutTheReaderSaysSo() {
    QVERIFY(QFile::remove(s_->catalogue->folder() + QStringLiteral("/quarvo-docread")));
    QVERIFY(s_->start());
    // Without the reader no indexing object is made, but the menu item still exists and answers
    // with a warning.
    QVERIFY(s_->app->DocumentIndexing == nullptr);
    menuItem("CmdRebuildDocumentIndexMenu")->trigger();
    QCOMPARE(s_->dialogs().messageTexts(),
             QStringList{QStringLiteral("The document index can not be rebuilt: its reader %1 is missing.\nBuild or "
                                        "install Quarvo again to search the text of the documents.")
                             .arg(s_->catalogue->folder() + QStringLiteral("/quarvo-docread"))});
    QCOMPARE(s_->dialogs().shown().constLast().icon, MsgIcon::Warning);
  }

  void indexWaitsForALongProcess() {
    QVERIFY(s_->start());
    QVERIFY(waitForRun());
    // The test holds the guard itself, as a long process would.
    QVERIFY(ProcessGuard::tryAcquire());
    s_->app->DocumentIndexing->rebuild();
    // After 1.5 seconds the rebuild is still waiting for the guard and has read nothing.
    QTest::qWait(1500);
    // Still waiting for the process: nothing read yet.
    QVERIFY(s_->app->DocumentIndexing->running());
    QSignalSpy done(s_->app->DocumentIndexing, &doctext::TDocumentIndexing::finished);
    // Releasing lets the waiting rebuild read its 3 documents. It also queues another run, which
    // finds nothing changed and reads 0.
    ProcessGuard::release();  // also asks for another run
    QVERIFY(done.wait(60000));
    QCOMPARE(s_->app->DocumentIndexing->lastRun().read, 3);
    QVERIFY(s_->app->DocumentIndexing->running());  // the run asked when the process ended
    QVERIFY(waitForRun());
    QCOMPARE(s_->app->DocumentIndexing->lastRun().read, 0);
  }
};

QVO_TEST_MAIN(TextPanelTest)
#include "tst_textpanel.moc"
