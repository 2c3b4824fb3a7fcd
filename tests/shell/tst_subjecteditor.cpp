// The subject editor from the main window: "New...", "New from..." and
// "Edit..." with their windows, checks, folders, refresh and reselection;
// the validation window; the password before secret data is shown.
#include "startedapp.h"
#include "testmain.h"

#include "lists/referencewindows.h"
#include "protection/formpassword.h"
#include "protection/password.h"
#include "protection/secretdata.h"
#include "search/searcher.h"
#include "shell/filespanel.h"
#include "shell/mainmenus.h"
#include "shell/resultsgrid.h"
#include "shell/searchpanel.h"
#include "subjects/formnouveau.h"
#include "subjects/formvalidatesubject.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace qvo;

namespace {

// Collects a combo box's entries in display order so a test can compare the whole list in one
// QCOMPARE; an empty box gives an empty list.
QStringList items(const QComboBox* c) {
  QStringList out;
  for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
  return out;
}

// Fills the editor as a user would: the lists chosen by their text.
void fillNew(TFormNouveau* f, const QString& keywords, const QString& year, const QString& create) {
  // Each list is set through findText, which returns -1 when no entry has that text, and
  // setCurrentIndex(-1) leaves the box with nothing chosen; an empty create in the data rows
  // leaves the folder choice unset this way.
  f->ComboCategorie->setCurrentIndex(f->ComboCategorie->findText(QStringLiteral("Tax")));
  f->ComboOrganisme->setCurrentIndex(f->ComboOrganisme->findText(QStringLiteral("Bank")));
  f->ComboOrganismeTo->setCurrentIndex(f->ComboOrganismeTo->findText(QStringLiteral("State")));
  f->EditMotsCles->setText(keywords);
  f->EditAnnee->setText(year);
  // Security is chosen by position, not by text: index 2 is the third entry, "3 : Free" as
  // newSubjectWithFolder lists them, and that test then reads securite back as 3.
  f->ComboSecurite->setCurrentIndex(2);
  f->ComboCreateFolder->setCurrentIndex(f->ComboCreateFolder->findText(create));
}

}  // namespace

// Each test gets a fresh test::StartedApp from init() and loses it in cleanup(), so catalogue
// rows, folders and queued dialog answers never pass from one test to the next; the private
// helpers below all go through that one instance.
class SubjectEditorTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::StartedApp> started_;

  TFormMain& window() { return started_->window(); }
  test::ScriptedDialogs& dialogs() { return started_->dialogs(); }
  // Reads one stored column of a subject row; tests use isNull on the result to tell a column that
  // was left unset.
  QVariant column(qint64 id, const char* name) { return started_->subjectColumn(id, name); }
  // Counts the rows of qvo_data straight from the catalogue, whatever the search shows, so a
  // refused or cancelled save can be checked as having stored no row.
  int subjects() {
    int n = 0;
    started_->withCatalogue([&](Connection& db) { n = test::value(db, QStringLiteral("select count(*) from qvo_data")).toInt(); });
    return n;
  }
  // The id of the row the results point at; after a save, tests read it to learn which subject the
  // application selected.
  qint64 selectedId() { return started_->results().FieldByName(QStringLiteral("id")).asInt64(); }
  void searchAll() {
    // Clearing the keyword first keeps an earlier test text from narrowing the search, so
    // LocateSubject can find any subject the current view shows.
    window().EditKeyWord->clear();
    RunSearch(true);
  }
  void select(qint64 id) {
    searchAll();
    // A failing QVERIFY returns only from this helper; the failure is recorded and the calling
    // test goes on to its next line.
    QVERIFY(LocateSubject(id));
  }
  // The next form, of this kind, to the script; it closes as the script leaves it.
  template <typename Form>
  void answer(std::function<void(Form*)> script) {
    dialogs().answerFormOf<Form>(std::move(script));
  }
  // Shorthand for the form every test here scripts; the script must be queued before the menu
  // command that opens the editor.
  void answerEditor(std::function<void(TFormNouveau*)> script) { answer<TFormNouveau>(std::move(script)); }
  QStringList yearMenu() {
    QStringList out;
    // Separators carry no text and are skipped; the '&' that Qt uses to mark a keyboard mnemonic
    // is removed so an entry compares equal to a plain "2016".
    for (QAction* a : window().searchPanel()->PopupMenuAnnee->actions())
      if (!a->isSeparator()) out << a->text().remove(u'&');
    return out;
  }
  QStringList entries(const QString& folder) {
    // Sorted by name without "." and ".."; a folder that does not exist gives an empty list too,
    // so a check for nothing created holds either way.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
  }

 private slots:
  // Runs once before every test; readOnlyCommonBaseStopsANewSubject depends on file permissions,
  // which a root user is not held to.
  void initTestCase() { QVERIFY2(test::dropRootPrivileges(), "cannot become an ordinary user"); }
  void init() {
    started_ = std::make_unique<test::StartedApp>();
    started_->withCatalogue([](Connection& db) {
      // 'Private' with sl 1 lets newSubjectWithFolder show that a category above the view level is
      // not offered (only "Tax" is), and 'B1' is the one box code the editor lists.
      db.execute(QStringLiteral("insert into categorie(categorie, sl) values ('Private', 1);"
                                "insert into conteneurs(code_conteneur) values ('B1');"));
    });
  }
  void cleanup() {
    // The program goes first, whatever the test left behind.
    const QStringList unanswered = dialogs().unanswered();
    const bool allUsed = dialogs().allAnswersUsed();
    started_.reset();
    QCOMPARE(unanswered, QStringList());
    QVERIFY(allUsed);
  }

  void newSubjectWithFolder() {
    QVERIFY(started_->start());
    // A keyword typed before "New..." lets the test show afterwards that saving cleared it for a
    // search of everything.
    window().EditKeyWord->setText(QStringLiteral("something"));
    answerEditor([this](TFormNouveau* f) {
      QCOMPARE(f->windowTitle(), QStringLiteral("New subject"));
      QVERIFY(f->EditMotsCles->isEnabled());
      QVERIFY(!f->ComboCreateFolder->isHidden());
      // The folder choice starts empty on purpose; leaving it so gives "Create folder action is
      // missing !", as the last row of inputErrorKeepsTheEditorOpen shows.
      QCOMPARE(f->ComboCreateFolder->currentIndex(), -1);
      QCOMPARE(items(f->ComboCreateFolder), (QStringList{"Yes", "No"}));
      QCOMPARE(items(f->ComboSecurite), (QStringList{"1 : Private", "2 : Fam", "3 : Free"}));
      QCOMPARE(f->ComboSecurite->currentIndex(), -1);  // the user must choose
      // Categories as the view level allows them; every organization.
      QCOMPARE(items(f->ComboCategorie), QStringList{"Tax"});
      QCOMPARE(items(f->ComboOrganisme), (QStringList{"Bank", "State"}));
      QCOMPARE(items(f->EditBoxCode), QStringList{"B1"});
      QCOMPARE(f->EditAnnee->maxLength(), 4);
      // duplicateVolume is the volume a new subject goes to, here 1003, and the stored volume and
      // folder below follow it; excludedId "-1" leaves no subject out of the duplicate test,
      // unlike an edit, which passes its own id.
      QCOMPARE(f->duplicateVolume, QStringLiteral("1003"));
      QCOMPARE(f->excludedId, QStringLiteral("-1"));
      // The spaces around the keywords are typed on purpose: the stored mots_cles is the trimmed
      // "Tax return".
      fillNew(f, QStringLiteral("  Tax return  "), QStringLiteral("2016"), QStringLiteral("Yes"));
      f->CheckBoxSuivi->setChecked(true);
      f->EditUrl->setText(QStringLiteral("https://tax.example"));
      // Adding the URL moves it into the list and empties the field; the list is what is stored as
      // urls.
      f->ButtonAddUrl->click();
      QCOMPARE(f->EditUrl->text(), QString());
      f->MemoSecretData->setPlainText(QStringLiteral("PIN 1234\nPUK 5678"));
      f->MemoNotes->setPlainText(QStringLiteral("first\nsecond"));
      f->ButtonOK->click();
    });
    window().CmdNouveauSujetMenuClick();
    QCOMPARE(subjects(), 1);
    const qint64 id = selectedId();
    QCOMPARE(column(id, "mots_cles").toString(), QStringLiteral("Tax return"));
    // The first subject of volume 1003 gets order 1, and its folder name joins volume and order
    // with two digits: 1003 and 1 give "1003-01" in the folder check below.
    QCOMPARE(column(id, "volume").toInt(), 1003);
    QCOMPARE(column(id, "num_ordre").toInt(), 1);
    QCOMPARE(column(id, "securite").toInt(), 3);
    // A ticked follow-up box is stored as -1, not 1.
    QCOMPARE(column(id, "suivi").toInt(), -1);
    QCOMPARE(column(id, "source").toString(), QStringLiteral("User"));
    QCOMPARE(column(id, "urls").toString(), QStringLiteral("https://tax.example"));
    // Lines typed with "\n" are stored with "\r\n" between them; the secret data below gets the
    // same conversion.
    QCOMPARE(column(id, "notes").toString(), QStringLiteral("first\r\nsecond"));
    // The secret is kept sealed, never as typed.
    const QString stored = column(id, "secret_data").toString();
    QVERIFY(!stored.contains(QStringLiteral("1234")));
    // OpenSecretData turns the stored text back into what was typed, so the check covers both
    // sealing and the line-break conversion.
    QCOMPARE(OpenSecretData(stored), std::optional<QString>(QStringLiteral("PIN 1234\r\nPUK 5678")));
    // The new folder lies under the common base at volume, then volume-order, then the trimmed
    // keywords.
    QVERIFY(QFileInfo(started_->common + QStringLiteral("1003/1003-01/Tax return")).isDir());
    // Shown and selected: the search reset, on the volume, the year menu rebuilt.
    QCOMPARE(window().searchPanel()->JvArrowButtonVolumes->caption(), QStringLiteral("1003"));
    QCOMPARE(window().EditKeyWord->text(), QString());
    QCOMPARE(started_->found(), QStringList{"Tax return"});
    QVERIFY(yearMenu().contains(QStringLiteral("2016")));
    // One save adds exactly one entry to the search history.
    QCOMPARE(SearchHistory->size(), 1);
  }

  // A subject saved with "No" keeps volume and order null and creates nothing in the common base;
  // a second subject with the same keywords in other case and the same year is then refused as a
  // duplicate.
  void newSubjectWithoutFolderCountsAsCurrent() {
    QVERIFY(started_->start());
    answerEditor([](TFormNouveau* f) {
      fillNew(f, QStringLiteral("Loose paper"), QStringLiteral("2015"), QStringLiteral("No"));
      f->ButtonOK->click();
    });
    window().CmdNouveauSujetMenuClick();
    const qint64 loose = selectedId();
    QVERIFY(column(loose, "volume").isNull());
    QVERIFY(column(loose, "num_ordre").isNull());
    QCOMPARE(entries(started_->common), QStringList());
    // The same keywords and year again: the subject without folder is one of
    // the current volume.
    dialogs().answerMessage(Ok);
    answerEditor([](TFormNouveau* f) {
      fillNew(f, QStringLiteral("LOOSE PAPER"), QStringLiteral("2015"), QStringLiteral("Yes"));
      f->ButtonOK->click();
      // The refused OK leaves the editor open with a Rejected result; Cancel is what closes it.
      QCOMPARE(f->result(), int(QDialog::Rejected));
      f->ButtonCancel->click();
    });
    window().CmdNouveauSujetMenuClick();
    QCOMPARE(dialogs().messageTexts(), QStringList{"Subject already exists !"});
    QCOMPARE(subjects(), 1);
  }

  void inputErrorKeepsTheEditorOpen_data() {
    // Each row is one input the editor refuses and the single message it shows; fillNew never
    // picks a box code, so a folio alone is enough for "Folio but no Box Code !", and an empty
    // create leaves the folder choice unset.
    QTest::addColumn<QString>("keywords");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("folio");
    QTest::addColumn<QString>("create");
    QTest::addColumn<QString>("message");
    QTest::newRow("year 999") << "Tax" << "999" << "" << "Yes" << "Year must be 04 digits !";
    QTest::newRow("slash") << "Bills/2015" << "2015" << "" << "Yes" << "Invalid letters in main keywords !";
    QTest::newRow("parent folder") << ".." << "2015" << "" << "Yes" << "Invalid letters in main keywords !";
    QTest::newRow("folio without box") << "Tax" << "2015" << "12" << "Yes" << "Folio but no Box Code !";
    QTest::newRow("no folder choice") << "Tax" << "2015" << "" << "" << "Create folder action is missing !";
  }
  void inputErrorKeepsTheEditorOpen() {
    QFETCH(QString, keywords);
    QFETCH(QString, year);
    QFETCH(QString, folio);
    QFETCH(QString, create);
    QFETCH(QString, message);
    QVERIFY(started_->start());
    // One Ok answer for the one message each row expects.
    dialogs().answerMessage(Ok);
    answerEditor([&](TFormNouveau* f) {
      fillNew(f, keywords, year, create);
      f->EditFolio->setText(folio);
      f->ButtonOK->click();
      // Still open, every value as typed.
      QCOMPARE(f->result(), int(QDialog::Rejected));
      QCOMPARE(f->EditMotsCles->text(), keywords);
      QCOMPARE(f->EditAnnee->text(), year);
      QCOMPARE(f->EditFolio->text(), folio);
      QCOMPARE(f->ComboCategorie->currentText(), QStringLiteral("Tax"));
      f->ButtonCancel->click();
    });
    window().CmdNouveauSujetMenuClick();
    QCOMPARE(dialogs().messageTexts(), QStringList{message});
    // The refusal message has the plain "Quarvo" caption, unlike the warning in
    // readOnlyCommonBaseStopsANewSubject.
    QCOMPARE(dialogs().shown().last().caption, QStringLiteral("Quarvo"));
    QCOMPARE(subjects(), 0);
    // Nothing was stored: no row, and the 1003 volume folder has no entries, or does not exist at
    // all.
    QCOMPARE(entries(started_->common + QStringLiteral("1003")), QStringList());
  }

  void sessionEndingClosesWithoutQuestions() {
    QVERIFY(started_->start());
    // With ShutdownPending set, the keywords with a slash are still refused, but no message is
    // shown and none is queued; the editor stays with a Rejected result.
    started_->app->ShutdownPending = true;
    answerEditor([](TFormNouveau* f) {
      fillNew(f, QStringLiteral("Bills/2015"), QStringLiteral("2015"), QStringLiteral("Yes"));
      f->ButtonOK->click();
      QCOMPARE(f->result(), int(QDialog::Rejected));
    });
    window().CmdNouveauSujetMenuClick();
    QCOMPARE(dialogs().messageTexts(), QStringList());
    QCOMPARE(subjects(), 0);
  }

  // Escape and the window's close button drop what was typed only once the
  // user said so; an editor without changes closes at once; "Cancel" drops
  // the changes without a question.
  void closingAnEditorWithChangesAsks_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("close");  // "escape", "empty list" (Escape after opening one), "button", "cancel"
    QTest::addColumn<int>("answer");     // to the question; 0 when none may be asked
    // Rows with answer 0 expect no question: either nothing changed, or Cancel was used.
    QTest::newRow("unchanged, escape") << "" << "escape" << 0;
    QTest::newRow("unchanged, close button") << "" << "button" << 0;
    QTest::newRow("keywords, escape, no") << "keywords" << "escape" << int(No);
    QTest::newRow("keywords, escape, yes") << "keywords" << "escape" << int(Yes);
    QTest::newRow("keywords, empty list, no") << "keywords" << "empty list" << int(No);
    QTest::newRow("keywords, cancel") << "keywords" << "cancel" << 0;
    QTest::newRow("notes, close button, no") << "notes" << "button" << int(No);
    QTest::newRow("notes, close button, yes") << "notes" << "button" << int(Yes);
    QTest::newRow("follow up, escape, no") << "follow up" << "escape" << int(No);
    QTest::newRow("url removed, escape, no") << "url" << "escape" << int(No);
    QTest::newRow("box code, escape, no") << "box" << "escape" << int(No);
  }
  void closingAnEditorWithChangesAsks() {
    QFETCH(QString, change);
    QFETCH(QString, close);
    QFETCH(int, answer);
    // The subject starts with notes and a URL but no box code, so choosing B1 or removing the URL
    // each count as a change.
    const qint64 id = started_->addSubject({{"mots_cles", "Tax return"}, {"volume", 1003}, {"num_ordre", 3},
                                            {"notes", "kept"}, {"urls", "https://tax.example"}});
    QVERIFY(started_->start());
    select(id);
    // The answer is queued only when a question is expected; cleanup then fails the test if that
    // question was never asked.
    if (answer != 0) dialogs().answerMessage(MsgButton(answer));
    answerEditor([&](TFormNouveau* f) {
      // Shown and exposed so the key presses below reach a visible window as they would from a
      // user.
      f->show();
      QVERIFY(QTest::qWaitForWindowExposed(f));
      if (change == QLatin1String("keywords")) f->EditMotsCles->setText(QStringLiteral("Tax return 2016"));
      if (change == QLatin1String("notes")) f->MemoNotes->setPlainText(QStringLiteral("kept\nand more"));
      if (change == QLatin1String("follow up")) f->CheckBoxSuivi->setChecked(true);
      if (change == QLatin1String("url")) {
        f->JvListBoxUrls->setCurrentRow(0);
        f->ButtonRemoveUrl->click();
      }
      if (change == QLatin1String("box")) f->EditBoxCode->setCurrentIndex(0);
      if (close == QLatin1String("escape")) {
        QTest::keyClick(f->EditMotsCles, Qt::Key_Escape);
      } else if (close == QLatin1String("empty list")) {
        // A list with nothing to choose opens no drop-down: the Escape that
        // would have closed it reaches the window.
        f->ComboOrganismeTo->clear();
        f->ComboOrganismeTo->setFocus();
        // Alt+Down asks the empty list for its drop-down, which does not open, so the Escape that
        // follows goes to the window.
        QTest::keyClick(f->ComboOrganismeTo, Qt::Key_Down, Qt::AltModifier);
        QTest::keyClick(f->ComboOrganismeTo, Qt::Key_Escape);
      } else if (close == QLatin1String("button")) {
        f->close();
      } else {
        f->ButtonCancel->click();
      }
      // The editor stays open only when the user answered No; after Yes, or when no question was
      // allowed, it must be hidden.
      const bool kept = answer == int(No);
      QCOMPARE(f->isVisible(), kept);
      if (kept) {
        // Everything typed is still there.
        if (change == QLatin1String("keywords")) QCOMPARE(f->EditMotsCles->text(), QStringLiteral("Tax return 2016"));
        if (change == QLatin1String("notes")) QCOMPARE(f->MemoNotes->toPlainText(), QStringLiteral("kept\nand more"));
        if (change == QLatin1String("follow up")) QVERIFY(f->CheckBoxSuivi->isChecked());
        if (change == QLatin1String("url")) QCOMPARE(f->JvListBoxUrls->count(), 0);
        if (change == QLatin1String("box")) QCOMPARE(f->EditBoxCode->currentText(), QStringLiteral("B1"));
        f->ButtonCancel->click();
        QVERIFY(!f->isVisible());
      }
    });
    window().CmdEditerSujetMenuClick();
    QCOMPARE(dialogs().messageTexts(),
             answer == 0 ? QStringList() : QStringList{QStringLiteral("Discard the changes to this subject ?")});
    if (answer != 0) {
      const test::Shown& question = dialogs().shown().last();
      QCOMPARE(question.caption, QStringLiteral("Quarvo - Edit subject"));
      // Yes and No with No as default, so pressing Enter on the question keeps the typed changes.
      QCOMPARE(question.buttons, int(Yes | No));
      QCOMPARE(question.defaultButton, No);
    }
    // Nothing was stored.
    QCOMPARE(column(id, "mots_cles").toString(), QStringLiteral("Tax return"));
    QCOMPARE(column(id, "notes").toString(), QStringLiteral("kept"));
    QCOMPARE(column(id, "urls").toString(), QStringLiteral("https://tax.example"));
  }

  // Escape in an open drop-down closes the drop-down only.
  void escapeInADropDownClosesOnlyTheDropDown() {
    QVERIFY(started_->start());
    // Keywords are typed so the editor has a change; an Escape reaching the window would ask a
    // question that has no queued answer, and the empty message list at the end shows none was
    // asked.
    answerEditor([](TFormNouveau* f) {
      f->show();
      QVERIFY(QTest::qWaitForWindowExposed(f));
      f->EditMotsCles->setText(QStringLiteral("Tax return"));
      f->ComboSecurite->setFocus();
      f->ComboSecurite->showPopup();
      // QTRY_VERIFY polls, since the drop-down opens and closes through the event loop, not at
      // once.
      QTRY_VERIFY(f->ComboSecurite->view()->isVisible());
      QTest::keyClick(f->ComboSecurite->view(), Qt::Key_Escape);
      QTRY_VERIFY(!f->ComboSecurite->view()->isVisible());
      QVERIFY(f->isVisible());
      QCOMPARE(f->EditMotsCles->text(), QStringLiteral("Tax return"));
      f->ButtonCancel->click();
    });
    window().CmdNouveauSujetMenuClick();
    QCOMPARE(dialogs().messageTexts(), QStringList());
    QCOMPARE(subjects(), 0);
  }

  void readOnlyCommonBaseStopsANewSubject() {
    QVERIFY(started_->start());
    // Owner read and execute only: the common base can be listed but nothing can be created in it.
    QVERIFY(QFile::setPermissions(started_->common, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    dialogs().answerMessage(Ok);
    answerEditor([](TFormNouveau* f) {
      fillNew(f, QStringLiteral("Tax return"), QStringLiteral("2015"), QStringLiteral("Yes"));
      f->ButtonOK->click();
    });
    window().CmdNouveauSujetMenuClick();
    QCOMPARE(dialogs().messageTexts(), QStringList{"Common Base is not ready for write !"});
    QCOMPARE(dialogs().shown().last().caption, QStringLiteral("Quarvo - Warning"));
    // This refusal comes with a warning icon and its own caption.
    QCOMPARE(dialogs().shown().last().icon, MsgIcon::Warning);
    QCOMPARE(subjects(), 0);
    // Write permission is given back so the folder can be written and removed again after the
    // test.
    QVERIFY(QFile::setPermissions(started_->common, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
  }

  void newSubjectLeavesTheTrashView() {
    QVERIFY(started_->start());
    // The trash view is switched on first to show that "New..." switches it back off, with its
    // menu entry unchecked.
    ToggleTrashView();
    QVERIFY(Searcher->trash);
    answerEditor([](TFormNouveau* f) { f->ButtonCancel->click(); });
    window().CmdNouveauSujetMenuClick();
    QVERIFY(!Searcher->trash);
    QVERIFY(window().menus()->CmdViewDeletedSubjectsMenu->isChecked() == false);
  }

  // The "..." buttons open the list windows; what is added there is offered
  // by the editor at once.
  void listButtonsOpenTheListsAndReadThemAgain() {
    QVERIFY(started_->start());
    QStringList opened;
    answerEditor([&](TFormNouveau* f) {
      // Scripts are used in the order the windows open; the first one adds "Health" if the window
      // is the category window, and the two after only record the class names.
      dialogs().answerForm([&opened](QObject* shown) {
        auto* w = qobject_cast<TFormCategory*>(shown);
        opened << QString::fromLatin1(shown->metaObject()->className());
        // qobject_cast gives nullptr for any other window; only its class name is kept, and the
        // comparison of opened at the end fails.
        if (w == nullptr) return 0;
        w->EditCategorie->setText(QStringLiteral("Health"));
        w->ComboBoxSL->setCurrentIndex(2);
        w->ButtonAdd->click();
        return 0;
      });
      for (int i = 0; i < 2; ++i)
        dialogs().answerForm([&opened](QObject* shown) {
          opened << QString::fromLatin1(shown->metaObject()->className());
          return 0;
        });
      f->ButtonCategories->click();
      // The editor reads the categories again once their window closes, so "Health" is offered at
      // once.
      QCOMPARE(items(f->ComboCategorie), (QStringList{"Health", "Tax"}));
      f->ButtonOrganismes->click();
      f->ButtonBoxes->click();
      f->ButtonCancel->click();
    });
    // NewSubject() is called directly here instead of the menu command.
    NewSubject();
    QCOMPARE(opened, (QStringList{"TFormCategory", "TFormOrganismes", "TFormConteneurs"}));
  }

  void newFromSelected() {
    const qint64 source = started_->addSubject(
        {{"mots_cles", "Tax return"}, {"volume", 1003}, {"num_ordre", 1}, {"securite", 2}, {"code_conteneur", "B1"},
         {"folio", "7"}, {"num_dvd", 3}, {"end_dvd", 4}, {"urls", "https://a.example\r\nhttps://b.example"},
         {"mots_cles_supp", "extra"}, {"notes", "a note"}, {"suivi", -1}});
    QVERIFY(started_->start());
    // View level 2 lets the source subject, whose securite is 2, appear in the results so it can
    // be selected.
    Searcher->viewLevel = 2;  // the family's subjects shown
    select(source);
    dialogs().answerMessage(Ok);
    answerEditor([](TFormNouveau* f) {
      QCOMPARE(f->windowTitle(), QStringLiteral("New subject"));
      QCOMPARE(f->ComboCategorie->currentText(), QStringLiteral("Tax"));
      QCOMPARE(f->ComboOrganismeTo->currentText(), QStringLiteral("State"));
      QCOMPARE(f->EditMotsCles->text(), QStringLiteral("Tax return"));
      QCOMPARE(f->EditAnnee->text(), QStringLiteral("2014"));
      // Index 1 is the second entry, "2 : Fam", from the source's securite 2.
      QCOMPARE(f->ComboSecurite->currentIndex(), 1);
      QVERIFY(f->CheckBoxSuivi->isChecked());
      QCOMPARE(f->EditBoxCode->currentText(), QStringLiteral("B1"));
      QCOMPARE(f->EditFolio->text(), QStringLiteral("7"));
      QCOMPARE(f->EditDvdNum->text(), QStringLiteral("3"));
      QCOMPARE(f->EditEndDvdNum->text(), QStringLiteral("4"));
      QCOMPARE(f->JvListBoxUrls->count(), 2);
      QCOMPARE(f->MemoKeywordsSupp->toPlainText(), QStringLiteral("extra"));
      QCOMPARE(f->MemoNotes->toPlainText(), QStringLiteral("a note"));
      // What is copied excludes the folder choice, which starts empty again, and excludedId stays
      // "-1", so the source itself counts in the duplicate test.
      QCOMPARE(f->ComboCreateFolder->currentIndex(), -1);
      QCOMPARE(f->excludedId, QStringLiteral("-1"));
      // Index 0 is "Yes", as the list checked in newSubjectWithFolder shows.
      f->ComboCreateFolder->setCurrentIndex(0);
      // The same keywords and year as the subject it comes from.
      f->ButtonOK->click();
      QCOMPARE(f->result(), int(QDialog::Rejected));
      f->EditAnnee->setText(QStringLiteral("2015"));
      // "Clear" empties where the paper lies.
      f->ButtonClear->click();
      QCOMPARE(f->EditBoxCode->currentIndex(), -1);
      QCOMPARE(f->EditFolio->text(), QString());
      QCOMPARE(f->EditEndDvdNum->text(), QString());
      f->ButtonOK->click();
    });
    window().CmdNewFromMenuClick();
    QCOMPARE(dialogs().messageTexts(), QStringList{"Subject already exists !"});
    const qint64 id = selectedId();
    QVERIFY(id != source);
    // The second subject of volume 1003 gets order 2, giving the folder "1003-02" checked below;
    // the URLs were copied and the cleared box code is null.
    QCOMPARE(column(id, "num_ordre").toInt(), 2);
    QCOMPARE(column(id, "urls").toString(), QStringLiteral("https://a.example\r\nhttps://b.example"));
    QVERIFY(column(id, "code_conteneur").isNull());
    QVERIFY(QFileInfo(started_->common + QStringLiteral("1003/1003-02/Tax return")).isDir());
  }

  void secretDataAsksThePassword_data() {
    QTest::addColumn<bool>("edit");
    QTest::addColumn<bool>("right");
    QTest::newRow("new from, wrong password") << false << false;
    QTest::newRow("edit, wrong password") << true << false;
    QTest::newRow("new from, right password") << false << true;
    QTest::newRow("edit, right password") << true << true;
  }
  void secretDataAsksThePassword() {
    QFETCH(bool, edit);
    QFETCH(bool, right);
    started_->withCatalogue([](Connection& db) {
      // A password is set in config, so start-up asks for it through the form answered just below.
      test::execute(db, QStringLiteral("update config set qvo_password=:p1"), {hashPassword(QStringLiteral("S3cret"))});
    });
    const qint64 id = started_->addSubject({{"mots_cles", "Bank codes"}, {"volume", 1003}, {"num_ordre", 1}});
    dialogs().answerForm([](QObject* form) {  // the start-up password
      qobject_cast<TFormPassword*>(form)->EditPassword->setText(QStringLiteral("S3cret"));
      return int(QDialog::Accepted);
    });
    QVERIFY(started_->start());
    started_->withCatalogue([&](Connection& db) {
      test::execute(db, QStringLiteral("update qvo_data set secret_data=:p1 where id=:p2"),
                    {SealSecretData(QStringLiteral("PIN 1234")), id});
    });
    select(id);
    // Earlier entries are forgotten so the count at the end covers only this command: the password
    // form, and the editor after the right password.
    dialogs().forgetShown();
    dialogs().answerForm([right](QObject* form) {
      qobject_cast<TFormPassword*>(form)->EditPassword->setText(right ? QStringLiteral("S3cret") : QStringLiteral("wrong"));
      return int(QDialog::Accepted);
    });
    // The editor is answered only with the right password; after a wrong one no editor opens, and
    // cleanup would fail on an unused answer.
    if (right)
      answerEditor([](TFormNouveau* f) {
        QCOMPARE(f->MemoSecretData->toPlainText(), QStringLiteral("PIN 1234"));
        f->ButtonCancel->click();
      });
    if (edit)
      window().CmdEditerSujetMenuClick();
    else
      window().CmdNewFromMenuClick();
    // A wrong password opens nothing and says nothing.
    QCOMPARE(dialogs().shown().size(), right ? 2 : 1);
    QCOMPARE(dialogs().messageTexts(), QStringList());
    QCOMPARE(subjects(), 1);
  }

  // The editor's save refused because another program holds the catalogue:
  // the editor stays open with everything typed, nothing is stored (no row,
  // no folder); Retry once the other program let go stores it once.
  void aSaveRefusedByAHeldCatalogueKeepsTheEditor_data() {
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("create");  // "Create Folder :" of a new subject
    QTest::newRow("new subject") << false << "No";
    QTest::newRow("new subject with its folder") << false << "Yes";
    QTest::newRow("edited subject") << true << "";
  }
  void aSaveRefusedByAHeldCatalogueKeepsTheEditor() {
    QFETCH(bool, editing);
    QFETCH(QString, create);
    started_->busyTimeoutMs = 300;
    // The existing subject holds order 1, so a new subject's folder would be 1003-02.
    const qint64 existing = started_->addSubject({{"mots_cles", "Tax return"}, {"volume", 1003}, {"num_ordre", 1}});
    QVERIFY(started_->start());
    select(existing);
    const QString subjectFolder = started_->common + QStringLiteral("1003/1003-02");
    // While the holder exists the catalogue is held by another program, so the editor's save is
    // refused with the held message.
    test::CatalogueHolder holder(started_->catalogue->file());
    const QString held = QStringLiteral("The catalogue is in use by another program (%1). Close it and try again.")
                             .arg(started_->catalogue->file());
    // Answers go in order: Cancel to the first refusal keeps the editor open; Retry to the second
    // runs the check below and lets go, so the retried save goes through.
    dialogs().answerMessage(Cancel);
    dialogs().answerMessage(Retry, [&] {
      // Nothing was stored while the catalogue was held.
      QCOMPARE(subjects(), 1);
      QVERIFY(!QFileInfo::exists(subjectFolder));
      holder.letGo();
    });
    bool keptOpen = false, closedAfterRetry = false;
    QString keptKeywords, keptNotes;
    answerEditor([&](TFormNouveau* f) {
      f->show();
      if (!editing) fillNew(f, QStringLiteral("Car insurance"), QStringLiteral("2016"), create);
      f->MemoNotes->setPlainText(QStringLiteral("typed\nnotes"));
      f->ButtonOK->click();
      // After the first OK: still visible and not accepted, with the values read next still as
      // typed.
      keptOpen = f->isVisible() && f->result() != QDialog::Accepted;
      keptKeywords = f->EditMotsCles->text();
      keptNotes = f->MemoNotes->toPlainText();
      f->ButtonOK->click();
      // After the second OK the save was retried once the catalogue was free, and the editor
      // closed as accepted.
      closedAfterRetry = !f->isVisible() && f->result() == QDialog::Accepted;
    });
    if (editing)
      window().CmdEditerSujetMenuClick();
    else
      window().CmdNouveauSujetMenuClick();
    QVERIFY(keptOpen);
    QCOMPARE(keptKeywords, editing ? QStringLiteral("Tax return") : QStringLiteral("Car insurance"));
    QCOMPARE(keptNotes, QStringLiteral("typed\nnotes"));
    QVERIFY(closedAfterRetry);
    // Exactly two refusals, one for each OK; the last offered Retry and Cancel.
    QCOMPARE(dialogs().messageTexts(), (QStringList{held, held}));
    QCOMPARE(dialogs().shown().last().buttons, Retry | Cancel);
    QCOMPARE(subjects(), editing ? 1 : 2);
    const qint64 id = selectedId();
    QCOMPARE(id == existing, editing);
    // The notes were stored once, with "\r\n" between the lines; the folder exists only when "Yes"
    // was chosen.
    QCOMPARE(column(id, "notes").toString(), QStringLiteral("typed\r\nnotes"));
    QCOMPARE(QFileInfo::exists(subjectFolder + QStringLiteral("/Car insurance")), create == u"Yes");
  }

  void editRenamesTheContentFolder() {
    const qint64 id = started_->addSubject({{"mots_cles", "Tax return"}, {"volume", 1003}, {"num_ordre", 3}});
    const QString folder = started_->common + QStringLiteral("1003/1003-03");
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/Tax return")));
    QVERIFY(started_->start());
    select(id);
    // Unchanged keywords pass the duplicate test: the subject itself is left out.
    answerEditor([&](TFormNouveau* f) {
      QCOMPARE(f->windowTitle(), QStringLiteral("Edit subject"));
      QVERIFY(f->ComboCreateFolder->isHidden());
      QVERIFY(f->EditMotsCles->isEnabled());
      QCOMPARE(f->excludedId, QString::number(id));
      f->ButtonOK->click();
    });
    window().CmdEditerSujetMenuClick();
    QCOMPARE(dialogs().messageTexts(), QStringList());
    // Nothing renamed while the keywords stay the same.
    QCOMPARE(entries(folder), QStringList{"Tax return"});
    answerEditor([](TFormNouveau* f) {
      f->EditMotsCles->setText(QStringLiteral("Tax returns"));
      f->ButtonOK->click();
    });
    window().CmdEditerSujetMenuClick();
    QCOMPARE(column(id, "mots_cles").toString(), QStringLiteral("Tax returns"));
    // New keywords rename the content folder inside 1003-03; the subject stays selected and the
    // files panel lists the renamed folder.
    QCOMPARE(entries(folder), QStringList{"Tax returns"});
    QCOMPARE(selectedId(), id);
    QCOMPARE(window().filesPanel()->listedFolder(), folder + QStringLiteral("/Tax returns"));
    // A name already taken in the subject folder is never replaced.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/Old")));
    answerEditor([](TFormNouveau* f) {
      f->EditMotsCles->setText(QStringLiteral("Old"));
      f->ButtonOK->click();
    });
    window().CmdEditerSujetMenuClick();
    // Keywords matching an existing "Old" folder leave both folders as they were.
    QCOMPARE(entries(folder), (QStringList{"Old", "Tax returns"}));
  }

  void editArchivedSubjectKeepsItsFolder() {
    const qint64 id = started_->addSubject({{"mots_cles", "Tax return"}, {"volume", 1002}, {"num_ordre", 3}});
    // Volume 1002 lies under the archive base, not the common base.
    const QString folder = started_->archive + QStringLiteral("1002/1002-03");
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/Tax return")));
    QVERIFY(started_->start());
    select(id);
    answerEditor([](TFormNouveau* f) {
      QCOMPARE(f->duplicateVolume, QStringLiteral("1002"));
      f->EditMotsCles->setText(QStringLiteral("Taxes"));
      f->ButtonOK->click();
    });
    window().CmdEditerSujetMenuClick();
    QCOMPARE(column(id, "mots_cles").toString(), QStringLiteral("Taxes"));
    // In the archive the folder keeps its old name after the keywords change; the volume button
    // shows 1002 and the files panel lists the subject folder itself.
    QCOMPARE(entries(folder), QStringList{"Tax return"});
    QCOMPARE(window().searchPanel()->JvArrowButtonVolumes->caption(), QStringLiteral("1002"));
    QCOMPARE(selectedId(), id);
    QCOMPARE(window().filesPanel()->listedFolder(), folder);
  }

  void editCataloguedSubjectKeepsItsKeywords() {
    // A catalogued folder's name may hold what the editor refuses in typed keywords.
    const qint64 id = started_->addSubject({{"mots_cles", " Scans: 2015 "}, {"volume", 1003}, {"num_ordre", 2},
                                            {"source", "Folder"}});
    const QString folder = started_->common + QStringLiteral("1003/1003-02");
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/ Scans: 2015 ")));
    QVERIFY(started_->start());
    select(id);
    answerEditor([](TFormNouveau* f) {
      // A subject with source "Folder" cannot have its keywords typed, so the leading space and
      // the colon stay untouched.
      QVERIFY(!f->EditMotsCles->isEnabled());
      f->EditAnnee->setText(QStringLiteral("2015"));
      f->ButtonOK->click();
    });
    window().CmdEditerSujetMenuClick();
    QCOMPARE(dialogs().messageTexts(), QStringList());
    QCOMPARE(column(id, "mots_cles").toString(), QStringLiteral(" Scans: 2015 "));
    // The other fields are still saved: the year is stored while the keywords and folder name are
    // kept.
    QCOMPARE(column(id, "annee").toInt(), 2015);
    QCOMPARE(entries(folder), QStringList{" Scans: 2015 "});
  }

  void editWithoutResultsDoesNothing() {
    QVERIFY(started_->start());
    // With no results selected, neither command opens any window.
    window().CmdEditerSujetMenuClick();
    window().CmdNewFromMenuClick();
    QCOMPARE(dialogs().shown().size(), 0);
  }

  void validationWindow() {
    const qint64 other = started_->addSubject({{"mots_cles", "Tax return"}, {"volume", 1003}, {"num_ordre", 4}});
    QVERIFY(started_->start());
    TFormValidateSubject* v = started_->app->FormValidateSubject;
    QCOMPARE(v->windowTitle(), QStringLiteral("Quarvo - Validate Subject"));
    QCOMPARE(v->ButtonCheck->text(), QStringLiteral("Check existing subjects"));
    QVERIFY(v->ButtonCheck->isDefault());
    dialogs().answerMessage(Ok);  // "Set subject name please !" when it opens on an empty editor
    dialogs().answerMessage(Ok);  // "Set subject year please !"
    dialogs().answerMessage(Ok);  // "Same subject already exists !"
    // The validation window is opened from the editor's Validate button, and its script runs
    // inside that click.
    answerEditor([&](TFormNouveau* f) {
      answer<TFormValidateSubject>([](TFormValidateSubject* w) {
        QVERIFY(w->EditSubject->isEnabled());
        QCOMPARE(w->GridSimilar->model()->rowCount(), 0);
        w->EditSubject->setText(QStringLiteral("  tax RETURN "));
        // No year yet: "Set subject year please !" and the grid stays empty.
        w->ButtonCheck->click();  // no year yet
        QCOMPARE(w->GridSimilar->model()->rowCount(), 0);
        w->EditYear->setText(QStringLiteral("2014"));
        w->ButtonCheck->click();
        // The subject text is trimmed, and the search ignores case, finding "Tax return" of 2014
        // for "tax RETURN".
        QCOMPARE(w->EditSubject->text(), QStringLiteral("tax RETURN"));
        QCOMPARE(w->GridSimilar->model()->rowCount(), 1);
        QStringList titles, row;
        for (int c = 0; c < 6; ++c) {
          titles << w->GridSimilar->model()->headerData(c, Qt::Horizontal).toString();
          row << w->GridSimilar->model()->index(0, c).data().toString();
        }
        QCOMPARE(titles, (QStringList{"Code", "Subject", "Year", "Category", "Author", "To"}));
        // The code column joins volume and order, here 1003 and 4 as "1003-04".
        QCOMPARE(row, (QStringList{"1003-04", "Tax return", "2014", "Tax", "Bank", "State"}));
        w->ButtonValidate->click();
        // Validating a subject that already exists shows "Same subject already exists !" and keeps
        // the window open.
        QCOMPARE(w->result(), int(QDialog::Rejected));
        // The found subject's folder opened from the grid.
        emit w->GridSimilar->doubleClicked(w->GridSimilar->model()->index(0, 0));
        w->EditYear->setText(QStringLiteral("2015"));
        // With 2015 nothing matches, so the window validates and hands the name and year to the
        // editor.
        w->ButtonValidate->click();
      });
      f->ButtonValidate->click();
      // What was validated is now in the editor.
      QCOMPARE(f->EditMotsCles->text(), QStringLiteral("tax RETURN"));
      QCOMPARE(f->EditAnnee->text(), QStringLiteral("2015"));
      f->ButtonCancel->click();
    });
    window().CmdNouveauSujetMenuClick();
    QCOMPARE(dialogs().messageTexts(),
             (QStringList{"Set subject name please !", "Set subject year please !", "Same subject already exists !"}));
    QCOMPARE(started_->services->shell->opened,
             QList<QUrl>{QUrl::fromLocalFile(started_->common + QStringLiteral("1003/1003-04"))});
    // The subject is only there to be found; its id is not read.
    Q_UNUSED(other);
  }

  void validationOfACataloguedSubject() {
    // Source "File" marks the subject as catalogued, so its name cannot be typed in the validation
    // window.
    const qint64 id = started_->addSubject({{"mots_cles", "Scans"}, {"volume", 1003}, {"num_ordre", 2}, {"source", "File"}});
    QVERIFY(started_->start());
    select(id);
    answerEditor([this](TFormNouveau* f) {
      answer<TFormValidateSubject>([](TFormValidateSubject* w) {
        // Run when it opened: the subject itself is left out of what is found.
        QVERIFY(!w->EditSubject->isEnabled());
        QCOMPARE(w->EditSubject->text(), QStringLiteral("Scans"));
        QCOMPARE(w->GridSimilar->model()->rowCount(), 0);
        w->ButtonCancel->click();
      });
      f->ButtonValidate->click();
      f->ButtonCancel->click();
    });
    window().CmdEditerSujetMenuClick();
    QCOMPARE(dialogs().messageTexts(), QStringList());
  }
};

QVO_TEST_MAIN(SubjectEditorTest)
#include "tst_subjecteditor.moc"
