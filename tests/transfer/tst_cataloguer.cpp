// The cataloguer driven as the user drives it, in the started organizer on a
// real catalogue and real folders: the window reached by its command, the
// checks and their messages, the duplicate pass before anything is written,
// order numbers and paths, "Don't Copy, catalog only", the copy log, inserts
// that fail half way leaving nothing behind, folders that cannot be read and
// one process at a time. The GUI event loop runs while the workers do.
#include "../shell/startedapp.h"
#include "copyrun.h"
#include "testmain.h"
#include "trees.h"

#include "platform/drives.h"
#include "platform/processguard.h"
#include "shell/filespanel.h"
#include "shell/formpatienter.h"
#include "shell/searchpanel.h"
#include "transfer/catalogchecks.h"
#include "transfer/copyprogress.h"
#include "transfer/formcatalogfolder.h"
#include "transfer/formcopieprogress.h"
#include "transfer/formprogresscataloguage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <cstdio>
#include <sys/stat.h>

using namespace qvo;
using namespace qvo::test;

namespace {

// The values are the indices of the method combo: fill passes int(method), so CopyFiles selects
// "Copy Files" at index 0 and CatalogOnly selects "Don't Copy, catalog only" at index 1, as
// windowListsAndBoxes checks.
enum class Method { CopyFiles = 0, CatalogOnly = 1 };

// Gives the item texts in the list's own order. With tickedOnly it keeps only items whose check
// state is Qt::Checked, which is how the tests read what the user has ticked.
QStringList texts(const QListWidget* list, bool tickedOnly = false) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i)
    if (!tickedOnly || list->item(i)->checkState() == Qt::Checked) out << list->item(i)->text();
  return out;
}

// Lists every entry of the folder, hidden and system ones included, by name and without "." and
// "..". An empty result is how the tests prove that a refused or failed run left nothing in the
// common base.
QStringList entriesOf(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
}

// A click delivered to the window as the system delivers it, so that a
// window that a modal one blocks does not receive it (a click sent to the
// widget itself would reach it regardless).
void clickAsTheUser(QWidget* widget) {
  QWidget* window = widget->window();
  // The widget's centre is mapped into window coordinates because the click goes to the window's
  // handle and not to the widget.
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, widget->rect().center()));
}

// What the progress window showed at each step.
struct StepSeen {
  // The entry the progress window named at that step.
  QString name;
  bool visible;
  // Whether the cataloguing window was enabled at that moment. The tests expect it disabled under
  // the progress window.
  bool catalogEnabled;
  // The value of ProgressBar1 when the step was shown. It is read together with the maximum below.
  int position;
  int maximum;
  // True only when close() returned false and the window stayed visible. A close that succeeded
  // would hide the window in the middle of the run.
  bool closeRefused;
};

}  // namespace

// Registers Method with Qt's meta-type system so it can travel in a QVariant.
Q_DECLARE_METATYPE(Method)

class CataloguerTest : public QObject {
  Q_OBJECT

  std::unique_ptr<StartedApp> started_;
  // The folder made afresh by init, holding "Taxes 2014" with its files and report.pdf. Most runs
  // therefore catalogue two subjects.
  QString source_;
  // Filled by the slot that recordSteps connects, and emptied in init before each test.
  QList<StepSeen> steps_;

  ScriptedDialogs& dialogs() { return started_->dialogs(); }
  // The accessors below go through started_->app. They are only meaningful once start() has run,
  // which is why cleanup tests app before using them.
  Connection& db() { return started_->data().ADOConnection1; }
  TFormCatalogFolder& form() { return *started_->app->FormCatalogFolder; }
  TFormCopieProgress& copyWindow() { return *started_->app->FormCopieProgress; }
  TFormProgressCataloguage& progress() { return *started_->app->FormProgressCataloguage; }
  // Counts every row of qvo_data, trashed or not. The tests take it before and after a run and
  // compare.
  int subjects() { return test::value(db(), QStringLiteral("select count(*) from qvo_data")).toInt(); }

  // The row of a new subject, its columns joined by "|" (NULL as <null>).
  QString row(const QString& keywords) {
    // Each column is joined with "|", and ifnull turns NULL into "<null>". The third column
    // formats volume 5 and num_ordre 7 as "0005-07", and is "<null>" when either is NULL, because
    // the ifnull wraps the whole concatenation. Empty text stays empty, so "Folder|||" means
    // source is Folder and the last three columns are empty strings, not NULL.
    return test::value(db(),
                       QStringLiteral("select ifnull(volume,'<null>')||'|'||ifnull(num_ordre,'<null>')||'|'||"
                                      "ifnull(format(volume,'0000')||'-'||format(num_ordre,'0#'),'<null>')||'|'||"
                                      "categorie||'|'||organisme||'|'||organisme_to||'|'||securite||'|'||suivi||'|'||"
                                      "annee||'|'||ifnull(code_conteneur,'<null>')||'|'||ifnull(folio,'<null>')||'|'||"
                                      "ifnull(num_dvd,'<null>')||'|'||ifnull(end_dvd,'<null>')||'|'||source||'|'||"
                                      "ifnull(urls,'<null>')||'|'||ifnull(secret_data,'<null>')||'|'||"
                                      "ifnull(notes,'<null>') from qvo_data where mots_cles=:p1"),
                       {keywords})
        .toString();
  }
  // The name is pasted into the SQL text as it is, so callers may pass an expression such as the
  // formatted volume code. The keywords are bound as :p1. A test expects an empty string when no
  // such subject exists.
  QString column(const QString& keywords, const char* name) {
    return test::value(db(), QStringLiteral("select %1 from qvo_data where mots_cles=:p1").arg(QLatin1String(name)),
                       {keywords})
        .toString();
  }

  // The window opened through its command; script acts in it, then it closes.
  void withForm(const std::function<void(TFormCatalogFolder&)>& script) {
    // Registers the answer before the command runs, because the command shows the window through
    // the scripted dialogs. Any other window handed to this answer gets 0 and the script is not
    // run.
    dialogs().answerForm([&](QObject* shown) {
      auto* window = qobject_cast<TFormCatalogFolder*>(shown);
      if (window == nullptr) return 0;
      window->show();
      // The script runs while the window is shown, in place of the user's interaction.
      script(*window);
      window->close();
      return 0;
    });
    // The cataloguer's command. It opens the window, and the answer registered above takes it
    // over.
    CatalogSubjectsAuto();
  }
  // Fills the fields the checks require. Privacy index 2 is "3 : Free", so a catalog-only row
  // reads securite 3. The folder is set before the select boxes are clicked, because a change of
  // folder refills the lists with nothing ticked.
  static void fill(TFormCatalogFolder& f, const QString& folder, Method method, const QString& year = QStringLiteral("2014")) {
    f.ComboCategorie->setEditText(QStringLiteral("Tax"));
    f.ComboOrganisme->setEditText(QStringLiteral("Bank"));
    f.ComboOrganismeTo->setEditText(QStringLiteral("State"));
    f.EditYear->setText(year);
    f.ComboSecurite->setCurrentIndex(2);
    f.ComboBoxMethod->setCurrentIndex(int(method));
    f.setFolder(folder);
    // Every entry becomes a subject: the user ticks them all.
    f.CheckBoxSelectFolders->click();
    // These boxes toggle. A test that clicks one again after fill unticks that whole list, as
    // fileAloneInAFolderOfItsName does with the folders.
    f.CheckBoxSelectFiles->click();
  }
  // Spins the event loop until no process holds ProcessGuard, for at most 60 seconds, so the
  // workers' signals reach the GUI. It returns false on timeout.
  static bool waitForTheRun() { return QTest::qWaitFor([] { return !ProcessGuard::isSet(); }, 60000); }
  bool addAndWait(TFormCatalogFolder& f) {
    // The click starts the run, and the wait returns once the guard is released.
    f.CmdAddSubjects->click();
    return waitForTheRun();
  }
  // Runs the cataloguer on source_ with the common values and returns once
  // it has ended, the copy window closed again.
  void catalogue(Method method, const std::function<void(TFormCatalogFolder&)>& adjust = {}) {
    // A QVERIFY inside the lambda records the failure and returns from the lambda only. The window
    // is then closed by withForm as usual.
    withForm([&](TFormCatalogFolder& f) {
      fill(f, source_, method);
      // adjust runs after fill, so it can override or toggle anything fill set.
      if (adjust) adjust(f);
      QVERIFY(addAndWait(f));
    });
  }
  void closeCopyWindow() {
    // Does nothing when the window is hidden. Otherwise the button must already read "Close",
    // meaning the run ended, before it is clicked.
    if (!copyWindow().isVisible()) return;
    QCOMPARE(copyWindow().CmdClose->text(), QStringLiteral("Close"));
    copyWindow().CmdClose->click();
    QVERIFY(!copyWindow().isVisible());
  }
  // The copy window's lines after normalizedLog. The expected lines in the tests hold "<stamp>"
  // where a time would stand.
  QStringList log() { return normalizedLog(copyWindow().logLines()); }

  void recordSteps() {
    // Connect after start(), because progress() dereferences the app. Each stepShown records the
    // step name and the window state, and also tries to close the progress window to see whether
    // it refuses.
    connect(&progress(), &TFormProgressCataloguage::stepShown, this, [this](const QString& name) {
      const bool refused = !progress().close() && progress().isVisible();
      steps_ << StepSeen{name, progress().isVisible(), form().isEnabled(), progress().ProgressBar1->value(),
                         progress().ProgressBar1->maximum(), refused};
    });
  }

 private:
  // HOME as it was before init changed it. cleanup puts it back.
  QByteArray savedHome_;

 private slots:
  // The tests that set a folder's mode to 0 or 0555 need a user that the mode actually stops; root
  // reads and writes regardless.
  void initTestCase() { QVERIFY(dropRootPrivileges()); }

  void init() {
    // Each test gets its own app and catalogue. Nothing carries over between tests.
    started_ = std::make_unique<StartedApp>();
    // The window opens in the user's home folder: one the test user can read.
    savedHome_ = qgetenv("HOME");
    // HOME points to a folder made in the catalogue's area before start(), so the window opens in
    // a folder the test user can read (windowListsAndBoxes compares with QDir::homePath()).
    qputenv("HOME", QFile::encodeName(started_->catalogue->makeFolder(QStringLiteral("home"))));
    source_ = started_->catalogue->makeFolder(QStringLiteral("user folder"));
    writeFile(source_ + QStringLiteral("/Taxes 2014/a.pdf"), "a");
    writeFile(source_ + QStringLiteral("/Taxes 2014/Sub/b.txt"), "bb");
    writeFile(source_ + QStringLiteral("/Taxes 2014/notes.bin"), "n");
    writeFile(source_ + QStringLiteral("/report.pdf"), "%PDF report");
    steps_.clear();
  }
  void cleanup() {
    // Restored first, so it is done even when a QVERIFY below fails and leaves cleanup early.
    qputenv("HOME", savedHome_);
    // A run still going is allowed to end before the app is torn down.
    QVERIFY(waitForTheRun());
    // app is unset when a test never started the app, and then there are no dialogs to check.
    if (started_->app) {
      closeCopyWindow();
      // Every window or message shown must have had a scripted answer, and every scripted answer
      // must have been used.
      QVERIFY(dialogs().unanswered().isEmpty());
      QVERIFY(dialogs().allAnswersUsed());
    }
    // Puts back the modes that tests removed with setMode, before started_ is reset.
    restoreRights(started_->catalogue->folder());
    started_.reset();
  }

  // --- Numbers, paths, rows and the log --------------------------------------

  // Once a run has gone through every entry, its "Global process" bar is
  // full, however fast the entries went by.
  void globalBarEndsFullAfterARun_data() {
    // The extra folders and files are added beside the two entries that init writes.
    QTest::addColumn<int>("moreFolders");
    QTest::addColumn<int>("moreFiles");
    QTest::newRow("a folder and a file") << 0 << 0;
    QTest::newRow("three folders and a file") << 2 << 0;
    QTest::newRow("a folder and four files") << 0 << 3;
  }
  void globalBarEndsFullAfterARun() {
    QFETCH(int, moreFolders);
    QFETCH(int, moreFiles);
    // Each extra folder gets one file so it has content to copy.
    for (int i = 0; i < moreFolders; ++i) writeFile(source_ + QStringLiteral("/Folder %1/x.txt").arg(i), "x");
    for (int i = 0; i < moreFiles; ++i) writeFile(source_ + QStringLiteral("/file %1.txt").arg(i), "f");
    QVERIFY(started_->start());
    catalogue(Method::CopyFiles);
    const QProgressBar* bar = copyWindow().ProgressBarGlobal;
    // Worked example: for "three folders and a file" the run has Taxes 2014, Folder 0, Folder 1
    // and report.pdf, so the maximum is 2 + 2 + 0 = 4.
    QCOMPARE(bar->maximum(), 2 + moreFolders + moreFiles);
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(log().last(), QStringLiteral("END >: Successfully terminated ---> At <stamp>"));
  }

  void copyFilesNumbersFoldersFirst() {
    // Volume 5 is the only volume and box B1 is listed. Its highest number is 6, and the trashed
    // subject numbered 2 lies below it either way.
    started_->withCatalogue([](Connection& c) {
      c.execute(QStringLiteral("delete from volumes; insert into volumes(volume) values (5);"
                               "insert into conteneurs(code_conteneur) values ('B1');"));
      insertSubject(c, {{"volume", 5}, {"num_ordre", 6}, {"mots_cles", "Earlier"}});
      insertSubject(c, {{"volume", 5}, {"num_ordre", 2}, {"mots_cles", "Trashed"}, {"supprime", -1}});
    });
    QVERIFY(started_->start());
    // A search is made active so the test can check afterwards that the run cleared it.
    started_->window().searchPanel()->EditKeyWord->setText(QStringLiteral("%"));
    RunSearch(false);
    QVERIFY(started_->results().Active());
    recordSteps();
    // Taken before the run to prove the sources are left as they were.
    const Snapshot before = snapshot(source_);
    catalogue(Method::CopyFiles, [](TFormCatalogFolder& f) {
      f.EditYear->setText(QStringLiteral("2031"));
      // Index 0 is "1 : Private", so the rows read securite 1. Ticking CheckBoxSuivi makes suivi
      // -1.
      f.ComboSecurite->setCurrentIndex(0);
      f.CheckBoxSuivi->setChecked(true);
      f.CheckBoxAppendContent->setChecked(true);
      f.MemoAppendKeywords->setPlainText(QStringLiteral("first\nsecond\n"));
      f.EditBoxCode->setEditText(QStringLiteral("B1"));
      // keyClicks types into the fields as the user would. SetText would bypass the typing path.
      QTest::keyClicks(f.EditFolio, QStringLiteral("12"));
      QTest::keyClicks(f.EditDvdNum, QStringLiteral("3"));
      QTest::keyClicks(f.EditEndDvdNum, QStringLiteral("4"));
    });
    // Folders first: the folder takes the volume's highest number + 1.
    QCOMPARE(row(QStringLiteral("Taxes 2014")),
             QStringLiteral("5|7|0005-07|Tax|Bank|State|1|-1|2031|B1|12|3|4|Folder|||"));
    QCOMPARE(row(QStringLiteral("report.pdf")),
             QStringLiteral("5|8|0005-08|Tax|Bank|State|1|-1|2031|B1|12|3|4|File|||"));
    // The memo's "\n" line ends are stored as "\r\n".
    QCOMPARE(column(QStringLiteral("Taxes 2014"), "mots_cles_supp"), QStringLiteral("first\r\nsecond\r\n"));
    // The catalogued folder's own files first, no line for the folder itself.
    QCOMPARE(column(QStringLiteral("Taxes 2014"), "detail_contenu"), QStringLiteral("a.pdf\r\nFolder : Sub\r\nb.txt\r\n"));
    QCOMPARE(column(QStringLiteral("report.pdf"), "detail_contenu"), QString());
    // The copies, the sources untouched.
    const QString cb = started_->common;
    QCOMPARE(snapshot(cb + QStringLiteral("0005/0005-07/Taxes 2014")), snapshot(source_ + QStringLiteral("/Taxes 2014")));
    // The file's subject folder 0005-08 holds a folder named report.pdf, and that folder holds the
    // file with its content.
    QCOMPARE(snapshot(cb + QStringLiteral("0005/0005-08")),
             (Snapshot{{"report.pdf", "D"}, {"report.pdf/report.pdf", "F%PDF report"}}));
    QCOMPARE(snapshot(source_), before);
    // The copy log, the cataloguer's lines after the engine's.
    QVERIFY(copyWindow().isVisible());
    // The log area is shown opened at the end of the run.
    QVERIFY(copyWindow().expanded());
    QCOMPARE(copyWindow().LabelTitle->text(), QStringLiteral("Quarvo Cataloguer"));
    QCOMPARE(log(), (QStringList{"COPY START >: Starting copy at <stamp>",
                                 "COPY RESULT >: Successfully terminated ---> At <stamp>",
                                 "CATALOGING PROCESS RESULT >: Subjects where successfully cataloged.",
                                 "END >: Successfully terminated ---> At <stamp>"}));
    // The search was cleared before the run; the new year is offered.
    QVERIFY(!started_->results().Active());
    // Collects the year menu's entries so the new year 2031 can be found among them.
    QStringList years;
    for (QAction* a : started_->window().searchPanel()->PopupMenuAnnee->actions()) years << a->text();
    QVERIFY2(years.contains(QStringLiteral("2031")), qPrintable(years.join(u',')));
    // The progress window: each name while checking duplicates, then while
    // recording, the cataloguing window disabled beneath it, no closing.
    QCOMPARE(steps_.size(), 4);
    const QStringList names{"Taxes 2014", "report.pdf", "Taxes 2014", "report.pdf"};
    for (int i = 0; i < 4; ++i) {
      QCOMPARE(steps_[i].name, names[i]);
      QVERIFY(steps_[i].visible);
      QVERIFY(!steps_[i].catalogEnabled);
      QVERIFY(steps_[i].closeRefused);
      QCOMPARE(steps_[i].maximum, 2);
      // i % 2 + 1 gives positions 1, 2, 1, 2, so the bar restarts for the second pass.
      QCOMPARE(steps_[i].position, i % 2 + 1);
    }
    // After the run the window is hidden again but keeps its title, its text and a frameless look.
    QVERIFY(!progress().isVisible());
    QCOMPARE(progress().windowTitle(), QStringLiteral("Recording subjects"));
    QCOMPARE(progress().LabelWait->text(), QStringLiteral("Cataloging subjects, please wait..."));
    QVERIFY(progress().windowFlags().testFlag(Qt::FramelessWindowHint));
  }

  // The example of a file alone: the subject 0005-07 holds it in a folder of
  // its own name.
  void fileAloneInAFolderOfItsName() {
    // The highest number in volume 5 is 6, so the next subject is numbered 7.
    started_->withCatalogue([](Connection& c) {
      c.execute(QStringLiteral("delete from volumes; insert into volumes(volume) values (5);"));
      insertSubject(c, {{"volume", 5}, {"num_ordre", 6}});
    });
    QVERIFY(started_->start());
    // This second click unticks the folders that fill ticked, leaving report.pdf alone.
    catalogue(Method::CopyFiles, [](TFormCatalogFolder& f) { f.CheckBoxSelectFolders->click(); });
    QCOMPARE(column(QStringLiteral("report.pdf"), "format(volume,'0000')||'-'||format(num_ordre,'0#')"),
             QStringLiteral("0005-07"));
    QCOMPARE(column(QStringLiteral("report.pdf"), "source"), QStringLiteral("File"));
    QVERIFY(QFileInfo(started_->common + QStringLiteral("0005/0005-07/report.pdf/report.pdf")).isFile());
    // No row was written for the unticked folder, so the lookup gives an empty string.
    QCOMPARE(column(QStringLiteral("Taxes 2014"), "id"), QString());
  }

  // A link to a folder is offered among the files; ticked alone it becomes
  // a subject that holds what it points to, never a link that would lead
  // nowhere from the subject's folder.
  void linkToAFolderTickedAlone() {
    started_->withCatalogue([](Connection& c) {
      c.execute(QStringLiteral("delete from volumes; insert into volumes(volume) values (5);"));
      insertSubject(c, {{"volume", 5}, {"num_ordre", 6}});
    });
    // The target "Taxes 2014" is relative to the link's folder. A link copied as it is into the
    // subject's folder would point to nothing there.
    makeLink(QStringLiteral("Taxes 2014"), source_ + QStringLiteral("/link to taxes"));
    const Snapshot before = snapshot(source_);
    QVERIFY(started_->start());
    catalogue(Method::CopyFiles, [](TFormCatalogFolder& f) {
      f.CheckBoxSelectFolders->click();
      // The link appears among the files, not the folders, and is ticked with report.pdf.
      QCOMPARE(texts(f.ListeFichiers, true), (QStringList{"link to taxes", "report.pdf"}));
    });
    QCOMPARE(column(QStringLiteral("link to taxes"), "format(volume,'0000')||'-'||format(num_ordre,'0#')"),
             QStringLiteral("0005-07"));
    const QString subject = started_->common + QStringLiteral("0005/0005-07/link to taxes");
    QCOMPARE(snapshot(subject + QStringLiteral("/link to taxes")), snapshot(source_ + QStringLiteral("/Taxes 2014")));
    // The copy is a real folder with the target's content, not a symbolic link.
    QVERIFY(!QFileInfo(subject + QStringLiteral("/link to taxes")).isSymLink());
    QCOMPARE(snapshot(source_), before);
    // The engine adds a line naming the link it copied as its target.
    QCOMPARE(log(), (QStringList{"COPY START >: Starting copy at <stamp>",
                                 " Link copied as what it points to -> " + source_ + "/link to taxes",
                                 "COPY RESULT >: Successfully terminated ---> At <stamp>",
                                 "CATALOGING PROCESS RESULT >: Subjects where successfully cataloged.",
                                 "END >: Successfully terminated ---> At <stamp>"}));
  }

  // Catalog only: no volume, number, box, folio or DVD numbers. Privacy is 3 from fill's index 2,
  // and suivi is 0 because the box is not ticked.
  void catalogOnlyMakesNoFolder() {
    QVERIFY(started_->start());
    catalogue(Method::CatalogOnly, [](TFormCatalogFolder& f) { f.CheckBoxAppendContent->setChecked(true); });
    QCOMPARE(row(QStringLiteral("Taxes 2014")),
             QStringLiteral("<null>|<null>|<null>|Tax|Bank|State|3|0|2014|<null>|<null>|<null>|<null>|Folder|||"));
    QCOMPARE(row(QStringLiteral("report.pdf")),
             QStringLiteral("<null>|<null>|<null>|Tax|Bank|State|3|0|2014|<null>|<null>|<null>|<null>|File|||"));
    // The content lines are still gathered when nothing is copied.
    QCOMPARE(column(QStringLiteral("Taxes 2014"), "detail_contenu"), QStringLiteral("a.pdf\r\nFolder : Sub\r\nb.txt\r\n"));
    // Nothing at all is written under the common base.
    QCOMPARE(entriesOf(started_->common), QStringList());
    // With nothing copied, the result comes as a message box. The copy window stays closed and its
    // log stays empty.
    QCOMPARE(dialogs().messageTexts(), QStringList{"Subjects where successfully cataloged !"});
    QCOMPARE(dialogs().shown().last().caption, QStringLiteral("Quarvo"));
    QVERIFY(!copyWindow().isVisible());
    QVERIFY(copyWindow().logLines().isEmpty());
    QVERIFY(!progress().isVisible());
  }

  void folderKeywordsLeftEmptyUnlessAsked() {
    QVERIFY(started_->start());
    catalogue(Method::CatalogOnly);
    // Without CheckBoxAppendContent ticked, the folder's content is not listed in detail_contenu.
    QCOMPARE(column(QStringLiteral("Taxes 2014"), "detail_contenu"), QString());
  }

  // The road of one request: a folder catalogued, then found by a search and
  // its files shown; its files keywords rebuilt from the Subject menu under
  // the wait window, then cleared.
  void cataloguedSubjectFoundAndItsKeywordsRebuilt() {
    QVERIFY(started_->start());
    catalogue(Method::CopyFiles, [](TFormCatalogFolder& f) {
      // Unticks report.pdf, so only the folder is catalogued.
      f.CheckBoxSelectFiles->click();
      f.CheckBoxAppendContent->setChecked(true);
    });
    // The copy window is closed before the search is run in the main window.
    closeCopyWindow();
    started_->window().searchPanel()->EditKeyWord->setText(QStringLiteral("taxes"));
    RunSearch(false);
    QCOMPARE(started_->found(), QStringList{"Taxes 2014"});
    // In a fresh app the first subject goes to 1003/1003-01 under the common base.
    const QString subject = started_->common + QStringLiteral("1003/1003-01");
    // The files panel shows the content folder inside the subject's folder.
    QCOMPARE(started_->window().filesPanel()->listedFolder(), subject + QStringLiteral("/Taxes 2014"));
    // A file added beside the content folder and one inside it.
    writeFile(subject + QStringLiteral("/cover.pdf"), "c");
    writeFile(subject + QStringLiteral("/Taxes 2014/Sub/late.docx"), "l");
    TFormPatienter* wait = started_->app->FormPatienter;
    QStringList waitTexts;
    // An event filter that, on each Show of the wait window, records the label text at that
    // moment. It returns false so the event goes on as normal.
    struct ShowFilter : QObject {
      TFormPatienter* wait;
      QStringList* texts;
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show) *texts << wait->LabelText->text();
        return false;
      }
    } filter;
    filter.wait = wait;
    filter.texts = &waitTexts;
    wait->installEventFilter(&filter);
    // The rebuild runs inside trigger(). By the time it returns the wait window has been shown
    // once and hidden again.
    started_->window().findChild<QAction*>(QStringLiteral("CmdUpdateKeywordsMenu"))->trigger();
    // Exactly one Show with this text: the wait window appeared once.
    QCOMPARE(waitTexts, QStringList{"Updating keywords from subject files, please wait..."});
    QVERIFY(!wait->isVisible());
    QVERIFY(started_->window().centralWidget()->isEnabled());
    // Walked from the subject folder: its own file, then the content folder.
    const QString lines = column(QStringLiteral("Taxes 2014"), "detail_contenu");
    const QString head = QStringLiteral("cover.pdf\r\nFolder : Taxes 2014\r\na.pdf\r\nFolder : Sub\r\n");
    QVERIFY2(lines.startsWith(head), qPrintable(lines));
    // The order of the files inside Sub is not fixed by the walk, so they are sorted before being
    // compared.
    QStringList sub = lines.mid(head.size()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    sub.sort();
    QCOMPARE(sub, (QStringList{"b.txt", "late.docx"}));
    QCOMPARE(started_->found(), QStringList{"Taxes 2014"});
    // The confirmation is asked inside the trigger, so its answer must be registered before it.
    dialogs().answerMessage(Yes);
    started_->window().findChild<QAction*>(QStringLiteral("CmdClearKeywordsMenu"))->trigger();
    QCOMPARE(dialogs().messageTexts(), QStringList{"Clear files keywords ?"});
    QCOMPARE(column(QStringLiteral("Taxes 2014"), "detail_contenu"), QString());
  }

  // --- Duplicates -------------------------------------------------------------

  void duplicatesStopTheRunBeforeAnyInsert_data() {
    // Each row is a subject inserted before start(). An empty message means no duplicate, and the
    // run writes its two subjects.
    QTest::addColumn<QVariantMap>("existing");
    QTest::addColumn<QString>("message");  // empty: no duplicate, the run goes on
    // Keywords differing only in letter case still count as the same subject.
    QTest::newRow("a folder, letter case aside") << QVariantMap{{"volume", 1003}, {"num_ordre", 1}, {"mots_cles", "TAXES 2014"}}
                                                 << "Taxes 2014 already exists in year 2014 !";
    QTest::newRow("a file") << QVariantMap{{"volume", 1003}, {"num_ordre", 1}, {"mots_cles", "Report.PDF"}}
                            << "report.pdf already exists in year 2014 !";
    // A subject with no volume is treated as one of the current volume's.
    QTest::newRow("no volume counts as the current one") << QVariantMap{{"mots_cles", "taxes 2014"}}
                                                         << "Taxes 2014 already exists in year 2014 !";
    // Volume 1002 is not the current one, so a match there does not stop the run.
    QTest::newRow("archived volume") << QVariantMap{{"volume", 1002}, {"num_ordre", 1}, {"mots_cles", "Taxes 2014"}}
                                     << QString();
    // The same name in year 2013 is not a duplicate of year 2014.
    QTest::newRow("another year") << QVariantMap{{"volume", 1003}, {"num_ordre", 1}, {"mots_cles", "report.pdf"}, {"annee", 2013}}
                                  << QString();
  }
  void duplicatesStopTheRunBeforeAnyInsert() {
    QFETCH(QVariantMap, existing);
    QFETCH(QString, message);
    started_->addSubject(existing);
    QVERIFY(started_->start());
    // Connected after start() so that the duplicate pass's steps are recorded.
    recordSteps();
    const int before = subjects();
    catalogue(Method::CopyFiles);
    if (message.isEmpty()) {
      QCOMPARE(subjects(), before + 2);
      QCOMPARE(log().last(), QStringLiteral("END >: Successfully terminated ---> At <stamp>"));
      return;
    }
    // A duplicate stops the run before any insert, any folder or any copy window.
    QCOMPARE(subjects(), before);
    QCOMPARE(dialogs().messageTexts(), QStringList{message});
    QCOMPARE(entriesOf(started_->common), QStringList());
    QVERIFY(!copyWindow().isVisible());
    QVERIFY(!progress().isVisible());
    // Folders are tested before files, and the run stopped at the first.
    QVERIFY(!steps_.isEmpty());
    // Worked example: "Taxes 2014 already exists in year 2014 !" cut before " already" gives
    // "Taxes 2014". That must be the last entry the progress window named.
    QCOMPARE(steps_.last().name, message.section(QStringLiteral(" already"), 0, 0));
  }

  // --- All or nothing -----------------------------------------------------------

  void insertFailingHalfWayLeavesNothing() {
    // Two more folders make the run four entries long: Taxes 2014, Bank 2014, Car and report.pdf.
    writeFile(source_ + QStringLiteral("/Bank 2014/c.pdf"), "c");
    writeFile(source_ + QStringLiteral("/Car/d.pdf"), "d");
    // The trigger counts rows whose source is Folder or File, which only this run writes here, so
    // the first two inserts pass and the third is aborted.
    started_->withCatalogue([](Connection& c) {
      // The third subject of the run is refused, two are already written.
      c.execute(QStringLiteral("create trigger refuse_third before insert on qvo_data when "
                               "(select count(*) from qvo_data where source in ('Folder','File')) >= 2 "
                               "begin select raise(abort, 'refused by the test'); end;"));
    });
    QVERIFY(started_->start());
    const int before = subjects();
    const Snapshot sources = snapshot(source_);
    catalogue(Method::CopyFiles, [](TFormCatalogFolder& f) { f.CheckBoxAppendContent->setChecked(true); });
    // The two rows already inserted are gone, so the count is as it was before the run.
    QCOMPARE(subjects(), before);
    // Not even the volume folder the run made stays.
    QCOMPARE(entriesOf(started_->common), QStringList());
    QCOMPARE(snapshot(source_), sources);
    // The progress window closed, then the catalogue's own message.
    QCOMPARE(dialogs().shown().size(), 2);  // the window, then the box
    const Shown box = dialogs().shown().last();
    QCOMPARE(box.text, QStringLiteral("Quarvo could not save the change in its catalogue.\n"
                                      "The catalogue refused it: a value is already there, is missing, or is still in use."));
    // The box's details carry the catalogue's own error text from the trigger.
    QVERIFY2(box.details.contains(QStringLiteral("refused by the test")), qPrintable(box.details));
    QCOMPARE(box.caption, QStringLiteral("Quarvo"));
    QCOMPARE(box.icon, MsgIcon::Critical);
    QVERIFY(!progress().isVisible());
    // The flag that lets the progress window close is set again after the failure.
    QVERIFY(CatalogProgressMayClose);
    // Nothing was copied: the copy window never opened.
    QVERIFY(!copyWindow().isVisible());
    QVERIFY(copyWindow().logLines().isEmpty());
    // No transaction stays open: the next run writes and keeps its rows.
    db().execute(QStringLiteral("drop trigger refuse_third;"));
    catalogue(Method::CatalogOnly);
    QCOMPARE(subjects(), before + 4);
  }

  void folderThatCannotBeMadeLeavesNothing() {
    QVERIFY(started_->start());
    // A file where the volume's folder should be.
    writeFile(started_->common + QStringLiteral("1003/1003-02"), "in the way");
    // Worked example: with 1003-01 taken, the run's first subject is numbered 02, and its folder
    // 1003/1003-02 cannot be made through the file.
    started_->addSubject({{"volume", 1003}, {"num_ordre", 1}, {"mots_cles", "First"}});
    const int before = subjects();
    catalogue(Method::CopyFiles);
    QCOMPARE(subjects(), before);
    // Only the blocking file remains in volume 1003. Nothing else was left behind.
    QCOMPARE(entriesOf(started_->common + QStringLiteral("1003")), QStringList{"1003-02"});
    QCOMPARE(dialogs().messageTexts().last(),
             "Can not create the folder " + started_->common + "1003/1003-02/Taxes 2014 !");
    QVERIFY(!copyWindow().isVisible());
  }

  // --- Folders that cannot be read ---------------------------------------------

  void unreadableSubFolderWithFileNames() {
    writeFile(source_ + QStringLiteral("/Taxes 2014/Locked/x.pdf"), "x");
    // Mode 0 makes the subfolder unreadable to the non-root test user.
    setMode(source_ + QStringLiteral("/Taxes 2014/Locked"), 0);
    QVERIFY(started_->start());
    const int before = subjects();
    // Listing the content reads every subfolder before anything is written, so the unreadable one
    // stops the run with no subject recorded.
    catalogue(Method::CopyFiles, [](TFormCatalogFolder& f) { f.CheckBoxAppendContent->setChecked(true); });
    QCOMPARE(subjects(), before);
    QCOMPARE(dialogs().messageTexts().last(),
             "Can not read folder " + source_ + "/Taxes 2014/Locked/ !");
    QCOMPARE(entriesOf(started_->common), QStringList());
  }

  // Without file names the copy finds the folder it cannot read: the
  // subjects stay recorded and the log says the run failed.
  void unreadableSubFolderFailsTheCopy() {
    writeFile(source_ + QStringLiteral("/Taxes 2014/Locked/x.pdf"), "x");
    setMode(source_ + QStringLiteral("/Taxes 2014/Locked"), 0);
    QVERIFY(started_->start());
    const int before = subjects();
    catalogue(Method::CopyFiles);
    // The subjects are recorded before the copy, so both stay although the copy fails.
    QCOMPARE(subjects(), before + 2);
    const QStringList lines = log();
    // The last three lines report the copy's failure, the cataloguing's failure and an
    // unsuccessful end.
    QCOMPARE(lines.mid(lines.size() - 3),
             (QStringList{"COPY RESULT >: Fail ! ---> At <stamp>",
                          "CATALOGING PROCESS RESULT >: Failed ! Some errors where encountered during files copy process !",
                          "END >: Unsuccessfully terminated ---> At <stamp>"}));
    // The error names the whole folder being copied and its destination in the subject folder.
    QVERIFY(lines.contains(" Error 1 : Error on copying -> " + source_ + "/Taxes 2014/ TO -> " + started_->common +
                           "1003/1003-01/Taxes 2014/"));
    QVERIFY(copyWindow().expanded());
  }

  void unreadableChosenFolder() {
    // The chosen folder itself is unreadable, so both lists come up empty.
    setMode(source_, 0);
    QVERIFY(started_->start());
    withForm([&](TFormCatalogFolder& f) {
      fill(f, source_, Method::CatalogOnly);
      QCOMPARE(f.ListeDossiers->count() + f.ListeFichiers->count(), 0);
      f.CmdAddSubjects->click();
      // The refusal comes before a process is started, so the guard stays free.
      QVERIFY(!ProcessGuard::isSet());
    });
    QCOMPARE(dialogs().messageTexts(), QStringList{"Can not read folder " + source_ + " !"});
  }

  // --- The checks ---------------------------------------------------------------

  void checksInOrder_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    // A bare "Invalid input !" shows a check with no explanation added, as for a year that is not
    // a number.
    const QString invalid = QStringLiteral("Invalid input !");
    // A value left empty is named, with how to give it.
    QTest::newRow("valid") << "" << "" << "";
    QTest::newRow("no category") << "category" << "" << invalid + "\nNo category is chosen in \"Category :\": choose one, or add "
                                                                  "one to the list with the \"...\" button beside it.";
    QTest::newRow("blank author") << "author" << "  " << invalid + "\nNo author is chosen in \"Author :\": choose one, or add one "
                                                                   "to the organizations with the \"...\" button beside it.";
    QTest::newRow("no addressee") << "addressee" << ""
                                  << invalid + "\nNo addressee is chosen in \"Intended to :\": choose one, or add one to the "
                                               "organizations with the \"...\" button beside \"Author :\".";
    QTest::newRow("no folder") << "folder" << "" << invalid + "\nNo folder is chosen: choose one in the folders on the left.";
    QTest::newRow("no privacy") << "privacy" << "-1" << invalid + "\nNo privacy is chosen in \"Privacy :\": choose one.";
    QTest::newRow("year not a number") << "year" << "20a4" << invalid;
    QTest::newRow("no year") << "year" << "" << invalid + "\nThe year is missing: type it in \"Year :\", with 4 digits.";
    QTest::newRow("no method") << "method" << "-1" << invalid + "\nNo method is chosen in \"Method :\": choose one.";
    // Worked example: 999 and -123 are refused as years, while 1000 and 9999 pass, so a year needs
    // four digits and no sign.
    QTest::newRow("year 999") << "year" << "999" << "Year must be 04 digits !";
    QTest::newRow("year 1000") << "year" << "1000" << "";
    QTest::newRow("year 9999") << "year" << "9999" << "";
    QTest::newRow("year -123") << "year" << "-123" << "Year must be 04 digits !";
    // A folio or DVD number needs a box code, and each DVD number needs the other one.
    QTest::newRow("folio without box") << "folio, no box" << "12" << "Folio but no Box Code !";
    QTest::newRow("folio not a number") << "folio" << "1A" << "Invalid Folio Number !";
    QTest::newRow("DVD without box") << "dvd, no box" << "3" << "DVD N° but no Box Code !";
    QTest::newRow("start DVD without end") << "start dvd" << "3" << "Start DVD N° but no End DVD N° !";
    QTest::newRow("start DVD not a number") << "dvds" << "X|4" << "Invalid DVD Number !";
    QTest::newRow("end DVD without start") << "end dvd" << "4" << "End DVD N° but no Start DVD N° !";
    QTest::newRow("end DVD not a number") << "dvds" << "3|Y" << "Invalid End DVD Number !";
    // An end DVD below the start DVD is accepted.
    QTest::newRow("end below start is no fault") << "dvds" << "9|2" << "";
    QTest::newRow("nothing ticked") << "ticked" << "" << "No folders and/or files to catalog as subjects !";
    QTest::newRow("only a file ticked") << "ticked" << "file" << "";
    // The message names the chosen folder given in the input.
    QTest::newRow("unreadable folder") << "unread" << "" << "Can not read folder /home/user/papers !";
    QTest::newRow("category not listed") << "unlisted" << "category"
                                         << "Unknown category : Tax ! Add it with the ... button first.";
    QTest::newRow("author not listed") << "unlisted" << "author" << "Unknown author : Bank ! Add it with the ... button first.";
    QTest::newRow("addressee not listed")
        << "unlisted" << "addressee" << "Unknown addressee : State ! Add it with the ... button of Author first.";
    QTest::newRow("box code not listed") << "unlisted" << "box" << "Unknown box code : B1 ! Add it with the ... button first.";
    // The name carries U+FFFD, the mark of bytes that did not decode, and the message quotes it as
    // shown.
    QTest::newRow("a name that is not UTF-8") << "undecodable" << "bad\uFFFDname"
                                              << "The name bad\uFFFDname is not valid UTF-8 text ! Rename it before cataloging.";
    // The first failing check is the one shown.
    QTest::newRow("DVD fault before an unlisted category") << "unlisted, dvd" << "category" << "Invalid End DVD Number !";
    QTest::newRow("unlisted category before the folder checks") << "unlisted, ticked" << "category"
                                                                << "Unknown category : Tax ! Add it with the ... button first.";
    QTest::newRow("bad year before a folio fault") << "year, folio" << "99|12" << "Year must be 04 digits !";
  }
  // Drives CheckCatalogInput directly with a CatalogInput. No app is started here. The baseline
  // input passes every check, and each row changes only the member that its field names.
  void checksInOrder() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    // The baseline: every field filled, box B1 for the location fields, and one folder ticked. The
    // "valid" row expects an empty message for it.
    CatalogInput in;
    in.category = QStringLiteral("Tax");
    in.author = QStringLiteral("Bank");
    in.addressee = QStringLiteral("State");
    in.folder = QStringLiteral("/home/user/papers");
    in.privacy = 2;
    in.year = QStringLiteral("2014");
    in.method = 0;
    in.boxCode = QStringLiteral("B1");
    in.folderNames = {QStringLiteral("Taxes")};
    // Rows with two values hold them as "first|second".
    const QStringList values = value.split(u'|');
    if (field == u"category") in.category = value;
    if (field == u"author") in.author = value;
    if (field == u"addressee") in.addressee = value;
    if (field == u"folder") in.folder = value;
    if (field == u"privacy") in.privacy = value.toInt();
    if (field == u"year") in.year = value;
    if (field == u"method") in.method = value.toInt();
    // The folio is given with the box code removed, so only the missing box is at fault.
    if (field == u"folio, no box") {
      in.folio = value;
      in.boxCode.clear();
    }
    if (field == u"folio") in.folio = value;
    // Both DVD numbers are set, so the missing box code is the only fault.
    if (field == u"dvd, no box") {
      in.startDvd = value;
      in.endDvd = value;
      in.boxCode.clear();
    }
    if (field == u"start dvd") in.startDvd = value;
    if (field == u"end dvd") in.endDvd = value;
    if (field == u"dvds") {
      in.startDvd = values[0];
      in.endDvd = values[1];
    }
    // Nothing ticked when the value is empty. With "file", a single ticked file must be enough.
    if (field == u"ticked") {
      in.folderNames.clear();
      if (value == u"file") in.fileNames = {QStringLiteral("report.pdf")};
    }
    if (field == u"unread") in.folderRead = false;
    if (field.startsWith(u"unlisted")) {
      if (value == u"category") in.categoryListed = false;
      if (value == u"author") in.authorListed = false;
      if (value == u"addressee") in.addresseeListed = false;
      if (value == u"box") in.boxCodeListed = false;
      // Adds an end DVD fault. It is reported before the unlisted category, as the row "DVD fault
      // before an unlisted category" expects.
      if (field == u"unlisted, dvd") {
        in.startDvd = QStringLiteral("3");
        in.endDvd = QStringLiteral("Y");
      }
      // Nothing ticked as well. The unlisted category is still reported first.
      if (field == u"unlisted, ticked") in.folderNames.clear();
    }
    if (field == u"undecodable") in.undecodableName = value;
    // Worked example: year "99" with folio "12" and no box gives the year message, so the year is
    // checked before the folio.
    if (field == u"year, folio") {
      in.year = values[0];
      in.folio = values[1];
      in.boxCode.clear();
    }
    // The common base given here does not contain the input's folder, so the not-allowed check
    // does not fire.
    QCOMPARE(CheckCatalogInput(in, QStringLiteral("/srv/quarvo/common/")), message);
  }

  // A value the lists lack is refused with the other checks, before
  // anything is written; the lists are compared as the catalogue compares.
  void unlistedValuesRefusedBeforeAnything_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");  // empty: accepted
    // Through the real window, values missing from the lists are refused.
    QTest::newRow("category") << "category" << "Taxes" << "Unknown category : Taxes ! Add it with the ... button first.";
    QTest::newRow("author") << "author" << "Nobody" << "Unknown author : Nobody ! Add it with the ... button first.";
    QTest::newRow("addressee") << "addressee" << "Nobody"
                               << "Unknown addressee : Nobody ! Add it with the ... button of Author first.";
    QTest::newRow("box code") << "box" << "B9" << "Unknown box code : B9 ! Add it with the ... button first.";
    // These rows expect acceptance, because "tAX" and "state" match the listed "Tax" and "State"
    // with letter case aside.
    QTest::newRow("category, letter case aside") << "category" << "tAX" << "";
    QTest::newRow("addressee, letter case aside") << "addressee" << "state" << "";
  }
  void unlistedValuesRefusedBeforeAnything() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QVERIFY(started_->start());
    const int before = subjects();
    withForm([&](TFormCatalogFolder& f) {
      fill(f, source_, Method::CopyFiles);
      // These run after fill, so only the field this row names is changed.
      if (field == u"category") f.ComboCategorie->setEditText(value);
      if (field == u"author") f.ComboOrganisme->setEditText(value);
      if (field == u"addressee") f.ComboOrganismeTo->setEditText(value);
      if (field == u"box") f.EditBoxCode->setEditText(value);
      QVERIFY(addAndWait(f));
    });
    if (message.isEmpty()) {
      QCOMPARE(subjects(), before + 2);
      QCOMPARE(log().last(), QStringLiteral("END >: Successfully terminated ---> At <stamp>"));
      return;
    }
    // The refusal is a single message captioned "Quarvo". No subject, folder or copy window
    // follows it.
    QCOMPARE(dialogs().messageTexts(), QStringList{message});
    QCOMPARE(dialogs().shown().last().caption, QStringLiteral("Quarvo"));
    QCOMPARE(subjects(), before);
    QCOMPARE(entriesOf(started_->common), QStringList());
    QVERIFY(!copyWindow().isVisible());
  }

  // A name that is not valid UTF-8 would be stored garbled and its copy
  // looked for under another name: such an entry is refused when ticked.
  void namesThatAreNotUtf8_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("ticked");
    QTest::newRow("folder") << "folder" << true;
    QTest::newRow("file") << "file" << true;
    QTest::newRow("unticked") << "folder" << false;
  }
  void namesThatAreNotUtf8() {
    QFETCH(QString, kind);
    QFETCH(bool, ticked);
    // The name is built from raw bytes that do not decode as UTF-8. encodeName keeps the folder
    // part as the system path.
    const QByteArray name = QFile::encodeName(source_) + "/Scan \xE9t\xE9";
    // mkdir and rename take the byte path directly, because no QString would give these bytes
    // back.
    if (kind == u"folder") QVERIFY(::mkdir(name.constData(), 0755) == 0);
    if (kind == u"file") {
      writeFile(source_ + QStringLiteral("/placeholder"), "x");
      QVERIFY(::rename(QFile::encodeName(source_ + QStringLiteral("/placeholder")).constData(), name.constData()) == 0);
    }
    // decodeName gives the name as the lists show it, with the replacement character U+FFFD where
    // the bytes failed.
    const QString shown = QFile::decodeName(name).section(u'/', -1);
    QVERIFY(shown.contains(QChar(0xFFFD)));
    QVERIFY(started_->start());
    const int before = subjects();
    withForm([&](TFormCatalogFolder& f) {
      fill(f, source_, Method::CopyFiles);
      QListWidget* list = kind == u"folder" ? f.ListeDossiers : f.ListeFichiers;
      const QList<QListWidgetItem*> items = list->findItems(shown, Qt::MatchExactly);
      QCOMPARE(items.size(), 1);
      // Left unticked, the bad entry is ignored, and the other two entries are catalogued.
      if (!ticked) items.first()->setCheckState(Qt::Unchecked);
      QVERIFY(addAndWait(f));
    });
    if (!ticked) {
      QCOMPARE(subjects(), before + 2);
      return;
    }
    QCOMPARE(dialogs().messageTexts(),
             QStringList{"The name " + shown + " is not valid UTF-8 text ! Rename it before cataloging."});
    QCOMPARE(subjects(), before);
    QCOMPARE(entriesOf(started_->common), QStringList());
  }

  void notAllowedFolder_data() {
    // Paths are relative to the catalogue's folder, where "common" is the common base.
    QTest::addColumn<QString>("folder");  // below the test's folder; "common" is the common base
    QTest::addColumn<bool>("allowed");
    QTest::newRow("the common base") << "common" << false;
    QTest::newRow("the common base, trailing separator") << "common/" << false;
    QTest::newRow("inside it") << "common/1003" << false;
    // ".." brings the path back into the common base, so it is refused like the plain path.
    QTest::newRow("written another way") << "backup/../common/1003" << false;
    QTest::newRow("through a link") << "link to common" << false;
    // "common2" shares the base's leading letters but lies outside it, so its one folder "Taxes"
    // gives one subject.
    QTest::newRow("a neighbour whose name begins alike") << "common2" << true;
  }
  void notAllowedFolder() {
    QFETCH(QString, folder);
    QFETCH(bool, allowed);
    const QString base = started_->catalogue->folder() + u'/';
    // Makes the paths the rows name exist under the common base.
    makeFolder(base + QStringLiteral("common/1003/1003-01/Old"));
    writeFile(base + QStringLiteral("common2/Taxes/a.pdf"), "a");
    // A link outside the base that points into it. It is refused as well.
    makeLink(base + QStringLiteral("common/1003"), base + QStringLiteral("link to common"));
    QVERIFY(started_->start());
    const int before = subjects();
    withForm([&](TFormCatalogFolder& f) {
      // Catalog only, so an allowed folder is recorded without any copy.
      fill(f, base + folder, Method::CatalogOnly);
      QVERIFY(addAndWait(f));
    });
    if (allowed) {
      QCOMPARE(subjects(), before + 1);
      QCOMPARE(dialogs().messageTexts(), QStringList{"Subjects where successfully cataloged !"});
    } else {
      QCOMPARE(subjects(), before);
      QCOMPARE(dialogs().messageTexts(), QStringList{"Not allowed folder !"});
      QCOMPARE(dialogs().shown().last().caption, QStringLiteral("Quarvo"));
    }
  }

  void messagesOfTheWindow() {
    QVERIFY(started_->start());
    withForm([&](TFormCatalogFolder& f) {
      f.setFolder(source_);
      // Only the folder is set, so the first check to fail is the category.
      f.CmdAddSubjects->click();  // nothing filled in
      // Year "214" passes the earlier checks and fails on its length.
      fill(f, source_, Method::CopyFiles, QStringLiteral("214"));
      f.CmdAddSubjects->click();
      QVERIFY(!ProcessGuard::isSet());
    });
    QCOMPARE(dialogs().messageTexts(),
             (QStringList{"Invalid input !\nNo category is chosen in \"Category :\": choose one, or add one to the list with the "
                          "\"...\" button beside it.",
                          "Year must be 04 digits !"}));
    // A fresh app holds no subjects, and neither click wrote one.
    QCOMPARE(subjects(), 0);
  }

  void commonBaseNotWritable() {
    QVERIFY(started_->start());
    // Mode 0555 leaves the common base readable but not writable for the test user.
    setMode(started_->common, 0555);
    withForm([&](TFormCatalogFolder& f) {
      fill(f, source_, Method::CopyFiles);
      // The copy run is refused with a warning before any process starts.
      f.CmdAddSubjects->click();
      QVERIFY(!ProcessGuard::isSet());
      // "Don't Copy" writes no folder: the base is not asked for.
      fill(f, source_, Method::CatalogOnly);
      QVERIFY(addAndWait(f));
    });
    const QList<Shown> shown = dialogs().shown();
    // The shown list holds the window, the warning from the copy attempt, and the result message
    // of the catalog-only run.
    QCOMPARE(shown.size(), 3);  // the window, the warning, the result
    QCOMPARE(shown[1].text, QStringLiteral("Common Base is not ready for write !"));
    QCOMPARE(shown[1].caption, QStringLiteral("Quarvo - Warning"));
    QCOMPARE(shown[1].icon, MsgIcon::Warning);
    QCOMPARE(shown[2].text, QStringLiteral("Subjects where successfully cataloged !"));
    QCOMPARE(subjects(), 2);
  }

  void oneProcessAtATime() {
    QVERIFY(started_->start());
    withForm([&](TFormCatalogFolder& f) {
      fill(f, source_, Method::CatalogOnly);
      // The test holds the guard itself, so the window's click meets a process already running.
      // The guard is released right after the click.
      QVERIFY(ProcessGuard::tryAcquire());
      f.CmdAddSubjects->click();
      ProcessGuard::release();
    });
    QCOMPARE(dialogs().messageTexts(), QStringList{processRunningText()});
    QCOMPARE(subjects(), 0);
    // The command itself is refused while a process runs.
    QVERIFY(ProcessGuard::tryAcquire());
    CatalogSubjectsAuto();
    ProcessGuard::release();
    // Two messages in all: one from the window, one from the command.
    QCOMPARE(dialogs().messageTexts().size(), 2);
    QCOMPARE(dialogs().shown().last().kind, Shown::Message);
  }

  // --- The window ------------------------------------------------------------------

  void windowListsAndBoxes() {
    makeFolder(source_ + QStringLiteral("/.hidden folder"));
    writeFile(source_ + QStringLiteral("/.hidden file"), "h");
    // A FIFO is made so the test can check it appears in neither list.
    makeFifo(source_ + QStringLiteral("/pipe"));
    makeLink(source_ + QStringLiteral("/Taxes 2014"), source_ + QStringLiteral("/link to taxes"));
    QVERIFY(started_->start());
    withForm([&](TFormCatalogFolder& f) {
      QCOMPARE(f.windowTitle(), QStringLiteral("Catalog subjects in user folder"));
      // It opens in the user's home folder.
      QCOMPARE(f.folder(), QDir::homePath());
      f.setFolder(source_);
      QCOMPARE(f.folder(), source_);
      // In the catalogue's order, none ticked.
      QCOMPARE(texts(f.ListeDossiers), (QStringList{".hidden folder", "Taxes 2014"}));
      // Hidden entries and the link to a folder are among the files, while the FIFO "pipe" is left
      // out.
      QCOMPARE(texts(f.ListeFichiers), (QStringList{".hidden file", "link to taxes", "report.pdf"}));
      QCOMPARE(texts(f.ListeDossiers, true), QStringList());
      QCOMPARE(texts(f.ListeFichiers, true), QStringList());
      QVERIFY(!f.CheckBoxSelectFolders->isChecked());
      QVERIFY(!f.CheckBoxSelectFiles->isChecked());
      f.CheckBoxSelectFolders->click();
      f.CheckBoxSelectFiles->click();
      // Two folders and three files ticked once both boxes are clicked.
      QCOMPARE(texts(f.ListeDossiers, true).size(), 2);
      QCOMPARE(texts(f.ListeFichiers, true).size(), 3);
      f.CheckBoxSelectFolders->click();
      QCOMPARE(texts(f.ListeDossiers, true), QStringList());
      QCOMPARE(texts(f.ListeFichiers, true).size(), 3);
      // Two clicks untick the files, then tick them all again.
      f.CheckBoxSelectFiles->click();
      f.CheckBoxSelectFiles->click();
      QCOMPARE(texts(f.ListeFichiers, true).size(), 3);
      // With the folders unticked, the input the window builds holds no folder names.
      QCOMPARE(f.input().folderNames, QStringList());
      // A change of folder fills the lists again, none ticked.
      f.setFolder(source_ + QStringLiteral("/Taxes 2014"));
      QCOMPARE(texts(f.ListeDossiers), QStringList{"Sub"});
      QCOMPARE(texts(f.ListeDossiers, true), QStringList());
      QVERIFY(!f.CheckBoxSelectFolders->isChecked());
      // The fixed items.
      QCOMPARE(f.ComboSecurite->count(), 3);
      QCOMPARE(f.ComboSecurite->itemText(0), QStringLiteral("1 : Private"));
      QCOMPARE(f.ComboSecurite->itemText(1), QStringLiteral("2 : Fam"));
      QCOMPARE(f.ComboSecurite->itemText(2), QStringLiteral("3 : Free"));
      QCOMPARE(f.ComboBoxMethod->itemText(0), QStringLiteral("Copy Files"));
      QCOMPARE(f.ComboBoxMethod->itemText(1), QStringLiteral("Don't Copy, catalog only"));
      QCOMPARE(f.EditYear->maxLength(), 4);
      QCOMPARE(f.CmdOK->text(), QStringLiteral("&Close"));
      // The search combos offer their lists.
      QVERIFY(f.ComboCategorie->findText(QStringLiteral("Tax")) >= 0);
      QVERIFY(f.ComboOrganismeTo->findText(QStringLiteral("State")) >= 0);
      // Capitals as typed.
      QTest::keyClicks(f.EditFolio, QStringLiteral("a12"));
      // Letters typed into the folio field appear in capitals.
      QCOMPARE(f.EditFolio->text(), QStringLiteral("A12"));
      // "Clear": the location fields, the focus on the box code.
      f.EditBoxCode->setEditText(QStringLiteral("B1"));
      f.EditDvdNum->setText(QStringLiteral("3"));
      f.ComboCategorie->setEditText(QStringLiteral("Tax"));
      f.activateWindow();
      // Clear empties the box code, folio and DVD number, and leaves the category as it was.
      f.CmdClear->click();
      QCOMPARE(f.EditBoxCode->currentText(), QString());
      QCOMPARE(f.EditFolio->text(), QString());
      QCOMPARE(f.EditDvdNum->text(), QString());
      QCOMPARE(f.ComboCategorie->currentText(), QStringLiteral("Tax"));
      // "Clear all": every field, the boxes unticked, no method.
      fill(f, source_, Method::CopyFiles);
      f.CheckBoxSuivi->setChecked(true);
      f.CheckBoxAppendContent->setChecked(true);
      f.MemoAppendKeywords->setPlainText(QStringLiteral("x"));
      // Clear all empties the text fields, leaves the two combos with no current index, and
      // unticks the boxes.
      f.CmdClearAll->click();
      QCOMPARE(f.ComboCategorie->currentText(), QString());
      QCOMPARE(f.ComboOrganisme->currentText(), QString());
      QCOMPARE(f.ComboOrganismeTo->currentText(), QString());
      QCOMPARE(f.EditYear->text(), QString());
      QCOMPARE(f.ComboSecurite->currentIndex(), -1);
      QCOMPARE(f.ComboBoxMethod->currentIndex(), -1);
      QVERIFY(!f.CheckBoxSuivi->isChecked());
      QVERIFY(!f.CheckBoxAppendContent->isChecked());
      QCOMPARE(f.MemoAppendKeywords->toPlainText(), QString());
      // The editors of the lists are reached from their buttons.
      QStringList reached;
      // Records the command name reached by each editor button.
      setCommandObserver([&reached](const QString& name) { reached << name; });
      QStringList opened;
      // One answer per editor window. Each records the window's class and returns 0 at once, so
      // none of the three windows blocks.
      for (int i = 0; i < 3; ++i)
        dialogs().answerForm([&opened](QObject* shown) {
          opened << QString::fromLatin1(shown->metaObject()->className());
          return 0;
        });
      f.CmdCategories->click();
      f.CmdOrganismes->click();
      f.CmdBoxes->click();
      setCommandObserver({});
      QCOMPARE(reached, (QStringList{"ViewCategories", "ViewOrganizations", "ViewBoxes"}));
      QCOMPARE(opened, (QStringList{"TFormCategory", "TFormOrganismes", "TFormConteneurs"}));
    });
    // Closed: back in the home folder.
    QCOMPARE(form().folder(), QDir::homePath());
  }

  // The entries as a person reads them: letter case aside, accented letters
  // beside their base letter.
  void entriesAreListedInTheCataloguesOrder() {
    const QString folder = started_->catalogue->makeFolder(QStringLiteral("mixed"));
    // Worked example: the folders list as Alpha, beta, Echo, émile, zeta. Letter case is ignored,
    // and é sorts with e after Echo.
    for (const char* name : {"zeta", "Alpha", "\u00e9mile", "beta", "Echo"}) makeFolder(folder + u'/' + QString::fromUtf8(name));
    for (const char* name : {"b.txt", "\u00c9t\u00e9.txt", "abc.txt", "Zebra.txt", "ecole.txt"})
      writeFile(folder + u'/' + QString::fromUtf8(name), "x");
    QVERIFY(started_->start());
    withForm([&](TFormCatalogFolder& f) {
      f.setFolder(folder);
      QCOMPARE(texts(f.ListeDossiers), (QStringList{"Alpha", "beta", "Echo", "\u00e9mile", "zeta"}));
      // The same rules for files: Été comes after ecole and before Zebra.
      QCOMPARE(texts(f.ListeFichiers), (QStringList{"abc.txt", "b.txt", "ecole.txt", "\u00c9t\u00e9.txt", "Zebra.txt"}));
    });
  }

  void drivesAreMountPoints() {
    const QString usb = started_->catalogue->makeFolder(QStringLiteral("usb"));
    // These are the mount points handed to the app. The test expects only "/", the usb folder and
    // the archive folder to be offered.
    started_->services->mounts->points = {QStringLiteral("/"), QStringLiteral("/proc"), QStringLiteral("/sys/kernel"),
                                          QStringLiteral("/run/user/1000"), usb, started_->archive.chopped(1)};
    QVERIFY(started_->start());
    withForm([&](TFormCatalogFolder& f) {
      QStringList drives;
      for (int i = 0; i < f.JvDriveCombo1->count(); ++i) drives << f.JvDriveCombo1->itemText(i);
      QStringList expected{QStringLiteral("/"), usb, started_->archive.chopped(1)};
      // The drive combo offers its entries sorted.
      expected.sort();
      QCOMPARE(drives, expected);
      // Choosing a drive shows it: its top folder becomes the chosen folder.
      f.JvDriveCombo1->setCurrentIndex(f.JvDriveCombo1->findText(usb));
      // setCurrentIndex alone does not emit activated, which Qt sends only for the user's choice,
      // so the signal is emitted here as the user's pick would.
      emit f.JvDriveCombo1->activated(f.JvDriveCombo1->currentIndex());
      QCOMPARE(f.folder(), usb);
      QCOMPARE(f.LabelFolder->text(), usb);
    });
  }

  void contextMenuAddsSubjectsInThisFolder() {
    QVERIFY(started_->start());
    withForm([&](TFormCatalogFolder& f) {
      fill(f, source_, Method::CatalogOnly);
      // The folders' context menu carries its own command that starts the same run on the chosen
      // folder.
      QAction* here = f.PopupMenuFolders->findChild<QAction*>(QStringLiteral("CmdAddSubjectsInFolder"));
      QVERIFY(here != nullptr);
      QCOMPARE(here->text(), QStringLiteral("Add subjects in this folder"));
      here->trigger();
      QVERIFY(waitForTheRun());
    });
    // Catalog only, with both entries ticked by fill, gives two subjects.
    QCOMPARE(subjects(), 2);
  }

  // Shown modally, as the command shows it, the window still lets the copy
  // window take the user's clicks, and takes none itself meanwhile.
  void copyWindowUsableOverTheModalWindow() {
    QVERIFY(started_->start());
    dialogs().answerForm([&](QObject*) {
      // The window is made application-modal, as the command shows it. Modality is reset before
      // returning so it stays normal for the rest of the test.
      form().setWindowModality(Qt::ApplicationModal);
      form().show();
      fill(form(), source_, Method::CopyFiles);
      form().CmdAddSubjects->click();
      // Each step that does not hold ends the script at once with 0, without clicking further.
      if (!waitForTheRun()) return 0;
      // During the run's end state, the copy window must be up and the cataloguing window disabled
      // beneath it.
      if (!copyWindow().isVisible() || form().isEnabled()) return 0;
      // Delivered through the window system so that modality applies. The copy window must still
      // take the click over the modal window.
      clickAsTheUser(copyWindow().CmdClose);
      // The copy window must be closed by that click, and the cataloguing window enabled again.
      if (copyWindow().isVisible() || !form().isEnabled()) return 0;
      form().close();
      form().setWindowModality(Qt::NonModal);
      return 1;
    });
    CatalogSubjectsAuto();
    // The first thing shown was the cataloguing window itself, answered by the script above.
    QCOMPARE(dialogs().shown().first().kind, Shown::Form);
    QVERIFY(!copyWindow().isVisible());
    QVERIFY(form().isEnabled());
    QCOMPARE(subjects(), 2);
  }
};

QVO_TEST_MAIN(CataloguerTest)
#include "tst_cataloguer.moc"
