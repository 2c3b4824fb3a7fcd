// The search panel at work in the main window: Search, Enter, the boxes,
// refusals and hostile texts, "C", "Clear", F8, the two views with their
// colours and hints, the history, the filter and special-keyword menus, Deep
// and "Search like this".
#include "startedapp.h"
#include "testmain.h"

#include "search/searcher.h"
#include "shell/commands.h"
#include "shell/filtermenus.h"
#include "shell/mainmenus.h"
#include "shell/resultsgrid.h"
#include "shell/searchpanel.h"
#include "shell/subjectpanes.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>

using namespace qvo;

namespace {

// Returns a sorted copy so result checks don't depend on the grid's row order. QStringList::sort
// is case-sensitive by default, so upper case sorts first: {"tax", "Tax return 2014"} becomes
// {"Tax return 2014", "tax"}, which is the order the expected lists below use.
QStringList sorted(QStringList l) {
  l.sort();
  return l;
}

// The entries of a menu: captions as shown (separators as "-").
QStringList entries(const QMenu* menu) {
  QStringList out;
  // A separator becomes "-" so an expected list can be written {"All", "-", ...}. A caption keeps
  // the "&&" escaping the menu gave it, which checkMenu in filterMenus rebuilds.
  for (QAction* a : menu->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
  return out;
}

// Matches on the action's data rather than its caption, so "R&D" is found although its caption
// reads "R&&D". The first match wins, and nullptr comes back when no entry carries the value,
// which filterMenus relies on after a rebuild.
QAction* entry(const QMenu* menu, const QString& value) {
  for (QAction* a : menu->actions())
    if (a->data().toString() == value) return a;
  return nullptr;
}

}  // namespace

// A QtTest object: each private slot runs as one test, with init before it and cleanup after it,
// so every test starts from a freshly built and started application.
class SearchTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::StartedApp> started_;
  // Names of the commands reached, in the order the observer saw them. Tests clear it just before
  // the action they check, so index 0 is that action's first command.
  QStringList reached_;

  TFormMain& window() { return started_->window(); }
  TSearchPanel& panel() { return *window().searchPanel(); }
  QStringList found() { return sorted(started_->found()); }
  test::ScriptedDialogs& dialogs() { return started_->dialogs(); }

  // Only the keyword box is set. Filters and the other boxes keep whatever the test put there, so
  // they take part in this search too. An empty string runs with an empty keyword box.
  void search(const QString& keywords) {
    panel().EditKeyWord->setText(keywords);
    QTest::mouseClick(panel().CmdRechercher, Qt::LeftButton);
  }
  // Activates the window first so that the focus change and later key clicks land in it.
  // QTRY_COMPARE polls, because activation and focus can settle a little later.
  void focus(QWidget* w) {
    window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window()));
    w->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), w);
  }

 private slots:
  // The catalogue adds three categories, two box codes and three special keywords, each with an sl
  // level. The entries with sl 1 or 2 ("hidden", "Private", "family") are absent from the menus
  // checked below until ViewLevel is set to 1.
  void init() {
    started_ = std::make_unique<test::StartedApp>();
    started_->withCatalogue([](Connection& db) {
      db.execute(QStringLiteral(
          "insert into categorie(categorie, sl) values ('Private', 1), ('family', 2), ('R&D', 3);"
          "insert into conteneurs(code_conteneur) values ('B-2'), ('a-1');"
          "insert into special_keywords(mot_cle, sl) values ('urgent', 3), ('hidden', 1), ('tax return', 3);"));
    });
    // Eight subjects in all, the count the hostile-text test checks. "Deleted tax" only shows in
    // the trash view and "Private diary" (securite 1) in no list here, so an empty search lists
    // six. "Bank letter" is the only one with suivi -1, and "zzz" is found only through
    // detail_contenu.
    started_->addSubject({{"mots_cles", "Tax return 2014"}, {"volume", 1003}, {"num_ordre", 1}});
    started_->addSubject({{"mots_cles", "tax"}, {"mots_cles_supp", "2014 march"}, {"volume", 1003}, {"num_ordre", 2}});
    started_->addSubject({{"mots_cles", "Invoice.2014.March"}, {"volume", 1003}, {"num_ordre", 3}, {"annee", 2013}});
    started_->addSubject({{"mots_cles", "Bank letter"}, {"volume", 1002}, {"num_ordre", 5}, {"suivi", -1}});
    started_->addSubject({{"mots_cles", "Deleted tax"}, {"volume", 1003}, {"num_ordre", 4}, {"supprime", -1}});
    started_->addSubject({{"mots_cles", "zzz"},
                          {"detail_contenu", "Folder : inner\r\nscan_0042.pdf\r\nTAX_2014 notice.txt\r\nphoto.jpg\r\n"}});
    started_->addSubject({{"mots_cles", "Lab notes"}, {"categorie", "R&D"}, {"code_conteneur", "B-2"}});
    started_->addSubject({{"mots_cles", "Private diary"}, {"categorie", "Private"}, {"securite", 1}});
    // The observer is installed after start, so commands run while the application starts are not
    // recorded.
    QVERIFY(started_->start());
    reached_.clear();
    setCommandObserver([this](const QString& name) { reached_ << name; });
  }
  // Every scripted dialog answer must have been used by the test. Destroying the app here lets the
  // next init build a new one.
  void cleanup() {
    QVERIFY(dialogs().unanswered().isEmpty());
    started_.reset();
  }

  // "tax  2014" needs both words. "tax" holds 2014 only in mots_cles_supp and is not listed, and
  // "Invoice.2014.March" lacks "tax". Matching ignores case, since "tax" finds "Tax return 2014".
  // The history keeps the text as typed, double space included.
  void searchButtonRunsThePanel() {
    focus(panel().EditKeyWord);
    QVERIFY(panel().isVisible());
    // The counter stays empty until a search has run.
    QCOMPARE(panel().LabelCountResults->text(), QString());
    const QRect box = panel().EditKeyWord->geometry();
    const QRect button = panel().CmdRechercher->geometry();
    // Typed key by key rather than set, so the text goes through the box's own input handling.
    QTest::keyClicks(panel().EditKeyWord, QStringLiteral("tax  2014"));
    QTest::mouseClick(panel().CmdRechercher, Qt::LeftButton);
    QCOMPARE(found(), QStringList{"Tax return 2014"});
    QCOMPARE(panel().LabelCountResults->text(), QStringLiteral("1 records found"));
    // The counter had its room: nothing in the row moved.
    QTest::qWait(20);
    // Setting the counter text must not push the box or the button aside; the short wait above
    // lets a layout pass run first.
    QCOMPARE(panel().EditKeyWord->geometry(), box);
    QCOMPARE(panel().CmdRechercher->geometry(), button);
    QCOMPARE(SearchHistory->size(), 1);
    QCOMPARE(SearchHistory->entry(0).keywords, QStringLiteral("tax  2014"));
    // The keywords are selected, ready for the next search.
    QCOMPARE(panel().EditKeyWord->selectedText(), QStringLiteral("tax  2014"));
    // After a search the keyword box keeps focus with its text selected, so the next typing
    // replaces it.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(panel().EditKeyWord));
    // An empty panel lists every subject of the view.
    search(QString());
    // Six of the eight: the deleted subject and the one with securite 1 are left out.
    QCOMPARE(found(), (QStringList{"Bank letter", "Invoice.2014.March", "Lab notes", "Tax return 2014", "tax", "zzz"}));
    QCOMPARE(panel().LabelCountResults->text(), QStringLiteral("6 records found"));
    search(QStringLiteral("nothing like it"));
    QCOMPARE(panel().LabelCountResults->text(), QStringLiteral("0 records found"));
    QVERIFY(dialogs().shown().isEmpty());
  }

  // "05" finds num_ordre 5, so a leading zero doesn't matter. "x" in the folio box finds nothing.
  // "0" in the DVD box gives the same six subjects as an empty search.
  void enterRunsTheSearchFromEachBox_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("keywords") << "EditKeyWord" << "letter" << QStringList{"Bank letter"};
    QTest::newRow("order number") << "EditNumOrdre" << "05" << QStringList{"Bank letter"};
    QTest::newRow("folio") << "EditFolio" << "x" << QStringList{};
    QTest::newRow("DVD") << "EditDVDNum" << "0" << QStringList{"Bank letter", "Invoice.2014.March", "Lab notes",
                                                                "Tax return 2014", "tax", "zzz"};
  }
  // Search is the default button only while one of the boxes has focus. Leaving for the Clear
  // button takes that role away, which the checks on both sides verify.
  void enterRunsTheSearchFromEachBox() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    auto* edit = window().findChild<QLineEdit*>(box);
    focus(panel().CmdSpeedButtonClear);
    QVERIFY(!panel().CmdRechercher->isDefault());
    focus(edit);
    QVERIFY(panel().CmdRechercher->isDefault());  // Search is the default button in a box
    QTest::keyClicks(edit, typed);
    QTest::keyClick(edit, Qt::Key_Return);
    // reached_.value(0) yields an empty string when nothing was reached, so a missing command
    // fails the comparison instead of crashing.
    QCOMPARE(reached_.value(0), QStringLiteral("RunSearch"));
    QCOMPARE(this->found(), found);
    focus(panel().CmdSpeedButtonClear);
    QVERIFY(!panel().CmdRechercher->isDefault());
  }

  // Each number box turns letters upper case, accented ones too, and leaves digits and "_" alone:
  // "f2", "é", "_a" give "F2É_A". The keyword box, checked last, keeps what was typed.
  void numberBoxesUpperCaseWhatIsTyped() {
    for (QLineEdit* box : {panel().EditNumOrdre, panel().EditFolio, panel().EditDVDNum}) {
      focus(box);
      QTest::keyClicks(box, QStringLiteral("f2"));
      // "é" is sent with an explicit key and text rather than through keyClicks.
      QTest::sendKeyEvent(QTest::Click, box, Qt::Key_Eacute, QStringLiteral("é"), Qt::NoModifier);
      QTest::keyClicks(box, QStringLiteral("_a"));
      QCOMPARE(box->text(), QStringLiteral("F2É_A"));
    }
    focus(panel().EditKeyWord);
    QTest::keyClicks(panel().EditKeyWord, QStringLiteral("tax"));
    QCOMPARE(panel().EditKeyWord->text(), QStringLiteral("tax"));
  }

  // Six words are refused, but quotes group 'e f' into one keyword, making five, which is accepted
  // with no message. A DVD number with a letter is refused.
  void refusalsKeepThePreviousResult_data() {
    QTest::addColumn<QString>("keywords");
    QTest::addColumn<QString>("dvd");
    QTest::addColumn<QString>("message");
    QTest::newRow("six words") << "a b c d e f" << "" << "Too many keywords !";
    QTest::newRow("six words, quotes make five") << "a b c d 'e f'" << "" << "";
    QTest::newRow("DVD not a number") << "" << "7A" << "Invalid DVD Number !";
  }
  // A refused search shows one plain message titled "Quarvo" with no icon, keeps the earlier
  // result, and is not added to the history (size stays 1). An accepted one is added (size 2).
  void refusalsKeepThePreviousResult() {
    QFETCH(QString, keywords);
    QFETCH(QString, dvd);
    QFETCH(QString, message);
    search(QStringLiteral("tax"));
    const QStringList before = found();
    QCOMPARE(before, (QStringList{"Tax return 2014", "tax"}));
    panel().EditDVDNum->setText(dvd);
    search(keywords);
    if (message.isEmpty()) {
      QVERIFY(dialogs().shown().isEmpty());
      QCOMPARE(SearchHistory->size(), 2);
      return;
    }
    QCOMPARE(dialogs().shown().size(), 1);
    QCOMPARE(dialogs().shown()[0].text, message);
    QCOMPARE(dialogs().shown()[0].caption, QStringLiteral("Quarvo"));
    QCOMPARE(dialogs().shown()[0].icon, MsgIcon::None);
    QCOMPARE(found(), before);
    QCOMPARE(SearchHistory->size(), 1);
  }

  // Quotes, percent signs, apostrophes and very long texts in every box and
  // on every filter button never break the query nor show an error box.
  void hostileTextsInEveryBox_data() {
    // The filter captions, the two number boxes and the keyword box all get the same text, and the
    // DVD box gets it upper-cased afterwards. The "access key" row checks that "&" is kept as text
    // rather than taken as a mnemonic.
    QTest::addColumn<QString>("text");
    QTest::newRow("apostrophe") << "l'impôt";
    QTest::newRow("quotes") << "\"x\" 'y'";
    QTest::newRow("statement text") << "'); delete from qvo_data; --";
    QTest::newRow("percent") << "100%";
    QTest::newRow("very long") << QString(50000, u'x');
    QTest::newRow("access key") << "R&D";
  }
  // The only message allowed is the too-many-keywords refusal, which a text with many words may
  // raise. Either way nothing is found, and each caption still reads exactly what was set.
  void hostileTextsInEveryBox() {
    QFETCH(QString, text);
    for (TFilterButton* b : panel().filterButtons()) b->setCaption(text);
    panel().EditNumOrdre->setText(text);
    panel().EditFolio->setText(text);
    search(text);
    for (const test::Shown& s : dialogs().shown()) QCOMPARE(s.text, QStringLiteral("Too many keywords !"));
    QCOMPARE(found(), QStringList{});
    for (TFilterButton* b : panel().filterButtons()) QCOMPARE(b->caption(), text);
    // The DVD box takes only a number.
    panel().EditDVDNum->setText(text.toUpper());
    // None of these texts is a number, so each is refused at the DVD box. The row count of 8, the
    // subjects added in init, shows the query text deleted nothing.
    search(QString());
    QCOMPARE(dialogs().messageTexts().last(), QStringLiteral("Invalid DVD Number !"));
    QCOMPARE(test::value(started_->data().ADOConnection1, QStringLiteral("select count(*) from qvo_data")).toInt(), 8);
  }

  void clearBoxesKeepsTheFilters() {
    // With the Tax category chosen, the five listed at the end are the six of an empty search
    // minus "Lab notes", whose category is R&D.
    entry(panel().PopupMenuCategories, QStringLiteral("Tax"))->trigger();
    panel().EditNumOrdre->setText(QStringLiteral("01"));
    panel().EditFolio->setText(QStringLiteral("F"));
    panel().EditDVDNum->setText(QStringLiteral("3"));
    panel().EditKeyWord->setText(QStringLiteral("tax"));
    reached_.clear();
    focus(panel().EditKeyWord);
    QTest::keyClick(panel().EditKeyWord, Qt::Key_F9);
    // F9 empties the boxes and then searches, but the category filter survives.
    QCOMPARE(reached_.mid(0, 2), (QStringList{"ClearSearchBoxes", "RunSearch"}));
    for (QLineEdit* box : panel().boxes()) QVERIFY(box->text().isEmpty());
    QCOMPARE(panel().JvArrowButtonCategories->caption(), QStringLiteral("Tax"));
    QCOMPARE(found(), (QStringList{"Bank letter", "Invoice.2014.March", "Tax return 2014", "tax", "zzz"}));
  }

  // Ctrl+F9 from the grid resets everything: filter captions back to "All", Deep off, the result
  // set closed with an empty grid and counter, and the searcher fields back to "%". Focus returns
  // to the keyword box.
  void clearResetsEverySearchKey() {
    entry(panel().PopupMenuVolumes, QStringLiteral("1003"))->trigger();
    QTest::mouseClick(panel().CheckBoxDeep, Qt::LeftButton);
    QVERIFY(DeepSearch);
    QTest::keyClick(panel().EditKeyWord, Qt::Key_F4);  // the followed view stays on
    panel().EditKeyWord->setText(QStringLiteral("tax"));
    panel().EditFolio->setText(QStringLiteral("F"));
    focus(window().resultsGrid());
    QTest::keyClick(window().resultsGrid(), Qt::Key_F9, Qt::ControlModifier);
    for (TFilterButton* b : panel().filterButtons()) QCOMPARE(b->caption(), QStringLiteral("All"));
    for (QLineEdit* box : panel().boxes()) QVERIFY(box->text().isEmpty());
    QVERIFY(!panel().CheckBoxDeep->isChecked());
    QVERIFY(!DeepSearch);
    QVERIFY(!started_->results().Active());
    QCOMPARE(window().resultsGrid()->model()->rowCount(), 0);
    QVERIFY(panel().LabelCountResults->text().isEmpty());
    QCOMPARE(Searcher->keywords[0], QStringLiteral("%"));
    QCOMPARE(Searcher->volume, QStringLiteral("%"));
    // suivi stays "-1", the value that belongs with the followed view that F4 turned on above.
    QCOMPARE(Searcher->suivi, QStringLiteral("-1"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(panel().EditKeyWord));
  }

  // F8 secures everything, sets the view level to 3 and resets the search, in that order, and also
  // empties the history and puts its index back at 0.
  void f8SecuresAll() {
    search(QStringLiteral("tax"));
    search(QStringLiteral("bank"));
    QCOMPARE(SearchHistory->size(), 2);
    reached_.clear();
    focus(window().resultsGrid());
    QTest::keyClick(window().resultsGrid(), Qt::Key_F8);
    QCOMPARE(reached_.mid(0, 3), (QStringList{"SecureAll", "SetViewLevel 3", "ResetSearch"}));
    QCOMPARE(SearchHistory->size(), 0);
    QCOMPARE(SearchHistory->HistoryIndex, 0);
    QVERIFY(panel().EditKeyWord->text().isEmpty());
    QVERIFY(!started_->results().Active());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(panel().EditKeyWord));
  }

  // F3 keeps the current criteria ("tax") and lists only deleted subjects. The menu action, the
  // tool button, the trash panel and the empty-trash tool switch together, and the panel turns
  // grey.
  void trashView() {
    search(QStringLiteral("tax"));
    TMainMenus* m = window().menus();
    const QColor normal = panel().palette().color(QPalette::Window);
    auto* toolButton = window().findChild<QToolButton*>(QStringLiteral("CmdViewDeletedSubjects"));
    QVERIFY(!m->PanelTrashMode->isVisible());
    QVERIFY(!m->CmdEmptyTrashTool->isVisible());
    QTest::keyClick(panel().EditKeyWord, Qt::Key_F3);
    // Only the deleted subjects that match the same criteria.
    QCOMPARE(found(), QStringList{"Deleted tax"});
    QVERIFY(m->CmdViewDeletedSubjectsMenu->isChecked());
    QVERIFY(toolButton->isChecked());
    QVERIFY(m->PanelTrashMode->isVisible());
    QVERIFY(m->CmdEmptyTrashTool->isVisible());
    QCOMPARE(panel().palette().color(QPalette::Window), QColor(0x72, 0x72, 0x72));
    // A pixel of the rendered panel, taken from its top row, confirms that the grey is painted and
    // not only set in the palette.
    QCOMPARE(panel().grab().toImage().pixelColor(panel().width() / 2, 1), QColor(0x72, 0x72, 0x72));
    // The tool tip names the view the button would switch to next.
    QCOMPARE(toolButton->toolTip(), QStringLiteral("View Undeleted subjects"));
    // Out again, by the menu this time.
    m->CmdViewDeletedSubjectsMenu->trigger();
    QCOMPARE(found(), (QStringList{"Tax return 2014", "tax"}));
    QVERIFY(!m->CmdViewDeletedSubjectsMenu->isChecked());
    QVERIFY(!toolButton->isChecked());
    QVERIFY(!m->PanelTrashMode->isVisible());
    QVERIFY(!m->CmdEmptyTrashTool->isVisible());
    QCOMPARE(panel().palette().color(QPalette::Window), normal);
    QCOMPARE(toolButton->toolTip(), QStringLiteral("View Trash"));
    // And by the tool button.
    QTest::mouseClick(toolButton, Qt::LeftButton);
    // Clicking the tool button goes into trash mode as well, with both controls checked.
    QVERIFY(Searcher->trash && toolButton->isChecked() && m->CmdViewDeletedSubjectsMenu->isChecked());
  }

  // The Tax filter and the empty keywords stay in force while F4 toggles the followed view. Only
  // "Bank letter" has suivi -1, and the second F4 brings back the same list as before.
  void followedView() {
    entry(panel().PopupMenuCategories, QStringLiteral("Tax"))->trigger();
    search(QStringLiteral("letter"));
    search(QString());
    const QStringList all = found();
    TMainMenus* m = window().menus();
    auto* toolButton = window().findChild<QToolButton*>(QStringLiteral("CmdSuivi"));
    TResultsGrid* grid = window().resultsGrid();
    const QColor normal = grid->background();
    focus(grid);
    QTest::keyClick(grid, Qt::Key_F4);
    QCOMPARE(found(), QStringList{"Bank letter"});
    QVERIFY(m->CmdViewFollowedUPRecordsMenu->isChecked());
    QVERIFY(toolButton->isChecked());
    // The followed view changes both the grid background and its alternate row colour. Turning the
    // view off restores the background.
    QCOMPARE(grid->background(), QColor(0xFF, 0xFF, 0xD9));
    QCOMPARE(grid->palette().color(QPalette::AlternateBase), QColor(0xE8, 0xF4, 0xFD));
    QCOMPARE(toolButton->toolTip(), QStringLiteral("View Not followed subjects"));
    QTest::keyClick(grid, Qt::Key_F4);
    QCOMPARE(found(), all);
    QCOMPARE(grid->background(), normal);
    QCOMPARE(toolButton->toolTip(), QStringLiteral("View Followed subjects"));
    // Keywords and filters as they were.
    QCOMPARE(panel().JvArrowButtonCategories->caption(), QStringLiteral("Tax"));
    QVERIFY(panel().EditKeyWord->text().isEmpty());
  }

  void historyBackAndForward() {
    auto* back = window().findChild<QToolButton*>(QStringLiteral("CmdPreviousTool"));
    auto* forward = window().findChild<QToolButton*>(QStringLiteral("CmdNextTool"));
    // An empty history: nothing happens.
    QTest::mouseClick(back, Qt::LeftButton);
    // With an empty history, Back is reached but runs no search, so no result set is opened.
    QCOMPARE(reached_, QStringList{"HistoryBack"});
    QVERIFY(!started_->results().Active());
    search(QStringLiteral("tax"));
    // Choosing a filter also records a search, so the history holds three entries: "tax"; "tax"
    // with volume 1002; "letter" with volume 1002 and order "05".
    entry(panel().PopupMenuVolumes, QStringLiteral("1002"))->trigger();  // recorded too
    panel().EditNumOrdre->setText(QStringLiteral("05"));
    search(QStringLiteral("letter"));
    QCOMPARE(SearchHistory->size(), 3);
    QCOMPARE(found(), QStringList{"Bank letter"});
    QTest::mouseClick(back, Qt::LeftButton);
    // Back from the newest goes to "tax" with volume 1002 and an empty order box. The tax subjects
    // are in volume 1003, so nothing is found.
    QCOMPARE(panel().EditKeyWord->text(), QStringLiteral("tax"));
    QCOMPARE(panel().JvArrowButtonVolumes->caption(), QStringLiteral("1002"));
    QVERIFY(panel().EditNumOrdre->text().isEmpty());
    QCOMPARE(found(), QStringList{});
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(panel().JvArrowButtonVolumes->caption(), QStringLiteral("All"));
    QCOMPARE(found(), (QStringList{"Tax return 2014", "tax"}));
    // Back from the oldest wraps to the newest; Forward goes the other way.
    QTest::mouseClick(back, Qt::LeftButton);
    // Three Backs from the newest went past the oldest back to the newest. One Forward from there
    // wraps to the oldest, "tax" with "All".
    QCOMPARE(panel().EditNumOrdre->text(), QStringLiteral("05"));
    QCOMPARE(found(), QStringList{"Bank letter"});
    QTest::mouseClick(forward, Qt::LeftButton);
    QCOMPARE(panel().EditKeyWord->text(), QStringLiteral("tax"));
    QCOMPARE(panel().JvArrowButtonVolumes->caption(), QStringLiteral("All"));
    // Back and Forward record nothing.
    QCOMPARE(SearchHistory->size(), 3);
  }

  void filterMenus() {
    // Every filter menu starts with a bold default "All" and a separator, then its values with "&"
    // doubled for display. Volumes and years are listed newest first, and box codes ignore case
    // ("a-1" before "B-2").
    auto checkMenu = [](const QMenu* menu, const QStringList& values) {
      QStringList expected{"All", "-"};
      for (const QString& v : values) expected << QString(v).replace(u'&', QStringLiteral("&&"));
      QCOMPARE(entries(menu), expected);
      QCOMPARE(menu->defaultAction(), menu->actions().first());
      QVERIFY(menu->actions().first()->font().bold());
    };
    checkMenu(panel().PopupMenuVolumes, {"1003", "1002"});
    checkMenu(panel().PopupMenuCategories, {"R&D", "Tax"});
    checkMenu(panel().PopupMenuOrganismes, {"Bank", "State"});
    checkMenu(panel().PopupMenuOrganismesTo, {"Bank", "State"});
    checkMenu(panel().PopupMenuAnnee, {"2014", "2013"});
    checkMenu(panel().PopupMenuBoxCode, {"a-1", "B-2"});
    QCOMPARE(panel().JvArrowButtonCategories->menu(), panel().PopupMenuCategories);
    // At level 1 every category shows.
    ViewLevel = 1;
    // Changing ViewLevel alone does not touch the menu; the rebuild call is what applies it.
    BuildCategoriesMenu();
    checkMenu(panel().PopupMenuCategories, {"family", "Private", "R&D", "Tax"});
    // A choice sets the caption and searches, recorded.
    entry(panel().PopupMenuCategories, QStringLiteral("family"))->trigger();
    // A choice reaches ChooseFilter with its value, then RunSearch, and the history entry keeps
    // the chosen category.
    QCOMPARE(reached_.mid(0, 2), (QStringList{"ChooseFilter family", "RunSearch"}));
    QCOMPARE(panel().JvArrowButtonCategories->caption(), QStringLiteral("family"));
    QCOMPARE(SearchHistory->entry(0).category, QStringLiteral("family"));
    // Rebuilt without the value, the button keeps its caption.
    ViewLevel = 3;
    // At level 3 "family" drops out of the menu, but the button keeps showing it.
    BuildCategoriesMenu();
    QVERIFY(entry(panel().PopupMenuCategories, QStringLiteral("family")) == nullptr);
    QCOMPARE(panel().JvArrowButtonCategories->caption(), QStringLiteral("family"));
    // A value with "&" is searched as it is.
    entry(panel().PopupMenuCategories, QStringLiteral("R&D"))->trigger();
    // caption() holds the value itself, while the button text doubles "&" so no mnemonic is drawn.
    QCOMPARE(panel().JvArrowButtonCategories->caption(), QStringLiteral("R&D"));
    QCOMPARE(panel().JvArrowButtonCategories->text(), QStringLiteral("R&&D"));
    QCOMPARE(found(), QStringList{"Lab notes"});
    // "All" means no filter.
    entry(panel().PopupMenuCategories, QStringLiteral("All"))->trigger();
    // "All" puts the "%" wildcard back into the searcher, and the six subjects of an empty search
    // return.
    QCOMPARE(Searcher->categorie, QStringLiteral("%"));
    QCOMPARE(found().size(), 6);
    // The subject without folder belongs to the current volume.
    entry(panel().PopupMenuVolumes, QStringLiteral("1003"))->trigger();
    // "Bank letter", in volume 1002, is the one dropped.
    QCOMPARE(found(), (QStringList{"Invoice.2014.March", "Lab notes", "Tax return 2014", "tax", "zzz"}));
    entry(panel().PopupMenuBoxCode, QStringLiteral("B-2"))->trigger();
    QCOMPARE(found(), QStringList{"Lab notes"});
  }

  void deepSearchAndTheMatchPane() {
    // Without Deep, a file name that exists only in detail_contenu finds nothing. Checking the box
    // records DeepSwitch and searches again, now also looking in detail_contenu.
    search(QStringLiteral("scan_0042"));
    QCOMPARE(found(), QStringList{});
    QTest::mouseClick(panel().CheckBoxDeep, Qt::LeftButton);
    QCOMPARE(reached_.last(), QStringLiteral("DeepSwitch"));
    QVERIFY(DeepSearch);
    QCOMPARE(found(), QStringList{"zzz"});
    search(QStringLiteral("tax 2014"));
    // Deep matching ignores case and finds both words on the "TAX_2014 notice.txt" line of "zzz".
    // "tax" still isn't found, since its 2014 is only in mots_cles_supp.
    QCOMPARE(found(), (QStringList{"Tax return 2014", "zzz"}));
    QVERIFY(LocateSubject(test::value(started_->data().ADOConnection1,
                                      QStringLiteral("select id from qvo_data where mots_cles='zzz'"))
                              .toLongLong()));
    // The match pane shows only the matching line of the located subject's detail_contenu, without
    // its CR/LF; the folder line and the other files are left out.
    QCOMPARE(window().panes()->JvMemoMatch->toPlainText(), QStringLiteral("TAX_2014 notice.txt"));
    QTest::mouseClick(panel().CheckBoxDeep, Qt::LeftButton);
    QVERIFY(!DeepSearch);
    QCOMPARE(found(), QStringList{"Tax return 2014"});
    // Unchecking Deep searches again without detail_contenu and empties the match pane.
    QVERIFY(window().panes()->JvMemoMatch->toPlainText().isEmpty());
  }

  void specialKeywordMenus() {
    QMenu* search = panel().PopupMenuSearch;
    QMenu* tray = started_->app->MenuTraySearch;
    QMenu* keys = window().menus()->MenuKeys;
    QMenu* paneKeys = window().panes()->PopupMenuSpecKeys;
    // All four special-keyword menus list the same entries, "hidden" (sl 1) excepted, and the
    // first entry carries an icon.
    for (QMenu* m : {search, tray, keys, paneKeys}) {
      QCOMPARE(entries(m), (QStringList{"tax return", "urgent"}));
      QVERIFY(!m->actions().first()->icon().isNull());
    }
    QCOMPARE(tray->objectName(), QStringLiteral("MenuSearch"));
    auto* button = window().findChild<QToolButton*>(QStringLiteral("JvArrowButtonKeywords"));
    QCOMPARE(button->menu(), search);
    // The Search button's right-click menu is the same one.
    QCOMPARE(panel().CmdRechercher->contextMenuPolicy(), Qt::CustomContextMenu);
    // The signal is emitted directly instead of right-clicking. QTRY_COMPARE waits for the popup
    // to open, and closing it keeps later steps from running behind an open popup.
    emit panel().CmdRechercher->customContextMenuRequested(QPoint(2, 2));
    QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(search));
    search->close();
    // A keyword of two words is searched as two keywords, from a reset panel.
    entry(panel().PopupMenuVolumes, QStringLiteral("1002"))->trigger();
    // The volume filter set just before shows that a special keyword resets the panel first: the
    // caption is back to "All" afterwards.
    reached_.clear();
    entry(search, QStringLiteral("tax return"))->trigger();
    // "tax return" is searched as two keywords, so "tax", which lacks "return", is not listed.
    QCOMPARE(reached_.mid(0, 3), (QStringList{"SearchSpecialKeyword tax return", "ResetSearch", "RunSearch"}));
    QCOMPARE(panel().JvArrowButtonVolumes->caption(), QStringLiteral("All"));
    QCOMPARE(panel().EditKeyWord->text(), QStringLiteral("tax return"));
    QCOMPARE(found(), QStringList{"Tax return 2014"});
    // Adding one to the subject is the subject commands' work.
    reached_.clear();
    // In the main menu and in the pane's menu the same entry adds the keyword to a subject, with
    // no search.
    entry(keys, QStringLiteral("urgent"))->trigger();
    entry(paneKeys, QStringLiteral("urgent"))->trigger();
    QCOMPARE(reached_, (QStringList{"AddSpecialKeywordToSubject urgent", "AddSpecialKeywordToSubject urgent"}));
    // At level 1 the hidden one shows in all four.
    ViewLevel = 1;
    // The rebuild applies the new level to all four menus at once.
    BuildSpecialKeywordsMenus();
    for (QMenu* m : {search, tray, keys, paneKeys}) QCOMPARE(entries(m), (QStringList{"hidden", "tax return", "urgent"}));
  }

  void searchFromTheTrayShowsTheWindow() {
    // A tray search brings the hidden window back and runs the search. "urgent" matches no
    // subject, so the counter shows zero.
    started_->app->HideToTray();
    QVERIFY(!window().isVisible());
    entry(started_->app->MenuTraySearch, QStringLiteral("urgent"))->trigger();
    QVERIFY(window().isVisible());
    QCOMPARE(panel().EditKeyWord->text(), QStringLiteral("urgent"));
    QCOMPARE(panel().LabelCountResults->text(), QStringLiteral("0 records found"));
  }

  void searchLikeThis() {
    QAction* likeThis = window().findChild<QAction*>(QStringLiteral("CmdSearchLikeThisPopUp"));
    // Nothing to be like: nothing happens.
    likeThis->trigger();
    // With no result to copy from, the command is reached and nothing else happens.
    QCOMPARE(reached_, QStringList{"SearchLikeThis"});
    search(QStringLiteral("invoice"));
    entry(panel().PopupMenuAnnee, QStringLiteral("2013"))->trigger();
    QCOMPARE(found(), QStringList{"Invoice.2014.March"});
    likeThis->trigger();
    // The keywords are taken from the found subject's mots_cles with the dots turned into spaces.
    // The year filter goes back to "All", and each word is wrapped in "%", as the third one shows.
    QCOMPARE(panel().EditKeyWord->text(), QStringLiteral("Invoice 2014 March"));
    QCOMPARE(panel().JvArrowButtonAnnee->caption(), QStringLiteral("All"));
    QCOMPARE(Searcher->keywords[2], QStringLiteral("%March%"));
    QCOMPARE(found(), QStringList{"Invoice.2014.March"});
  }

  void searchLikeThisWithTooManyWords() {
    // The application is stopped before another subject is added, then started again so the new
    // subject is in the data it loads.
    started_->app.reset();
    started_->addSubject({{"mots_cles", "a.b.c.d.e.f"}});
    QVERIFY(started_->start());
    search(QStringLiteral("a.b"));
    QCOMPARE(found(), QStringList{"a.b.c.d.e.f"});
    window().findChild<QAction*>(QStringLiteral("CmdSearchLikeThisPopUp"))->trigger();
    // "a.b.c.d.e.f" splits into six words, one over the limit, so Search like this ends in the
    // refusal message.
    QCOMPARE(dialogs().messageTexts(), QStringList{"Too many keywords !"});
  }
};

QVO_TEST_MAIN(SearchTest)
#include "tst_search.moc"
