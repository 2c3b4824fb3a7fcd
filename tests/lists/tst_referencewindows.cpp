// The six reference-list windows in the running program: their parts, the
// database refusing duplicates and deletes of values in use, renames
// carried into the subjects and tasks and shown at once, forced letter
// case, the inputs filled from the grid, the menus each change refreshes,
// and the extensions' pop-up menu.
#include "startedapp.h"
#include "testmain.h"

#include "lists/referencewindows.h"
#include "shell/filtermenus.h"
#include "shell/mainmenus.h"
#include "shell/searchpanel.h"
#include "shell/subjectpanes.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>

using namespace qvo;

namespace {

// The texts of a menu's items, as StartedApp reads them.
QStringList values(const QMenu* menu) { return test::StartedApp::menuValues(menu); }

}  // namespace

// Each test starts the whole program on a catalogue seeded in init; "Unused", "Idle Corp", "EMPTY"
// and "SPARE" are referenced by nothing, while A-1 and HOME are used by the seeded subject and its
// task.
class ReferenceWindowsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::StartedApp> started_;
  // The id of the subject made in init, bound into the insert of its task.
  qint64 subject_ = 0;

  TFormMain& window() { return started_->window(); }
  test::ScriptedDialogs& dialogs() { return started_->dialogs(); }
  TDataModule1& data() { return started_->data(); }
  QVariant sql(const QString& text) { return test::value(data().ADOConnection1, text); }

  // Finds one of the six windows by object name; returns nullptr for any other name.
  TFormReferenceList* form(const QString& name) {
    QvoApp& app = *started_->app;
    const QList<TFormReferenceList*> all{app.FormCategory,  app.FormOrganismes,      app.FormConteneurs,
                                         app.FormLieux,     app.FormSpecialKeywords, app.FormExtensions};
    for (TFormReferenceList* f : all)
      if (f->objectName() == name) return f;
    return nullptr;
  }
  // The window shown as its command shows it, left open for the test.
  TFormReferenceList* open(const QString& name) {
    TFormReferenceList* f = form(name);
    f->show();
    // Returns nullptr when the window is not exposed in time.
    if (!QTest::qWaitForWindowExposed(f)) return nullptr;
    return f;
  }
  // The text of the given column in each grid row, in display order.
  QStringList keys(TFormReferenceList* f, int column = 0) {
    QStringList out;
    QAbstractItemModel* m = f->DBGridList->model();
    for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, column).data().toString();
    return out;
  }
  // Level 1 to 3 selects combo index 0 to 2, so 3 gives "3 : Free" and 0 gives index -1, no level
  // chosen; windows without a meaning box or a level combo ignore those arguments.
  void fill(TFormReferenceList* f, const QString& name, int level, const QString& meaning = QString()) {
    f->nameBox->setText(name);
    if (f->meaningBox) f->meaningBox->setText(meaning);
    if (f->ComboBoxSL) f->ComboBoxSL->setCurrentIndex(level - 1);
  }
  void search(const QString& keywords) {
    window().searchPanel()->EditKeyWord->setText(keywords);
    QTest::mouseClick(window().searchPanel()->CmdRechercher, Qt::LeftButton);
  }
  // Requires that exactly one message was shown since the dialogs were last cleared, as a critical
  // error box, and that focus goes back to the name box; QTRY retries because the focus moves
  // after the click returns.
  void checkErrorBox(const QString& text, TFormReferenceList* f) {
    QCOMPARE(dialogs().messageTexts(), QStringList{text});
    const test::Shown& box = dialogs().shown().last();
    QCOMPARE(box.caption, QStringLiteral("Quarvo - Error"));
    QCOMPARE(box.icon, MsgIcon::Critical);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f->nameBox));
  }

 private slots:
  void init() {
    started_ = std::make_unique<test::StartedApp>();
    started_->withCatalogue([](Connection& db) {
      db.execute(QStringLiteral(
          "insert into categorie(categorie, sl) values ('Health', 1), ('Unused', 3);"
          "insert into organisme(organisme, sl) values ('Idle Corp', 2);"
          "insert into conteneurs(code_conteneur) values ('A-1'), ('EMPTY');"
          "insert into lieux(lieu) values ('HOME'), ('OFFICE'), ('SPARE');"
          "insert into special_keywords(mot_cle, sl) values ('urgent', 3), ('private', 1);"));
    });
    // A subject in box A-1, carrying the special keyword "urgent", that the in-use tests rely on.
    subject_ = started_->addSubject(
        {{"mots_cles", "Tax return"}, {"code_conteneur", "A-1"}, {"mots_cles_supp", "urgent"}, {"volume", 1003}, {"num_ordre", 1}});
    started_->withCatalogue([this](Connection& db) {
      test::execute(db, QStringLiteral("insert into taches(tache, id_sujet, importance, lieu) values ('Pay', :p1, 'A', 'HOME')"),
                    {subject_});
    });
    // The program starts only after the catalogue is written, so its lists and menus are loaded
    // with the seeded rows.
    QVERIFY(started_->start());
  }
  void cleanup() {
    QVERIFY(dialogs().unanswered().isEmpty());
    started_.reset();
  }

  void windowsAndTheirParts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<bool>("level");
    QTest::newRow("categories") << "FormCategory" << "Categories" << QStringList{"Category", "PL"} << true;
    QTest::newRow("organizations") << "FormOrganismes" << "Organizations" << QStringList{"Organization", "PL"} << true;
    QTest::newRow("boxes") << "FormConteneurs" << "Boxes" << QStringList{"Box Code"} << false;
    QTest::newRow("places") << "FormLieux" << "Places" << QStringList{"Place"} << false;
    QTest::newRow("special keywords") << "FormSpecialKeywords" << "Special Keywords"
                                      << QStringList{"Special Keyword", "PL"} << true;
    QTest::newRow("extensions") << "FormExtensions" << "Files Extensions Knowledge"
                                << QStringList{"Extension", "Meaning", "Include"} << false;
  }
  void windowsAndTheirParts() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QStringList, columns);
    QFETCH(bool, level);
    TFormReferenceList* f = form(name);
    QVERIFY(f != nullptr);
    QCOMPARE(f->windowTitle(), caption);
    QStringList titles;
    for (int c = 0; c < f->DBGridList->model()->columnCount(); ++c)
      titles << f->DBGridList->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, columns);
    // The level combo exists exactly for the windows whose row says so.
    QCOMPARE(f->ComboBoxSL != nullptr, level);
    if (level) {
      QStringList items;
      for (int i = 0; i < f->ComboBoxSL->count(); ++i) items << f->ComboBoxSL->itemText(i);
      QCOMPARE(items, (QStringList{"1 : Private", "2 : Fam", "3 : Free"}));
    }
    for (QPushButton* b : {f->ButtonAdd, f->ButtonUpdate, f->ButtonDelete, f->ButtonClose}) QVERIFY(b != nullptr);
    QCOMPARE((QStringList{f->ButtonAdd->text(), f->ButtonUpdate->text(), f->ButtonDelete->text(), f->ButtonClose->text()}),
             (QStringList{"Add", "Update", "Delete", "Close"}));
  }

  // Each window opens with every column title whole, the last column
  // ending inside the grid beside room for its scroll bar.
  void everyColumnTitleShowsWhole_data() {
    QTest::addColumn<QString>("name");
    for (const char* name : {"FormCategory", "FormOrganismes", "FormConteneurs", "FormLieux", "FormSpecialKeywords",
                             "FormExtensions"})
      QTest::newRow(name) << QString::fromUtf8(name);
  }
  void everyColumnTitleShowsWhole() {
    QFETCH(QString, name);
    TFormReferenceList* f = open(name);
    QVERIFY(f != nullptr);
    TDataGrid* grid = f->DBGridList;
    QHeaderView* header = grid->horizontalHeader();
    // The width left for the columns: the grid's width less both frame edges and the vertical
    // scroll bar's width.
    const int room = grid->width() - 2 * grid->frameWidth() - grid->verticalScrollBar()->sizeHint().width();
    int end = 0;
    for (int c = 0; c < header->count(); ++c) {
      // Each column is at least as wide as its title needs; the failing column's title names the
      // failure.
      QVERIFY2(header->sectionSize(c) >= header->sectionSizeHint(c),
               qPrintable(grid->model()->headerData(c, Qt::Horizontal).toString()));
      end += header->sectionSize(c);
    }
    // The failure message shows the columns' total width against the width available.
    QVERIFY2(end <= room, qPrintable(QStringLiteral("%1 > %2").arg(end).arg(room)));
  }

  void menuCommandsShowTheirWindow_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("name");
    QTest::newRow("categories") << "CmdViewCategoriesMenu" << "FormCategory";
    QTest::newRow("organizations") << "CmdViewOrganizationsMenu" << "FormOrganismes";
    QTest::newRow("boxes") << "CmdViewBoxesMenu" << "FormConteneurs";
    QTest::newRow("places") << "CmdViewPlacesMenu" << "FormLieux";
    QTest::newRow("special keywords") << "CmdViewSpecialKeysMenu" << "FormSpecialKeywords";
    QTest::newRow("extensions") << "CmdExtensionsFichiersMenu" << "FormExtensions";
  }
  void menuCommandsShowTheirWindow() {
    QFETCH(QString, action);
    QFETCH(QString, name);
    // Any dialog is taken as answered; the shown entry's text holds the object name of the window
    // that was shown.
    dialogs().answerForm([](QObject* f) { return qobject_cast<QDialog*>(f) ? 1 : 0; });
    // The action is found by object name in the main window and triggered as the menu would
    // trigger it.
    window().findChild<QAction*>(action)->trigger();
    QCOMPARE(dialogs().shown().size(), 1);
    QCOMPARE(dialogs().shown().first().text, name);
  }

  void duplicatesAreRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("meaning");
    // Each value differs from a stored one only in letter case, and the duplicate check ignores
    // case: "tax" against "Tax", ".PDF" against ".pdf".
    QTest::newRow("category, other case") << "FormCategory" << "tax" << "";
    QTest::newRow("organization") << "FormOrganismes" << "Bank" << "";
    QTest::newRow("box") << "FormConteneurs" << "a-1" << "";
    QTest::newRow("place") << "FormLieux" << "home" << "";
    QTest::newRow("special keyword") << "FormSpecialKeywords" << "URGENT" << "";
    QTest::newRow("extension") << "FormExtensions" << ".PDF" << "anything";
  }
  void duplicatesAreRefused() {
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, meaning);
    TFormReferenceList* f = open(name);
    const QStringList before = keys(f);
    fill(f, value, 3, meaning);
    QTest::mouseClick(f->ButtonAdd, Qt::LeftButton);
    checkErrorBox(QStringLiteral("Fail ! Value seems to exist !"), f);
    QCOMPARE(keys(f), before);
    // Renaming another value to an existing one is refused the same way.
    dialogs().forgetShown();
    const QStringList all = keys(f);
    int other = 0;
    while (all[other].compare(value, Qt::CaseInsensitive) == 0) ++other;
    f->DBGridList->selectRow(other);
    fill(f, value, 3, meaning);
    // Renaming that other row to a value that already exists fails just as adding it did.
    QTest::mouseClick(f->ButtonUpdate, Qt::LeftButton);
    checkErrorBox(QStringLiteral("Fail ! Value seems to exist !"), f);
    QCOMPARE(keys(f), before);
  }

  void valuesInUseAreNotDeleted_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    // Tax, Bank, State and A-1 are in use by subjects; HOME is in use by the task "Pay".
    QTest::newRow("category") << "FormCategory" << "Tax";
    QTest::newRow("author") << "FormOrganismes" << "Bank";
    QTest::newRow("addressee") << "FormOrganismes" << "State";
    QTest::newRow("box") << "FormConteneurs" << "A-1";
    QTest::newRow("place of a task") << "FormLieux" << "HOME";
  }
  void valuesInUseAreNotDeleted() {
    QFETCH(QString, name);
    QFETCH(QString, value);
    TFormReferenceList* f = open(name);
    f->DBGridList->selectRow(int(keys(f).indexOf(value)));
    // Selecting a row copies its value into the name box, and Delete acts on that value.
    QCOMPARE(f->nameBox->text(), value);
    QTest::mouseClick(f->ButtonDelete, Qt::LeftButton);
    checkErrorBox(QStringLiteral("Fail ! Value seems to be used !"), f);
    QVERIFY(keys(f).contains(value));
  }

  void unusedValuesAreDeletedWithoutQuestion_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::newRow("category") << "FormCategory" << "Unused";
    QTest::newRow("organization") << "FormOrganismes" << "Idle Corp";
    QTest::newRow("box") << "FormConteneurs" << "EMPTY";
    QTest::newRow("place") << "FormLieux" << "SPARE";
    // A special keyword goes whether or not subjects carry it.
    QTest::newRow("special keyword in use") << "FormSpecialKeywords" << "urgent";
    QTest::newRow("extension") << "FormExtensions" << ".pdf";
  }
  void unusedValuesAreDeletedWithoutQuestion() {
    QFETCH(QString, name);
    QFETCH(QString, value);
    TFormReferenceList* f = open(name);
    f->DBGridList->selectRow(int(keys(f).indexOf(value)));
    QTest::mouseClick(f->ButtonDelete, Qt::LeftButton);
    // No dialog at all is shown: neither a confirmation nor an error.
    QVERIFY(dialogs().shown().isEmpty());
    QVERIFY(!keys(f).contains(value));
  }

  // A change refused because another program holds the catalogue: the box
  // says so (not "Fail !"), offers Retry and Cancel; Cancel leaves the inputs
  // and the list as they were, Retry once the other program let go stores it.
  void aChangeRefusedByAHeldCatalogueCanBeRetried_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("button");  // "add", "update" or "delete"
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("after");  // the keys once stored
    QTest::newRow("add a category") << "FormCategory" << "add" << "Health" << "Travel"
                                    << QStringList{"Health", "Tax", "Travel", "Unused"};
    QTest::newRow("rename a place") << "FormLieux" << "update" << "SPARE" << "SHED"
                                    << QStringList{"HOME", "OFFICE", "SHED"};
    QTest::newRow("delete a box") << "FormConteneurs" << "delete" << "EMPTY" << "EMPTY" << QStringList{"A-1"};
  }
  void aChangeRefusedByAHeldCatalogueCanBeRetried() {
    QFETCH(QString, name);
    QFETCH(QString, button);
    QFETCH(QString, selected);
    QFETCH(QString, typed);
    QFETCH(QStringList, after);
    // The program again, waiting only a moment for another program.
    started_->app.reset();
    started_->busyTimeoutMs = 300;
    QVERIFY(started_->start());
    TFormReferenceList* f = open(name);
    f->DBGridList->selectRow(int(keys(f).indexOf(selected)));
    QCOMPARE(f->nameBox->text(), selected);
    const QStringList before = keys(f);
    fill(f, typed, 3);
    // "add" and "update" pick their buttons; any other word picks Delete.
    QPushButton* press = button == u"add" ? f->ButtonAdd : button == u"update" ? f->ButtonUpdate : f->ButtonDelete;
    // The catalogue stays held until letGo is called.
    test::CatalogueHolder holder(started_->catalogue->file());
    const QString held = QStringLiteral("The catalogue is in use by another program (%1). Close it and try again.")
                             .arg(started_->catalogue->file());
    dialogs().answerMessage(Cancel);
    QTest::mouseClick(press, Qt::LeftButton);
    QCOMPARE(dialogs().messageTexts(), QStringList{held});
    QCOMPARE(dialogs().shown().last().buttons, Retry | Cancel);
    QVERIFY(f->isVisible());
    // Cancel keeps the typed text and the window open, so the user can try again.
    QCOMPARE(f->nameBox->text(), typed);
    QCOMPARE(keys(f), before);
    // The Retry answer calls letGo before returning, so the write retried after it finds the
    // catalogue free.
    dialogs().answerMessage(Retry, [&] { holder.letGo(); });
    QTest::mouseClick(press, Qt::LeftButton);
    // The second click shows the message once and the retry then succeeds, so the message appears
    // only twice in all.
    QCOMPARE(dialogs().messageTexts(), (QStringList{held, held}));
    QVERIFY(dialogs().allAnswersUsed());
    // Traced for the first row: adding Travel to Health, Tax and Unused gives the sorted list
    // Health, Tax, Travel, Unused.
    QCOMPARE(keys(f), after);
  }

  void aFailingSpecialKeywordDeleteSaysFail() {
    // The trigger aborts every delete on special_keywords, so the failure comes from the database
    // and the box says only "Fail !".
    started_->data().ADOConnection1.execute(QStringLiteral(
        "create trigger keep_keywords before delete on special_keywords begin select raise(abort, 'kept'); end;"));
    TFormReferenceList* f = open(QStringLiteral("FormSpecialKeywords"));
    QTest::mouseClick(f->ButtonDelete, Qt::LeftButton);
    checkErrorBox(QStringLiteral("Fail !"), f);
  }

  // An input the list cannot take is refused by "Add" and "Update" alike,
  // with the box to fill named and given the focus; nothing changes.
  void incompleteInputsAreRefusedNamingTheBox_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("meaning");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // Shared by every row in which a name is given but level 0 leaves the combo empty.
    const QString noLevel = QStringLiteral("Invalid input !\nNo level is chosen in \"Level :\": choose one.");
    QTest::newRow("category without name") << "FormCategory" << "" << 3 << ""
                                           << "Invalid input !\nThe category is missing: type it in \"Category :\"."
                                           << "EditCategorie";
    QTest::newRow("category without level") << "FormCategory" << "Travel" << 0 << "" << noLevel << "ComboBoxSL";
    QTest::newRow("organization without level") << "FormOrganismes" << "Post" << 0 << "" << noLevel << "ComboBoxSL";
    QTest::newRow("special keyword without level") << "FormSpecialKeywords" << "later" << 0 << "" << noLevel
                                                   << "ComboBoxSL";
    // With both missing, only the missing name is reported and focused, so the name is checked
    // before the level.
    QTest::newRow("special keyword without name or level")
        << "FormSpecialKeywords" << "" << 0 << ""
        << "Invalid input !\nThe special keyword is missing: type it in \"Special Keyword :\"."
        << "EditSpecialKeyword";
    // Level 0 is ignored here, because this window has no level combo.
    QTest::newRow("box without code") << "FormConteneurs" << "" << 0 << ""
                                      << "Invalid input !\nThe box code is missing: type it in \"Box Code :\"."
                                      << "EditCode";
    QTest::newRow("place without name") << "FormLieux" << "" << 0 << ""
                                        << "Invalid input !\nThe place is missing: type it in \"Place :\"."
                                        << "EditLieu";
    QTest::newRow("extension without meaning") << "FormExtensions" << ".xyz" << 0 << ""
                                               << "Invalid input !\nThe meaning is missing: type it in \"Meaning :\"."
                                               << "EditMeaning";
    QTest::newRow("meaning without extension")
        << "FormExtensions" << "" << 0 << "SOMETHING"
        << "Invalid input !\nThe extension is missing: type it in \"Extension :\"." << "EditExtension";
  }
  void incompleteInputsAreRefusedNamingTheBox() {
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(int, level);
    QFETCH(QString, meaning);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TFormReferenceList* f = open(name);
    const QStringList before = keys(f);
    fill(f, value, level, meaning);
    auto focused = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
    // Each button gets an Ok answer; focus is first moved to the grid so the check afterwards
    // shows the refusal moved it to the named box.
    for (QPushButton* button : {f->ButtonAdd, f->ButtonUpdate}) {
      dialogs().answerMessage(Ok);
      f->DBGridList->setFocus();
      QTRY_COMPARE(focused(), QStringLiteral("DBGridList"));
      QTest::mouseClick(button, Qt::LeftButton);
      QTRY_COMPARE(focused(), focus);
    }
    // The same message for Add and for Update, under the plain caption, not the error caption.
    QCOMPARE(dialogs().messageTexts(), (QStringList{message, message}));
    QCOMPARE(dialogs().shown().last().caption, QStringLiteral("Quarvo"));
    QCOMPARE(keys(f), before);
  }

  void addingStoresTheLevelAndSelectsTheNewRow() {
    TFormReferenceList* f = open(QStringLiteral("FormCategory"));
    fill(f, QStringLiteral("Travel"), 2);
    QTest::mouseClick(f->ButtonAdd, Qt::LeftButton);
    QVERIFY(dialogs().shown().isEmpty());
    QCOMPARE(sql(QStringLiteral("select sl from categorie where categorie='Travel'")).toInt(), 2);
    // After the add, the list's current record is the new category, and the grid's current row
    // matches it.
    QCOMPARE(data().req_liste_categories->FieldByName(QStringLiteral("categorie")).asString(), QStringLiteral("Travel"));
    QCOMPARE(f->DBGridList->currentIndex().row(), int(keys(f).indexOf(QStringLiteral("Travel"))));
    // At level 3 the category menu does not list a level-2 category...
    QVERIFY(!values(window().searchPanel()->PopupMenuCategories).contains(QStringLiteral("Travel")));
    // ...but a level-3 one shows at once.
    fill(f, QStringLiteral("Leisure"), 3);
    QTest::mouseClick(f->ButtonAdd, Qt::LeftButton);
    QVERIFY(values(window().searchPanel()->PopupMenuCategories).contains(QStringLiteral("Leisure")));
  }

  void eachChangeRefreshesItsMenus() {
    TFormReferenceList* org = open(QStringLiteral("FormOrganismes"));
    // An organization added once appears in both the author and the addressee menus, and the
    // addressee list is reopened with as many rows as the author list.
    fill(org, QStringLiteral("Post"), 3);
    QTest::mouseClick(org->ButtonAdd, Qt::LeftButton);
    QVERIFY(values(window().searchPanel()->PopupMenuOrganismes).contains(QStringLiteral("Post")));
    QVERIFY(values(window().searchPanel()->PopupMenuOrganismesTo).contains(QStringLiteral("Post")));
    QVERIFY(data().req_liste_organismes_to->Active());
    QCOMPARE(data().req_liste_organismes_to->RecordCount(), data().req_liste_organismes->RecordCount());

    TFormReferenceList* box = open(QStringLiteral("FormConteneurs"));
    fill(box, QStringLiteral("C-9"), 0);
    QTest::mouseClick(box->ButtonAdd, Qt::LeftButton);
    QVERIFY(values(window().searchPanel()->PopupMenuBoxCode).contains(QStringLiteral("C-9")));
    // The new box is the current row after Add, so Delete removes it and the box-code menu drops
    // it again.
    QTest::mouseClick(box->ButtonDelete, Qt::LeftButton);
    QVERIFY(!values(window().searchPanel()->PopupMenuBoxCode).contains(QStringLiteral("C-9")));

    // From here on, keys names this window and hides the helper of the same name.
    TFormReferenceList* keys = open(QStringLiteral("FormSpecialKeywords"));
    fill(keys, QStringLiteral("receipt"), 3);
    QTest::mouseClick(keys->ButtonAdd, Qt::LeftButton);
    // Every menu that lists special keywords shows the new one.
    const QList<const QMenu*> menus{window().menus()->MenuKeys, window().panes()->PopupMenuSpecKeys,
                                    window().searchPanel()->PopupMenuSearch, started_->app->MenuTraySearch};
    for (const QMenu* menu : menus)
      QVERIFY(values(menu).contains(QStringLiteral("receipt")));
  }

  void renamesReachEveryRowAndShowAtOnce() {
    // The search puts the seeded subject on screen, so the result fields show what a rename
    // changes.
    search(QStringLiteral("return"));
    QCOMPARE(started_->results().FieldByName(QStringLiteral("categorie")).asString(), QStringLiteral("Tax"));
    // Category.
    TFormReferenceList* cat = open(QStringLiteral("FormCategory"));
    cat->DBGridList->selectRow(int(keys(cat).indexOf(QStringLiteral("Tax"))));
    fill(cat, QStringLiteral("Taxes"), 3);
    QTest::mouseClick(cat->ButtonUpdate, Qt::LeftButton);
    QVERIFY(dialogs().shown().isEmpty());
    QCOMPARE(started_->results().FieldByName(QStringLiteral("categorie")).asString(), QStringLiteral("Taxes"));
    QCOMPARE(cat->nameBox->text(), QStringLiteral("Taxes"));
    // No subject keeps the old category name.
    QCOMPARE(sql(QStringLiteral("select count(*) from qvo_data where categorie='Tax'")).toInt(), 0);
    // Organization: author and addressee alike.
    TFormReferenceList* org = open(QStringLiteral("FormOrganismes"));
    // State appears as the addressee of the seeded subject, so the rename is seen in organisme_to.
    org->DBGridList->selectRow(int(keys(org).indexOf(QStringLiteral("State"))));
    fill(org, QStringLiteral("Treasury"), 3);
    QTest::mouseClick(org->ButtonUpdate, Qt::LeftButton);
    QCOMPARE(started_->results().FieldByName(QStringLiteral("organisme_to")).asString(), QStringLiteral("Treasury"));
    // Box.
    TFormReferenceList* box = open(QStringLiteral("FormConteneurs"));
    box->DBGridList->selectRow(int(keys(box).indexOf(QStringLiteral("A-1"))));
    fill(box, QStringLiteral("a-2"), 0);
    // Setting the text in lower case still gives "A-2": box codes are held in upper case, even
    // when set by code.
    QCOMPARE(box->nameBox->text(), QStringLiteral("A-2"));
    QTest::mouseClick(box->ButtonUpdate, Qt::LeftButton);
    QCOMPARE(started_->results().FieldByName(QStringLiteral("code_conteneur")).asString(), QStringLiteral("A-2"));
    // Place: the task list shows it at once.
    QCOMPARE(data().liste_taches->FieldByName(QStringLiteral("lieu")).asString(), QStringLiteral("HOME"));
    TFormReferenceList* place = open(QStringLiteral("FormLieux"));
    place->DBGridList->selectRow(int(keys(place).indexOf(QStringLiteral("HOME"))));
    fill(place, QStringLiteral("house"), 0);
    QTest::mouseClick(place->ButtonUpdate, Qt::LeftButton);
    // The place is stored in upper case, and both the task statement and the tasks grid show it
    // without a new search.
    QCOMPARE(data().liste_taches->FieldByName(QStringLiteral("lieu")).asString(), QStringLiteral("HOUSE"));
    QCOMPARE(window().panes()->JvDBGridTasks->model()->index(0, 1).data().toString(), QStringLiteral("HOUSE"));
    QVERIFY(dialogs().shown().isEmpty());
  }

  // With no subject shown the tasks pane stays empty after a place changed:
  // no task of a subject off the screen is shown, and none can be deleted.
  void aPlaceChangedWithNoSubjectShownLeavesTheTasksShut() {
    search(QStringLiteral("return"));
    // The first search shows one task; the second empties the results and closes the task
    // statement.
    QCOMPARE(data().liste_taches->RecordCount(), 1);
    search(QStringLiteral("nothing like this"));
    QVERIFY(started_->results().IsEmpty());
    QVERIFY(!data().liste_taches->Active());
    TFormReferenceList* place = open(QStringLiteral("FormLieux"));
    place->DBGridList->selectRow(int(keys(place).indexOf(QStringLiteral("HOME"))));
    fill(place, QStringLiteral("house"), 0);
    QTest::mouseClick(place->ButtonUpdate, Qt::LeftButton);
    // The rename still reaches the stored task.
    QCOMPARE(sql(QStringLiteral("select lieu from taches")).toString(), QStringLiteral("HOUSE"));
    QVERIFY(!data().liste_taches->Active());
    QCOMPARE(window().panes()->JvDBGridTasks->model()->rowCount(), 0);
    // With no task shown, deleting removes nothing: the one task is still there.
    DeleteTask();
    QCOMPARE(sql(QStringLiteral("select count(*) from taches")).toInt(), 1);
    QVERIFY(dialogs().shown().isEmpty());
  }

  void lettersAreForcedToTheirCase() {
    auto* ext = static_cast<TFormExtensions*>(open(QStringLiteral("FormExtensions")));
    ext->EditExtension->clear();
    ext->EditMeaning->clear();
    // Letters are changed as they are typed: extensions to lower case and meanings to upper case.
    QTest::keyClicks(ext->EditExtension, QStringLiteral(".XyZ"));
    QTest::keyClicks(ext->EditMeaning, QStringLiteral("Odd Files"));
    QCOMPARE(ext->EditExtension->text(), QStringLiteral(".xyz"));
    QCOMPARE(ext->EditMeaning->text(), QStringLiteral("ODD FILES"));
    QTest::mouseClick(ext->ButtonAdd, Qt::LeftButton);
    QCOMPARE(sql(QStringLiteral("select signification from extensions where extension='.xyz'")).toString(),
             QStringLiteral("ODD FILES"));
    // A new extension is not included until the user says so.
    QCOMPARE(sql(QStringLiteral("select inclure from extensions where extension='.xyz'")).toInt(), 0);

    auto* places = static_cast<TFormLieux*>(open(QStringLiteral("FormLieux")));
    places->EditLieu->clear();
    QTest::keyClicks(places->EditLieu, QString(60, u'g'));
    // Of the 60 letters typed only 50 are kept, in upper case.
    QCOMPARE(places->EditLieu->text(), QString(50, u'G'));
    QTest::mouseClick(places->ButtonAdd, Qt::LeftButton);
    // The 50 letters are put in the query as a quoted literal in place of :p1.
    QCOMPARE(sql(QStringLiteral("select count(*) from lieux where lieu=:p1").replace(QStringLiteral(":p1"),
                                                                                    u'\'' + QString(50, u'G') + u'\''))
                 .toInt(),
             1);
  }

  void extensionsAreListedByMeaning() {
    TFormReferenceList* f = open(QStringLiteral("FormExtensions"));
    const QStringList meanings = keys(f, 1);
    // More than five rows are needed for the order check to mean anything; these come from the
    // catalogue itself, not from init.
    QVERIFY(meanings.size() > 5);
    QStringList sorted = meanings;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
      return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    QCOMPARE(meanings, sorted);
    // The extension column is not in sorted order, which shows the order comes from the meanings
    // and not from the extensions.
    QVERIFY(keys(f, 0) != [&] {
      QStringList e = keys(f, 0);
      e.sort();
      return e;
    }());
  }

  void theGridFillsTheInputs() {
    TFormReferenceList* f = open(QStringLiteral("FormCategory"));
    f->DBGridList->selectRow(int(keys(f).indexOf(QStringLiteral("Health"))));
    QCOMPARE(f->nameBox->text(), QStringLiteral("Health"));
    // Level 1 selects "1 : Private".
    QCOMPARE(f->ComboBoxSL->currentText(), QStringLiteral("1 : Private"));
    // The category menu's statement moving fills the window too, always from
    // the window's own list.
    f->nameBox->setText(QStringLiteral("typed over"));
    // Moving the category menu's statement refills the window from the window's own list, so the
    // typed text is replaced by the current row, Health.
    BuildCategoriesMenu();
    QVERIFY(data().liste_cat_sl->RecordCount() > 0);
    QCOMPARE(f->nameBox->text(), QStringLiteral("Health"));
    // A row whose level is outside 1 to 3 chooses no level.
    data().ADOConnection1.execute(QStringLiteral("update categorie set sl=7 where categorie='Unused';"));
    data().req_liste_categories->Close();
    data().req_liste_categories->Open();
    f->DBGridList->selectRow(int(keys(f).indexOf(QStringLiteral("Unused"))));
    QCOMPARE(f->ComboBoxSL->currentIndex(), -1);
    auto* ext = static_cast<TFormExtensions*>(open(QStringLiteral("FormExtensions")));
    ext->DBGridList->selectRow(int(keys(ext).indexOf(QStringLiteral(".pdf"))));
    QCOMPARE(ext->EditExtension->text(), QStringLiteral(".pdf"));
    // The meaning box shows the stored meaning in upper case.
    QCOMPARE(ext->EditMeaning->text(),
             sql(QStringLiteral("select signification from extensions where extension='.pdf'")).toString().toUpper());
  }

  void extensionsPopUpMenu() {
    auto* f = static_cast<TFormExtensions*>(open(QStringLiteral("FormExtensions")));
    QStringList captions;
    for (QAction* a : f->PopupMenuExtensions->actions()) captions << a->text();
    QCOMPARE(captions, (QStringList{"Include", "Exclude", "Include All", "Exclude All"}));
    auto action = [f](const char* name) { return f->PopupMenuExtensions->findChild<QAction*>(QString::fromUtf8(name)); };
    const int row = int(keys(f).indexOf(QStringLiteral(".pdf")));
    f->DBGridList->selectRow(row);
    action("CmdExcludePopUp")->trigger();
    // Exclude stores 0 and Include stores -1; the row is selected again afterwards, so the name
    // box and the current row still show .pdf.
    QCOMPARE(sql(QStringLiteral("select inclure from extensions where extension='.pdf'")).toInt(), 0);
    QCOMPARE(f->nameBox->text(), QStringLiteral(".pdf"));  // found again
    QCOMPARE(f->DBGridList->currentIndex().row(), row);
    action("CmdIncludePopUp")->trigger();
    QCOMPARE(sql(QStringLiteral("select inclure from extensions where extension='.pdf'")).toInt(), -1);
    action("CmdExcludeAllPopUp")->trigger();
    // Exclude All leaves no row at -1 and Include All leaves none at 0.
    QCOMPARE(sql(QStringLiteral("select count(*) from extensions where inclure=-1")).toInt(), 0);
    action("CmdIncludeAllPopUp")->trigger();
    QCOMPARE(sql(QStringLiteral("select count(*) from extensions where inclure=0")).toInt(), 0);
    // An included row shows a check mark, U+2714, in its third column.
    QCOMPARE(f->DBGridList->model()->index(row, 2).data().toString(), QStringLiteral("\u2714"));
    // On an empty list every item does nothing.
    data().ADOConnection1.execute(QStringLiteral("delete from extensions;"));
    data().Extensions->Close();
    data().Extensions->Open();
    // With an empty list each of the four items does nothing and shows nothing.
    for (const char* name : {"CmdIncludePopUp", "CmdExcludePopUp", "CmdIncludeAllPopUp", "CmdExcludeAllPopUp"})
      action(name)->trigger();
    QVERIFY(dialogs().shown().isEmpty());
    // "Update" and "Delete" on the empty list do nothing either.
    fill(f, QStringLiteral(".new"), 0, QStringLiteral("NEW"));
    QTest::mouseClick(f->ButtonUpdate, Qt::LeftButton);
    QTest::mouseClick(f->ButtonDelete, Qt::LeftButton);
    QVERIFY(dialogs().shown().isEmpty());
    // Update and Delete on the empty list add no row either.
    QCOMPARE(sql(QStringLiteral("select count(*) from extensions")).toInt(), 0);
  }
};

QVO_TEST_MAIN(ReferenceWindowsTest)
#include "tst_referencewindows.moc"
