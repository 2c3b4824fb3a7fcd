// The results grid and the subject panes: columns, tints, widths from their
// shares, cell hints, sorting by a title click, the counter, the panes and
// the files panel following the current subject.
#include "startedapp.h"
#include "testmain.h"

#include "search/searcher.h"
#include "shell/commands.h"
#include "shell/filespanel.h"
#include "shell/resultsgrid.h"
#include "shell/searchpanel.h"
#include "shell/subjectpanes.h"

#include <QCheckBox>
#include <QFile>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

using namespace qvo;

class ResultsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::StartedApp> started_;
  // Names of the commands reached, filled by the observer that init() installs and emptied at the
  // start of each test.
  QStringList reached_;

  TFormMain& window() { return started_->window(); }
  TResultsGrid& grid() { return *window().resultsGrid(); }
  TSubjectPanes& panes() { return *window().panes(); }
  TFilesPanel& files() { return *window().filesPanel(); }

  // Types the keywords into the search box and runs the search, as the user would.
  void search(const QString& keywords) {
    window().EditKeyWord->setText(keywords);
    RunSearch(true);
  }
  // The texts of one grid column, top to bottom.
  QStringList column(int c) {
    QStringList out;
    for (int r = 0; r < grid().model()->rowCount(); ++r) out << grid().model()->index(r, c).data().toString();
    return out;
  }
  // Clicks the middle of a column title; sectionViewportPosition gives the section's left edge in
  // the header viewport's coordinates, where the click is sent.
  void clickTitle(int section) {
    QHeaderView* header = grid().horizontalHeader();
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
  }
  // Clicks the centre of a row's first cell, which makes that row the current record.
  void selectRow(int row) {
    const QModelIndex index = grid().model()->index(row, 0);
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, grid().visualRect(index).center());
  }
  // Press, release, then the second press that the window system reports
  // as a double click, and its release.
  void doubleClick(QWidget* w, const QPoint& at) {
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    QTest::mouseDClick(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
  }
  // Opening for writing creates an empty file; the QFile closes it when it goes out of scope.
  void touch(const QString& path) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
  }

 private slots:
  void init() {
    started_ = std::make_unique<test::StartedApp>();
    // Adds an organisation with sl 3, the places Home and Office and the box B-1, so later tests
    // can refer to them by name.
    started_->withCatalogue([](Connection& db) {
      db.execute(QStringLiteral("insert into organisme(organisme, sl) values ('Tax office', 3);"
                                "insert into lieux(lieu) values ('Home'), ('Office');"
                                "insert into conteneurs(code_conteneur) values ('B-1');"));
    });
    reached_.clear();
    // Each command reached while the test runs is recorded, and tests check for its name
    // afterwards.
    setCommandObserver([this](const QString& name) { reached_ << name; });
  }
  void cleanup() {
    // Every dialog the test scripted an answer for must have been asked.
    QVERIFY(started_->dialogs().unanswered().isEmpty());
    started_.reset();
  }

  void gridColumnsAndLooks() {
    // One subject with every grid column filled, so each cell's text and alignment can be checked
    // against a known value.
    started_->addSubject({{"mots_cles", "Tax return"}, {"volume", 1003}, {"num_ordre", 7}, {"code_conteneur", "B-1"},
                          {"folio", "F3"}, {"num_dvd", 5}, {"end_dvd", 9}, {"suivi", -1}, {"secret_data", "xx"},
                          {"insert_date", "2024-05-01 10:00:00"}});
    QVERIFY(started_->start());
    search(QString());
    const QAbstractItemModel* m = grid().model();
    QStringList titles;
    for (int c = 0; c < m->columnCount(); ++c) titles << m->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, (QStringList{"Subject", "Folder", "Box", "Fol", "SDvd", "EDvd", "Fup", "SD", "PL", "Ins date"}));
    QCOMPARE(column(0), QStringList{"Tax return [2014]"});
    QStringList row;
    for (int c = 1; c < m->columnCount(); ++c) row << m->index(0, c).data().toString();
    // The Folder cell joins volume and order number with the order padded to two digits (1003 and
    // 7 give "1003-07"), and suivi -1 shows as a check mark.
    QCOMPARE(row, (QStringList{"1003-07", "B-1", "F3", "5", "9", "\u2714", "+", "3", "2024-05-01 10:00:00"}));
    // Columns Box through PL are centred; Subject, Folder and Ins date are not.
    const QList<int> centred{2, 3, 4, 5, 6, 7, 8};
    for (int c = 0; c < m->columnCount(); ++c) {
      const auto align = Qt::Alignment(m->index(0, c).data(Qt::TextAlignmentRole).toInt());
      QCOMPARE(bool(align & Qt::AlignHCenter), centred.contains(c));
    }
    QCOMPARE(grid().verticalHeader()->defaultSectionSize(), 22);
    QCOMPARE(grid().rowHeight(0), 22);
    QCOMPARE(grid().horizontalHeader()->height(), 17);
    QVERIFY(grid().alternatingRowColors());
    QCOMPARE(grid().palette().color(QPalette::AlternateBase), QColor(0xE8, 0xF4, 0xFD));
    QCOMPARE(grid().selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(grid().editTriggers(), QAbstractItemView::NoEditTriggers);
    // The selected row shows as clearly without the focus.
    QCOMPARE(grid().palette().color(QPalette::Inactive, QPalette::Highlight),
             grid().palette().color(QPalette::Active, QPalette::Highlight));
    // After a search the first row is already selected.
    QVERIFY(grid().selectionModel()->isRowSelected(0, {}));
    // The tasks grid.
    TDataGrid* tasks = panes().JvDBGridTasks;
    QStringList taskTitles;
    for (int c = 0; c < tasks->model()->columnCount(); ++c) taskTitles << tasks->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(taskTitles, (QStringList{"A-D", "Place", "Task", "Done"}));
    QCOMPARE(tasks->palette().color(QPalette::AlternateBase), QColor(0xEC, 0xED, 0xFF));
    QCOMPARE(tasks->selectionBehavior(), QAbstractItemView::SelectRows);
  }

  void columnWidthsFollowTheGrid() {
    QVERIFY(started_->start());
    // Each column's width is the grid's width divided by its share: a grid 900 pixels wide gives
    // column 0 qRound(900 / 3) = 300 and column 1 qRound(900 / 10.88) = 83.
    const double shares[] = {3, 10.88, 11.64, 18.54, 14.59, 14.59, 20.17, 21.43, 27.44, 8.57};
    const double taskShares[] = {18, 3.5, 1.95, 14.5};
    // Two window widths prove the widths are worked out again on each resize rather than once.
    for (int width : {1000, 1400}) {
      window().resize(width, 800);
      // The resize reaches the grid through events, so the check waits until column 0 has its new
      // width before the exact comparisons.
      QTRY_COMPARE(grid().columnWidth(0), qRound(grid().width() / 3.0));
      for (int c = 0; c < 10; ++c) QCOMPARE(grid().columnWidth(c), qRound(grid().width() / shares[c]));
      TDataGrid* tasks = panes().JvDBGridTasks;
      for (int c = 0; c < 4; ++c) QCOMPARE(tasks->columnWidth(c), qRound(tasks->width() / taskShares[c]));
    }
    // A column the user dragged is set back by the next search.
    grid().setColumnWidth(0, 20);
    search(QString());
    QCOMPARE(grid().columnWidth(0), qRound(grid().width() / 3.0));
  }

  void cellHintsShowTheFullText() {
    // Twenty copies of the phrase are joined and trimmed to drop the trailing blank, making a text
    // far wider than its cell.
    const QString longText = QStringLiteral("A very long subject ").repeated(20).trimmed();
    started_->addSubject({{"mots_cles", longText}});
    QVERIFY(started_->start());
    search(QString());
    // The hint holds the whole cell text, suffix included, not a cut-down version.
    QCOMPARE(grid().model()->index(0, 0).data(Qt::ToolTipRole).toString(), longText + QStringLiteral(" [2014]"));
  }

  // Folios are numbers typed as text: 2 comes before 11; a folio that is no
  // number comes after the numbers.
  void folioSortsAsANumber() {
    started_->addSubject({{"mots_cles", "a"}, {"folio", "11"}});
    started_->addSubject({{"mots_cles", "b"}, {"folio", "2"}});
    started_->addSubject({{"mots_cles", "c"}, {"folio", "X4"}});
    started_->addSubject({{"mots_cles", "d"}, {"folio", "100"}});
    QVERIFY(started_->start());
    search(QString());
    // The first click sorts ascending: numbers by value, then the folio that is no number.
    clickTitle(3);  // "Fol"
    QCOMPARE(column(3), (QStringList{"2", "11", "100", "X4"}));
    clickTitle(3);
    // The second click reverses the whole order, which puts the folio that is no number first.
    QCOMPARE(column(3), (QStringList{"X4", "100", "11", "2"}));
  }

  void sortByColumnTitle() {
    // The subjects are added out of keyword order; the search lists them a, b, C, d, so the
    // capital C sorts among the lower-case keywords.
    started_->addSubject({{"mots_cles", "b"}, {"volume", 1003}, {"num_ordre", 7}});
    started_->addSubject({{"mots_cles", "C"}, {"volume", 1003}, {"num_ordre", 100}});
    started_->addSubject({{"mots_cles", "a"}, {"volume", 1002}, {"num_ordre", 12}});
    started_->addSubject({{"mots_cles", "d"}, {"volume", 1003}, {"num_ordre", 8}});
    QVERIFY(started_->start());
    search(QString());
    QCOMPARE(column(0), (QStringList{"a [2014]", "b [2014]", "C [2014]", "d [2014]"}));
    selectRow(2);
    // RecNo counts from 1, so the third row clicked is record 3.
    QCOMPARE(started_->results().RecNo(), 3);
    clickTitle(1);  // "Folder": volume and order number, ascending
    // Order numbers compare as numbers: 7, 8 and 100 within volume 1003, not 100 before 7 as text
    // would give.
    QCOMPARE(column(1), (QStringList{"1002-12", "1003-07", "1003-08", "1003-100"}));
    QCOMPARE(started_->results().RecNo(), 1);  // the first row becomes current
    QCOMPARE(grid().currentIndex().row(), 0);
    QCOMPARE(grid().horizontalHeader()->sortIndicatorSection(), 1);
    QCOMPARE(grid().horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    clickTitle(1);
    QCOMPARE(column(1), (QStringList{"1003-100", "1003-08", "1003-07", "1002-12"}));
    QCOMPARE(grid().horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    // The panes follow the new first row.
    QCOMPARE(window().resultsPanel()->LabelCategorie->text(), QStringLiteral("Tax"));
    clickTitle(0);  // "Subject": ascending
    QCOMPARE(column(0), (QStringList{"a [2014]", "b [2014]", "C [2014]", "d [2014]"}));
    clickTitle(0);
    QCOMPARE(column(0), (QStringList{"d [2014]", "C [2014]", "b [2014]", "a [2014]"}));
    // A new search forgets the sorted column: the next click sorts ascending.
    search(QString());
    // No sort field and no indicator remain once the new search has run.
    QVERIFY(grid().sort().field().isEmpty());
    QVERIFY(!grid().horizontalHeader()->isSortIndicatorShown());
    clickTitle(0);
    QCOMPARE(column(0), (QStringList{"a [2014]", "b [2014]", "C [2014]", "d [2014]"}));
    // An empty grid does not sort.
    search(QStringLiteral("nothing"));
    clickTitle(1);
    QVERIFY(grid().sort().field().isEmpty());
    QVERIFY(started_->dialogs().shown().isEmpty());
  }

  void counterAndEmptyResults() {
    // The folder of volume 1003, order 1, under the common folder, which the files panel lists for
    // that subject.
    const QString folder = started_->common + QStringLiteral("1003/1003-01");
    QVERIFY(QDir().mkpath(folder));
    started_->addSubject({{"mots_cles", "Tax return"}, {"volume", 1003}, {"num_ordre", 1}, {"urls", "https://example.org"},
                          {"notes", "n"}, {"mots_cles_supp", "s"}, {"detail_contenu", "d"}});
    started_->addSubject({{"mots_cles", "Tax notice"}});
    QVERIFY(started_->start());
    // No search has run yet, so the counter is still blank.
    QVERIFY(window().LabelCountResults->text().isEmpty());
    search(QStringLiteral("tax"));
    QCOMPARE(window().LabelCountResults->text(), QStringLiteral("2 records found"));
    search(QStringLiteral("return"));
    // The count is put into the same text for one record as for several.
    QCOMPARE(window().LabelCountResults->text(), QStringLiteral("1 records found"));
    QCOMPARE(files().listedFolder(), folder);
    QCOMPARE(panes().JvListBoxUrls->count(), 1);
    // Nothing found: the counter says 0, the panes and the files panel are empty.
    search(QStringLiteral("nothing"));
    QCOMPARE(window().LabelCountResults->text(), QStringLiteral("0 records found"));
    QCOMPARE(panes().JvListBoxUrls->count(), 0);
    for (QPlainTextEdit* memo : {panes().DBMemoNotes, panes().DBMemoMotsClesSupp, panes().DBMemoDetailContenu,
                                 panes().JvMemoMatch})
      QVERIFY(memo->toPlainText().isEmpty());
    QVERIFY(files().listedFolder().isEmpty());
    QCOMPARE(files().JvFileListBox1->count(), 0);
    QVERIFY(files().LabelFolderName->text().isEmpty());
    QVERIFY(window().resultsPanel()->LabelCategorie->text().isEmpty());
    // Closed results: the counter is emptied too.
    search(QStringLiteral("tax"));
    // Clearing the search keys closes the results, so the counter, the file list and the tasks
    // query are emptied as well.
    ClearAllSearchKeys();
    QVERIFY(window().LabelCountResults->text().isEmpty());
    QCOMPARE(files().JvFileListBox1->count(), 0);
    QVERIFY(!started_->data().liste_taches->Active());
  }

  void panesFollowTheCurrentSubject() {
    // The first subject has an empty URL list, and its content detail uses CR LF line ends, which
    // the pane shows with plain line feeds.
    started_->addSubject({{"mots_cles", "a first"}, {"organisme_to", "Tax office"}, {"urls", ""}, {"notes", "First notes"},
                          {"mots_cles_supp", "extra one"}, {"detail_contenu", "one.pdf\r\ntwo.pdf\r\n"}});
    // The second subject's id is kept so the wiki and the tasks can be attached to it.
    const qint64 second = started_->addSubject({{"mots_cles", "b second"}, {"urls", "https://example.org/a\r\nwww.example.org/b"},
                                                {"notes", "Second notes, long enough to wrap in the pane"}});
    started_->withCatalogue([second](Connection& db) {
      db.execute(QStringLiteral("insert into wikis(wiki_name, created_on) values ('Home wiki', '2024-05-01');"));
      // test::execute binds :p1 to the listed value, here the second subject's id.
      test::execute(db, QStringLiteral("update qvo_data set wiki_name='Home wiki' where id=:p1"), {second});
      // Two tasks: "Call the bank" of importance B at the office, not done (0), and "Pay" of
      // importance A at home, done (-1).
      test::execute(db, QStringLiteral("insert into taches(tache, id_sujet, importance, lieu, objets_requis, terminee) values "
                                       "('Call the bank', :p1, 'B', 'Office', 'Phone number', 0),"
                                       "('Pay', :p1, 'A', 'Home', 'Cheque book', -1)"),
                    {second});
    });
    QVERIFY(started_->start());
    search(QString());
    QCOMPARE(window().resultsPanel()->LabelOrganismeTo->text(), QStringLiteral("Tax office"));
    QCOMPARE(panes().DBMemoNotes->toPlainText(), QStringLiteral("First notes"));
    QCOMPARE(panes().DBMemoMotsClesSupp->toPlainText(), QStringLiteral("extra one"));
    QCOMPARE(panes().DBMemoDetailContenu->toPlainText(), QStringLiteral("one.pdf\ntwo.pdf\n"));
    // Only the notes wrap to the pane's width; the keyword and content panes keep each line whole.
    QCOMPARE(panes().DBMemoNotes->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(panes().DBMemoMotsClesSupp->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(panes().DBMemoDetailContenu->lineWrapMode(), QPlainTextEdit::NoWrap);
    QVERIFY(panes().DBMemoNotes->isReadOnly());
    QCOMPARE(panes().JvListBoxUrls->count(), 0);
    QCOMPARE(panes().JvDBGridTasks->model()->rowCount(), 0);
    // "Go" with no URL does nothing.
    window().findChild<QAction*>(QStringLiteral("CmdGoUrlPopUp"))->trigger();
    QVERIFY(started_->services->shell->opened.isEmpty());

    // Row 1 is the second subject, which has the wiki, the two URLs and the tasks.
    selectRow(1);
    QCOMPARE(window().resultsPanel()->LabelCategorie->text(), QStringLiteral("Tax"));
    QCOMPARE(window().resultsPanel()->LabelOrganisme->text(), QStringLiteral("Bank"));
    QCOMPARE(window().resultsPanel()->LabelOrganismeTo->text(), QStringLiteral("State"));
    // Each value stands a blank or more after its label's colon.
    for (QLabel* value : {window().resultsPanel()->LabelCategorie, window().resultsPanel()->LabelOrganisme,
                          window().resultsPanel()->LabelOrganismeTo}) {
      // The value's form layout is taken as the second item of its parent widget's layout; both
      // casts are checked before use.
      const auto* form = qobject_cast<QFormLayout*>(value->parentWidget()->layout()->itemAt(1)->layout());
      QVERIFY(form != nullptr);
      auto* label = qobject_cast<QLabel*>(form->labelForField(value));
      QVERIFY(label != nullptr);
      // A right-aligned label's text ends at the label's right edge; otherwise it ends where its
      // text's advance stops.
      const int textEnd = label->x() + (label->alignment() & Qt::AlignRight
                                            ? label->width()
                                            : label->fontMetrics().horizontalAdvance(label->text()));
      // The gap between the end of the label's text and the value must be at least one blank wide;
      // the label's text names the failing one.
      QVERIFY2(value->x() - textEnd >= label->fontMetrics().horizontalAdvance(u' '), qPrintable(label->text()));
    }
    QCOMPARE(files().LabelWikiName->text(), QStringLiteral("Home wiki"));
    QCOMPARE(panes().DBMemoNotes->toPlainText(), QStringLiteral("Second notes, long enough to wrap in the pane"));
    QVERIFY(panes().DBMemoMotsClesSupp->toPlainText().isEmpty());
    QListWidget* urls = panes().JvListBoxUrls;
    QCOMPARE(urls->count(), 2);
    QCOMPARE(urls->item(1)->text(), QStringLiteral("www.example.org/b"));
    // Tasks by importance, place and task; the selected one shows what it needs.
    TDataGrid* tasks = panes().JvDBGridTasks;
    QCOMPARE(tasks->model()->rowCount(), 2);
    QCOMPARE(tasks->model()->index(0, 2).data().toString(), QStringLiteral("Pay"));
    QCOMPARE(tasks->model()->index(0, 3).data().toString(), QStringLiteral("\u2714"));
    QCOMPARE(tasks->model()->index(1, 3).data().toString(), QString());
    // The first task is current, so the needs pane shows what "Pay" requires.
    QCOMPARE(panes().DBMemoObjetsRequis->toPlainText(), QStringLiteral("Cheque book"));
    QTest::mouseClick(tasks->viewport(), Qt::LeftButton, {}, tasks->visualRect(tasks->model()->index(1, 2)).center());
    QCOMPARE(panes().DBMemoObjetsRequis->toPlainText(), QStringLiteral("Phone number"));

    // The selected URL is drawn on green; Go and a double click open it.
    QCOMPARE(urls->palette().color(QPalette::Active, QPalette::Highlight), QColor(0x00, 0x80, 0x00));
    urls->setCurrentRow(1);
    window().findChild<QAction*>(QStringLiteral("CmdGoUrlPopUp"))->trigger();
    QCOMPARE(started_->services->shell->opened, QList<QUrl>{QUrl(QStringLiteral("http://www.example.org/b"))});
    doubleClick(urls->viewport(), urls->visualItemRect(urls->item(0)).center());
    QCOMPARE(started_->services->shell->opened.last(), QUrl(QStringLiteral("https://example.org/a")));
    // No browser: the address is shown, to be opened by hand.
    started_->services->shell->result = false;
    urls->setCurrentRow(1);
    window().findChild<QAction*>(QStringLiteral("CmdGoUrlPopUp"))->trigger();
    started_->services->shell->result = true;
    QCOMPARE(started_->dialogs().messageTexts(),
             QStringList{QStringLiteral("The desktop could not open the address:\nhttp://www.example.org/b\nOpen it by hand.")});
    started_->dialogs().forgetShown();
    // Leaving the list clears its selection.
    window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window()));
    urls->setFocus();
    urls->setCurrentRow(0);
    QVERIFY(!urls->selectedItems().isEmpty());
    window().EditKeyWord->setFocus();
    // The selection is cleared on the focus change, which arrives through events, so the check
    // waits for it.
    QTRY_VERIFY(urls->selectedItems().isEmpty());
    // A double click on a row opens its folder.
    doubleClick(grid().viewport(), grid().visualRect(grid().model()->index(0, 0)).center());
    // The observer records the command reached, which shows that the double click on the row ran
    // the folder command.
    QVERIFY(reached_.contains(QStringLiteral("OpenSubjectFolder")));
  }

  void matchPaneListsTheMatchingLines() {
    // Among the content lines, three contain "tax" or "2014" in any case; "Folder : Bank" and
    // "photo.jpg" contain neither.
    started_->addSubject({{"mots_cles", "Tax return 2014"},
                          {"detail_contenu", "Tax_2014.pdf\r\nFolder : Bank\r\nTAX notice.txt\r\nphoto.jpg\r\n2014 summary.odt\r\n"}});
    QVERIFY(started_->start());
    search(QStringLiteral("tax 2014"));
    QVERIFY(panes().JvMemoMatch->toPlainText().isEmpty());  // Deep is off
    // Ticking Deep fills the match pane with the matching lines of the current subject, without a
    // new search.
    QTest::mouseClick(window().searchPanel()->CheckBoxDeep, Qt::LeftButton);
    QCOMPARE(panes().JvMemoMatch->toPlainText(), QStringLiteral("Tax_2014.pdf\nTAX notice.txt\n2014 summary.odt"));
  }

  void filesPanelShowsTheSubjectFolder() {
    const QString subject = started_->common + QStringLiteral("1003/1003-01");
    // A folder named after the keywords inside the subject folder; when it exists, the panel lists
    // it instead of the subject folder.
    const QString content = subject + QStringLiteral("/Tax return");
    QVERIFY(QDir().mkpath(content + QStringLiteral("/b sub")));
    QVERIFY(QDir().mkpath(content + QStringLiteral("/A sub")));
    touch(content + QStringLiteral("/report.pdf"));
    touch(content + QStringLiteral("/.hidden"));
    touch(content + QStringLiteral("/Notes.txt"));
    // Volume 1003 order 2 gets a subject folder with no keywords folder inside, while volume 1002
    // order 9 gets no folder at all.
    QVERIFY(QDir().mkpath(started_->common + QStringLiteral("1003/1003-02")));
    started_->addSubject({{"mots_cles", "Tax return"}, {"volume", 1003}, {"num_ordre", 1}});
    started_->addSubject({{"mots_cles", "Tax without content"}, {"volume", 1003}, {"num_ordre", 2}});
    started_->addSubject({{"mots_cles", "Tax missing"}, {"volume", 1002}, {"num_ordre", 9}});
    started_->addSubject({{"mots_cles", "Tax no folder"}});
    QVERIFY(started_->start());
    search(QStringLiteral("tax"));
    // The blank after the keywords keeps one subject's name from matching another that only starts
    // with it.
    auto show = [this](const char* keywords) {
      for (int r = 0; r < grid().model()->rowCount(); ++r)
        if (grid().model()->index(r, 0).data().toString().startsWith(QString::fromUtf8(keywords) + u' ')) selectRow(r);
    };
    show("Tax return");
    QCOMPARE(files().listedFolder(), content);
    // Folders come first, then files, each sorted without regard to case, and the hidden file is
    // listed too.
    QCOMPARE(files().entries(), (QStringList{"A sub", "b sub", ".hidden", "Notes.txt", "report.pdf"}));
    QCOMPARE(files().LabelFolderName->text(), content);
    QCOMPARE(files().LabelFolderName->toolTip(), content);
    files().JvFileListBox1->setCurrentRow(3);
    QCOMPARE(files().JvFileListBox1->toolTip(), QStringLiteral("Notes.txt"));
    show("Tax without content");
    // With no keywords folder, the subject folder itself is listed, and it is empty.
    QCOMPARE(files().listedFolder(), started_->common + QStringLiteral("1003/1003-02"));
    QCOMPARE(files().entries(), QStringList{});
    show("Tax missing");
    QCOMPARE(files().JvFileListBox1->count(), 0);
    // The folder of volume 1002 order 9 does not exist, so the label says so and the list stays
    // empty.
    QCOMPARE(files().LabelFolderName->text(), QStringLiteral("Not found"));
    show("Tax no folder");
    QCOMPARE(files().JvFileListBox1->count(), 0);
    // A subject with no volume has no folder, so the label stays blank rather than saying "Not
    // found".
    QVERIFY(files().LabelFolderName->text().isEmpty());
    // A double click on an entry is the files panel's Open.
    show("Tax return");
    doubleClick(files().JvFileListBox1->viewport(),
                files().JvFileListBox1->visualItemRect(files().JvFileListBox1->item(0)).center());
    // The observer shows the double click reached the files panel's Open command.
    QVERIFY(reached_.contains(QStringLiteral("FilesOpen")));
  }
};

QVO_TEST_MAIN(ResultsTest)
#include "tst_results.moc"
