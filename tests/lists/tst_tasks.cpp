// Tasks in the running program: the editor and its checks, new, edit,
// delete, done and undone with their follow-up rules and messages, the order
// of the task list, the required objects pane and the places window from the
// editor's "..." button.
#include "startedapp.h"
#include "testmain.h"

#include "lists/formnewtask.h"
#include "lists/referencewindows.h"
#include "lists/tasks.h"
#include "search/searcher.h"
#include "shell/mainmenus.h"
#include "shell/searchpanel.h"
#include "shell/subjectpanes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace qvo;

namespace {

// What is typed into the task editor, or what the editor showed when it opened.
struct Typed {
  QString text = {};
  // -1 leaves no importance selected.
  int importance = -1;  // item index
  QString place = {};   // empty: none chosen
  QString objects = {};
};

}  // namespace

class TasksTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::StartedApp> started_;
  // Ids of the three subjects made in init(); deleted_ is the one marked with supprime -1.
  qint64 taxes_ = 0, car_ = 0, deleted_ = 0;

  TFormMain& window() { return started_->window(); }
  test::ScriptedDialogs& dialogs() { return started_->dialogs(); }
  TDataModule1& data() { return started_->data(); }
  // Reads one value from the program's own catalogue connection, with :p1 style parameters.
  QVariant sql(const QString& text, const QVariantList& values = {}) {
    return test::value(data().ADOConnection1, text, values);
  }
  // Runs a search as a user would: keywords typed, then the search button clicked.
  void search(const QString& keywords) {
    window().searchPanel()->EditKeyWord->setText(keywords);
    QTest::mouseClick(window().searchPanel()->CmdRechercher, Qt::LeftButton);
  }
  // Menu commands are reached through their QAction object names.
  void trigger(const char* name) { window().findChild<QAction*>(QString::fromUtf8(name))->trigger(); }
  // The editor filled and confirmed; what it showed first is kept.
  void answerEditor(const Typed& t, QString* caption = nullptr, Typed* shown = nullptr, QString* subject = nullptr) {
    // Queues an answer for a form the program opens; it returns 0 at once for any form other than
    // the editor, and otherwise the editor's result after OK.
    dialogs().answerForm([=](QObject* form) {
      auto* w = qobject_cast<TFormNewTask*>(form);
      if (w == nullptr) return 0;
      if (caption) *caption = w->windowTitle();
      if (subject) *subject = w->EditSujet->text();
      if (shown) {
        shown->text = w->EditTask->text();
        shown->importance = w->ComboBoxImportance->currentIndex();
        // An index of -1 means no place is chosen and is reported as an empty string.
        shown->place = w->ComboLieu->currentIndex() >= 0 ? w->ComboLieu->currentText() : QString();
        shown->objects = w->EditObjetsRequis->toPlainText();
      }
      w->EditTask->setText(t.text);
      w->ComboBoxImportance->setCurrentIndex(t.importance);
      // findText gives -1 for an empty or unknown place, which leaves the editor with no place
      // chosen.
      w->ComboLieu->setCurrentIndex(w->ComboLieu->findText(t.place));
      w->EditObjetsRequis->setPlainText(t.objects);
      // When a check refuses the input, OK leaves the editor open and its result 0.
      w->ButtonOK->click();
      return w->result();
    });
  }
  QString currentTask() {
    const Statement& t = *data().liste_taches;
    // Empty when the task query is closed or has no rows.
    return t.Active() && !t.IsEmpty() ? t.FieldByName(QStringLiteral("tache")).asString() : QString();
  }
  QStringList taskList() {
    QStringList out;
    const Statement& t = *data().liste_taches;
    if (!t.Active()) return out;
    // Reads the task text of every row, in the query's order.
    const int col = t.rows().columnIndex(u"tache");
    for (int r = 0; r < t.RecordCount(); ++r) out << t.rows().text(r, col);
    return out;
  }
  // Follow-up is stored as -1 for true, the way addTask below also writes a done task.
  bool followed(qint64 id) { return sql(QStringLiteral("select suivi from qvo_data where id=:p1"), {id}).toInt() == -1; }
  // Inserts a task straight into the catalogue, bypassing the editor; its objects text is "objects
  // of " followed by the task text, and done is written as -1, undone as 0.
  void addTask(qint64 subject, const QString& text, const QString& importance, const QVariant& place,
               bool done = false) {
    test::execute(data().ADOConnection1,
                  QStringLiteral("insert into taches(tache, id_sujet, importance, lieu, objets_requis, terminee) "
                                 "values (:p1, :p2, :p3, :p4, :p5, :p6)"),
                  {text, subject, importance, place, QStringLiteral("objects of ") + text, done ? -1 : 0});
  }
  void selectTask(const QString& text) {
    // The grid row is taken from the task query's row index, so grid and query must list tasks in
    // the same order; the comparison after selecting confirms the query's current row followed the
    // grid.
    const int row = int(taskList().indexOf(text));
    QVERIFY(row >= 0);
    window().panes()->JvDBGridTasks->selectRow(row);
    QCOMPARE(currentTask(), text);
  }

 private slots:
  void init() {
    // A fresh program for each test, on a catalogue given three places and three subjects before
    // start().
    started_ = std::make_unique<test::StartedApp>();
    // Every test starts with three places, HOME, OFFICE and BANK.
    started_->withCatalogue(
        [](Connection& db) { db.execute(QStringLiteral("insert into lieux(lieu) values ('HOME'), ('OFFICE'), ('BANK');")); });
    taxes_ = started_->addSubject({{"mots_cles", "Tax return"}, {"volume", 1003}, {"num_ordre", 1}});
    car_ = started_->addSubject({{"mots_cles", "Car papers"}, {"volume", 1003}, {"num_ordre", 2}});
    // All three subjects sit in volume 1003; Old return is marked deleted with supprime -1.
    deleted_ = started_->addSubject({{"mots_cles", "Old return"}, {"supprime", -1}, {"volume", 1003}, {"num_ordre", 3}});
    QVERIFY(started_->start());
  }
  void cleanup() {
    // Every queued dialog answer must have been used by the test.
    QVERIFY(dialogs().unanswered().isEmpty());
    started_.reset();
  }

  void aNewTaskPutsItsSubjectUnderFollowUp() {
    // A search for tax makes Tax return the current subject the editor opens for.
    search(QStringLiteral("tax"));
    QVERIFY(!followed(taxes_));
    QString caption, subject;
    Typed shown;
    // Importance index 1 is stored as B; the two object lines keep their line break.
    answerEditor({QStringLiteral("Pay the balance"), 1, QStringLiteral("BANK"), QStringLiteral("cheque book\nID card")},
                 &caption, &shown, &subject);
    trigger("CmdNewTaskMenu");
    QCOMPARE(caption, QStringLiteral("Quarvo - New Task for subject"));
    QCOMPARE(subject, QStringLiteral("Tax return"));
    // A new task opens with every field empty and no importance or place chosen.
    QCOMPARE(shown.text, QString());
    QCOMPARE(shown.importance, -1);
    QCOMPARE(shown.place, QString());
    QCOMPARE(shown.objects, QString());
    QVERIFY(dialogs().messageTexts().isEmpty());
    // Importance, place, objects and terminee are read back joined by '/': index 1 became B, and
    // terminee 0 means undone.
    QCOMPARE(sql(QStringLiteral("select importance||'/'||lieu||'/'||objets_requis||'/'||terminee from taches where id_sujet=:p1"),
                 {taxes_})
                 .toString(),
             QStringLiteral("B/BANK/cheque book\nID card/0"));
    QVERIFY(followed(taxes_));
    // The search ran again: the subject shows as followed, with its new task
    // selected and what it requires beside it.
    QCOMPARE(started_->results().FieldByName(QStringLiteral("id")).asInt64(), taxes_);
    QVERIFY(started_->results().FieldByName(QStringLiteral("suivi")).asBoolean());
    QCOMPARE(currentTask(), QStringLiteral("Pay the balance"));
    QCOMPARE(window().panes()->DBMemoObjetsRequis->toPlainText(), QStringLiteral("cheque book\nID card"));
  }

  void theEditorChecksItsInputsInOrder_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("importance");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("noPlaces");  // the places list is empty
    // Each row gets one field further than the one before: no text, then no importance, then no
    // place; the last clears the place list, which changes the message and moves focus to the
    // "..." button.
    QTest::newRow("nothing") << "" << -1 << ""
                             << "Invalid input for task !\nThe task is missing: type it in \"Task :\"." << "EditTask"
                             << false;
    // Focus goes to the first field that fails, named here by its object name.
    QTest::newRow("no importance")
        << "Call" << -1 << ""
        << "Invalid input for importance !\nNo importance is chosen in \"Importance :\": choose one."
        << "ComboBoxImportance" << false;
    QTest::newRow("no place") << "Call" << 0 << ""
                              << "Invalid input for place !\nNo place is chosen in \"Place :\": choose one, or add "
                                 "one with the \"...\" button beside it."
                              << "ComboLieu" << false;
    QTest::newRow("no place in the list") << "Call" << 0 << ""
                                          << "Invalid input for place !\nThe list of places is empty: add a place "
                                             "with the \"...\" button beside \"Place :\"."
                                          << "CmdNewPlace" << true;
  }
  void theEditorChecksItsInputsInOrder() {
    QFETCH(QString, text);
    QFETCH(int, importance);
    QFETCH(QString, place);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(bool, noPlaces);
    search(QStringLiteral("tax"));
    bool stayedOpen = false;
    QString focused;
    dialogs().answerForm([&](QObject* form) {
      auto* w = qobject_cast<TFormNewTask*>(form);
      // Shown so the editor's widgets can take focus; processEvents below lets the focus change
      // settle before it is read.
      w->show();
      w->EditTask->setText(text);
      w->ComboBoxImportance->setCurrentIndex(importance);
      w->ComboLieu->setCurrentIndex(w->ComboLieu->findText(place));
      if (noPlaces) w->ComboLieu->clear();
      w->ButtonOK->click();
      // Still visible with result 0 means OK was refused.
      stayedOpen = w->isVisible() && w->result() == 0;
      QApplication::processEvents();
      if (QWidget* f = w->focusWidget()) focused = f->objectName();
      w->hide();
      return 0;
    });
    trigger("CmdNewTaskMenu");
    QVERIFY(stayedOpen);
    QCOMPARE(focused, focus);
    QCOMPARE(dialogs().messageTexts(), QStringList{message});
    QCOMPARE(dialogs().shown().last().caption, QStringLiteral("Quarvo"));
    QCOMPARE(sql(QStringLiteral("select count(*) from taches")).toInt(), 0);
    // A refused editor leaves the subject without follow-up.
    QVERIFY(!followed(taxes_));
  }

  void aTaskTextHoldsAtMostFiftyCharacters() {
    // The editor is used directly from the app, without opening it through a menu.
    TFormNewTask* editor = started_->app->FormNewTask;
    editor->EditTask->clear();
    // 60 typed characters, of which the editor keeps 50.
    QTest::keyClicks(editor->EditTask, QString(60, u'x'));
    QCOMPARE(editor->EditTask->text(), QString(50, u'x'));
  }

  void theSameTextTwiceForOneSubjectIsRefused() {
    search(QStringLiteral("tax"));
    // The first Pay, importance index 0 at HOME, is stored.
    answerEditor({QStringLiteral("Pay"), 0, QStringLiteral("HOME")});
    trigger("CmdNewTaskMenu");
    // Lower-case pay is refused as a duplicate of Pay, so the check ignores case.
    answerEditor({QStringLiteral("pay"), 2, QStringLiteral("OFFICE")});
    trigger("CmdNewTaskMenu");
    QCOMPARE(dialogs().messageTexts(), QStringList{"Fail ! Task seems to exist !"});
    // The duplicate message comes as a critical error with its own caption.
    QCOMPARE(dialogs().shown().last().caption, QStringLiteral("Quarvo - Error"));
    QCOMPARE(dialogs().shown().last().icon, MsgIcon::Critical);
    QCOMPARE(sql(QStringLiteral("select count(*) from taches")).toInt(), 1);
    // The same text for another subject is accepted.
    search(QStringLiteral("car"));
    answerEditor({QStringLiteral("Pay"), 0, QStringLiteral("HOME")});
    trigger("CmdNewTaskMenu");
    // Pay for Car papers is the second task and puts that subject under follow-up.
    QCOMPARE(sql(QStringLiteral("select count(*) from taches")).toInt(), 2);
    QVERIFY(followed(car_));
  }

  // A task refused because another program holds the catalogue: the editor
  // stays open with everything typed, nothing is stored; Retry once the
  // other program let go stores it and closes the editor.
  void aTaskRefusedByAHeldCatalogueKeepsTheEditor_data() {
    QTest::addColumn<bool>("editing");
    QTest::newRow("new task") << false;
    QTest::newRow("edited task") << true;
  }
  void aTaskRefusedByAHeldCatalogueKeepsTheEditor() {
    QFETCH(bool, editing);
    // The program again, waiting only a moment for another program.
    started_->app.reset();
    started_->busyTimeoutMs = 300;
    QVERIFY(started_->start());
    // For the edit case the task to change must exist and be selected before the catalogue is
    // held.
    if (editing) addTask(taxes_, QStringLiteral("Call"), QStringLiteral("C"), QStringLiteral("OFFICE"));
    search(QStringLiteral("tax"));
    if (editing) selectTask(QStringLiteral("Call"));
    // The holder keeps the catalogue file busy until letGo() is called.
    test::CatalogueHolder holder(started_->catalogue->file());
    const QString held = QStringLiteral("The catalogue is in use by another program (%1). Close it and try again.")
                             .arg(started_->catalogue->file());
    // Answers are used in order: the first OK meets the held catalogue and Cancel, which leaves
    // the editor open; the second OK meets it again and Retry, whose callback checks nothing is
    // stored yet and releases the file, so the task is saved and the editor closes.
    dialogs().answerMessage(Cancel);
    dialogs().answerMessage(Retry, [&] {
      QCOMPARE(sql(QStringLiteral("select count(*) from taches where tache='Pay the balance'")).toInt(), 0);
      holder.letGo();
    });
    bool keptOpen = false, closedAfterRetry = false;
    QString kept;
    dialogs().answerForm([&](QObject* form) {
      auto* w = qobject_cast<TFormNewTask*>(form);
      w->show();
      w->EditTask->setText(QStringLiteral("Pay the balance"));
      w->ComboBoxImportance->setCurrentIndex(1);
      w->ComboLieu->setCurrentIndex(w->ComboLieu->findText(QStringLiteral("BANK")));
      w->EditObjetsRequis->setPlainText(QStringLiteral("cheque book"));
      w->ButtonOK->click();
      keptOpen = w->isVisible() && w->result() != QDialog::Accepted;
      kept = QStringList{w->EditTask->text(), w->ComboBoxImportance->currentText(), w->ComboLieu->currentText(),
                         w->EditObjetsRequis->toPlainText()}
                 .join(u'/');
      w->ButtonOK->click();
      closedAfterRetry = !w->isVisible() && w->result() == QDialog::Accepted;
      return w->result();
    });
    // The same flow runs from New task or Edit task depending on the data row.
    trigger(editing ? "CmdEditTaskMenu" : "CmdNewTaskMenu");
    QVERIFY(keptOpen);
    // The importance is compared by the combo's own text at index 1.
    const QString importance = started_->app->FormNewTask->ComboBoxImportance->itemText(1);
    QCOMPARE(kept, QStringLiteral("Pay the balance/%1/BANK/cheque book").arg(importance));
    QVERIFY(closedAfterRetry);
    // Two held messages, one per OK.
    QCOMPARE(dialogs().messageTexts(), (QStringList{held, held}));
    QCOMPARE(dialogs().shown().last().buttons, Retry | Cancel);
    QCOMPARE(sql(QStringLiteral("select lieu||'/'||objets_requis from taches where tache='Pay the balance'"))
                 .toString(),
             QStringLiteral("BANK/cheque book"));
    QCOMPARE(sql(QStringLiteral("select count(*) from taches")).toInt(), 1);
    // Only a new task is checked for starting follow-up.
    if (!editing) QVERIFY(followed(taxes_));
    // Afterwards the saved task is the current row of the task list.
    QCOMPARE(currentTask(), QStringLiteral("Pay the balance"));
  }

  void cancellingTheEditorChangesNothing() {
    search(QStringLiteral("tax"));
    dialogs().answerForm([](QObject* form) {
      auto* w = qobject_cast<TFormNewTask*>(form);
      w->EditTask->setText(QStringLiteral("Never"));
      w->ComboBoxImportance->setCurrentIndex(0);
      // Text, importance and place are all set, so only Cancel keeps the task out.
      w->ComboLieu->setCurrentIndex(0);
      w->ButtonCancel->click();
      return w->result();
    });
    trigger("CmdNewTaskMenu");
    QCOMPARE(sql(QStringLiteral("select count(*) from taches")).toInt(), 0);
    QVERIFY(!followed(taxes_));
  }

  void editingATask() {
    // Two tasks, so renaming Call to Sign later hits the duplicate check.
    addTask(taxes_, QStringLiteral("Call"), QStringLiteral("C"), QStringLiteral("OFFICE"));
    addTask(taxes_, QStringLiteral("Sign"), QStringLiteral("A"), QStringLiteral("HOME"));
    search(QStringLiteral("tax"));
    selectTask(QStringLiteral("Call"));
    QString caption, subject;
    Typed shown;
    // Importance index 3 is stored as D.
    answerEditor({QStringLiteral("Call back"), 3, QStringLiteral("HOME"), QStringLiteral("phone")}, &caption, &shown,
                 &subject);
    trigger("CmdEditTaskMenu");
    QCOMPARE(caption, QStringLiteral("Quarvo - Update selected task"));
    QCOMPARE(subject, QStringLiteral("Tax return"));
    QCOMPARE(shown.text, QStringLiteral("Call"));
    // The stored C opens as index 2: items 0 to 3 stand for A to D.
    QCOMPARE(shown.importance, 2);
    QCOMPARE(shown.place, QStringLiteral("OFFICE"));
    QCOMPARE(shown.objects, QStringLiteral("objects of Call"));
    QCOMPARE(sql(QStringLiteral("select importance||'/'||lieu||'/'||objets_requis from taches where tache='Call back'"))
                 .toString(),
             QStringLiteral("D/HOME/phone"));
    // The edited task stays the current row under its new text.
    QCOMPARE(currentTask(), QStringLiteral("Call back"));
    // Renamed to the text of another task of the subject: refused.
    answerEditor({QStringLiteral("Sign"), 0, QStringLiteral("HOME")});
    trigger("CmdEditTaskMenu");
    QCOMPARE(dialogs().messageTexts(), QStringList{"Fail ! Task seems to exist !"});
    // Call back keeps its text after the refused rename.
    QCOMPARE(sql(QStringLiteral("select count(*) from taches where tache='Call back'")).toInt(), 1);
  }

  void aTaskWhosePlaceIsGoneOpensWithNoPlace() {
    // A task stored with a null place.
    addTask(taxes_, QStringLiteral("Old habit"), QStringLiteral("B"), QVariant());
    search(QStringLiteral("tax"));
    Typed shown;
    QStringList messages;
    dialogs().answerForm([&](QObject* form) {
      auto* w = qobject_cast<TFormNewTask*>(form);
      shown.place = w->ComboLieu->currentIndex() >= 0 ? w->ComboLieu->currentText() : QStringLiteral("<none>");
      w->ButtonOK->click();  // asks for a place
      messages = dialogs().messageTexts();
      // Once BANK is chosen, the second OK is accepted and stores it.
      w->ComboLieu->setCurrentIndex(w->ComboLieu->findText(QStringLiteral("BANK")));
      w->ButtonOK->click();
      return w->result();
    });
    trigger("CmdEditTaskMenu");
    QCOMPARE(shown.place, QStringLiteral("<none>"));
    QCOMPARE(messages, QStringList{"Invalid input for place !\nNo place is chosen in \"Place :\": choose one, or add "
                                   "one with the \"...\" button beside it."});
    QCOMPARE(sql(QStringLiteral("select lieu from taches where tache='Old habit'")).toString(), QStringLiteral("BANK"));
  }

  void deletingATaskAsksFirst() {
    addTask(taxes_, QStringLiteral("Shred"), QStringLiteral("D"), QStringLiteral("HOME"));
    search(QStringLiteral("tax"));
    // No is answered first, so the task must still be listed after the first delete.
    dialogs().answerMessage(No);
    trigger("CmdDeleteTaskMenu");
    const test::Shown& q = dialogs().shown().last();
    QCOMPARE(q.text, QStringLiteral("Delete task ?"));
    QCOMPARE(q.caption, QStringLiteral("Quarvo - Delete"));
    QCOMPARE(q.icon, MsgIcon::Question);
    QCOMPARE(q.buttons, int(Yes | No));
    QCOMPARE(q.defaultButton, No);
    QCOMPARE(taskList(), QStringList{"Shred"});
    dialogs().answerMessage(Yes);
    trigger("CmdDeleteTaskMenu");
    QVERIFY(taskList().isEmpty());
    // Yes removes the task from both the list and the catalogue.
    QCOMPARE(sql(QStringLiteral("select count(*) from taches")).toInt(), 0);
  }

  void doneAndUndoneWithFollowUp() {
    addTask(taxes_, QStringLiteral("File"), QStringLiteral("A"), QStringLiteral("HOME"));
    addTask(taxes_, QStringLiteral("Archive"), QStringLiteral("B"), QStringLiteral("HOME"));
    // Follow-up switched on directly in the catalogue before the search.
    test::execute(data().ADOConnection1, QStringLiteral("update qvo_data set suivi=-1 where id=:p1"), {taxes_});
    search(QStringLiteral("tax"));
    selectTask(QStringLiteral("Archive"));
    // Marking Archive done keeps it as the current row, now with terminee true.
    trigger("CmdDisableTaskMenu");
    QCOMPARE(currentTask(), QStringLiteral("Archive"));
    QVERIFY(data().liste_taches->FieldByName(QStringLiteral("terminee")).asBoolean());
    QVERIFY(hasUndoneTasks(data(), taxes_));  // "File" is still to do
    selectTask(QStringLiteral("File"));
    trigger("CmdDisableTaskMenu");
    // The last task done leaves the follow-up as it was; nothing is undone now.
    QVERIFY(followed(taxes_));
    QVERIFY(!hasUndoneTasks(data(), taxes_));
    // Follow-up ended by hand, then a task set undone: followed again.
    test::execute(data().ADOConnection1, QStringLiteral("update qvo_data set suivi=0 where id=:p1"), {taxes_});
    selectTask(QStringLiteral("Archive"));
    trigger("CmdEnableTaskMenu");
    QVERIFY(followed(taxes_));
    QVERIFY(hasUndoneTasks(data(), taxes_));
    // The search results were refreshed to show the subject followed again.
    QCOMPARE(started_->results().FieldByName(QStringLiteral("id")).asInt64(), taxes_);
    QVERIFY(started_->results().FieldByName(QStringLiteral("suivi")).asBoolean());
    QCOMPARE(currentTask(), QStringLiteral("Archive"));
    QVERIFY(!data().liste_taches->FieldByName(QStringLiteral("terminee")).asBoolean());
    // Done and undone show no message at all.
    QVERIFY(dialogs().shown().isEmpty());
  }

  void subjectsInTheTrashTakeNoNewOrReopenedTask() {
    addTask(deleted_, QStringLiteral("Done long ago"), QStringLiteral("A"), QStringLiteral("HOME"), true);
    // Deleted subjects must be shown for the search to find Old return.
    trigger("CmdViewDeletedSubjectsMenu");
    search(QStringLiteral("old"));
    QCOMPARE(started_->found(), QStringList{"Old return"});
    // Both New task and setting its done task undone are refused with the same message.
    trigger("CmdNewTaskMenu");
    trigger("CmdEnableTaskMenu");
    QCOMPARE(dialogs().messageTexts(),
             (QStringList{"Aborted. This subject is deleted !", "Aborted. This subject is deleted !"}));
    QCOMPARE(dialogs().shown().last().caption, QStringLiteral("Quarvo"));
    // The task stays done (-1) and the subject gets no follow-up.
    QVERIFY(sql(QStringLiteral("select terminee from taches")).toInt() == -1);
    QVERIFY(!followed(deleted_));
  }

  void commandsDoNothingWithoutASubjectOrTask() {
    // First with no search run, so no subject is current.
    for (const char* name : {"CmdNewTaskMenu", "CmdEditTaskMenu", "CmdDeleteTaskMenu", "CmdDisableTaskMenu",
                             "CmdEnableTaskMenu"})
      trigger(name);
    search(QStringLiteral("car"));  // a subject without tasks
    for (const char* name : {"CmdEditTaskMenu", "CmdDeleteTaskMenu", "CmdDisableTaskMenu", "CmdEnableTaskMenu"})
      trigger(name);
    // None of these commands shows any message or form.
    QVERIFY(dialogs().shown().isEmpty());
  }

  void theTaskListIsInImportancePlaceAndTextOrder() {
    addTask(taxes_, QStringLiteral("z last of A"), QStringLiteral("A"), QStringLiteral("OFFICE"));
    addTask(taxes_, QStringLiteral("d task"), QStringLiteral("D"), QStringLiteral("BANK"));
    addTask(taxes_, QStringLiteral("b task"), QStringLiteral("B"), QStringLiteral("BANK"));
    addTask(taxes_, QStringLiteral("a home"), QStringLiteral("A"), QStringLiteral("HOME"));
    addTask(taxes_, QStringLiteral("a bank"), QStringLiteral("A"), QStringLiteral("BANK"));
    addTask(taxes_, QStringLiteral("a bank 2"), QStringLiteral("A"), QStringLiteral("BANK"));
    search(QStringLiteral("tax"));
    // Importance first, then place, then text: the A tasks at BANK, HOME and OFFICE come before B
    // and D.
    QCOMPARE(taskList(), (QStringList{"a bank", "a bank 2", "a home", "z last of A", "b task", "d task"}));
  }

  void whileTheSessionEndsTheEditorClosesWithoutChecks() {
    search(QStringLiteral("tax"));
    // With ShutdownPending set, OK closes the editor without the input checks and nothing is
    // stored, even though no importance or place was chosen.
    started_->app->ShutdownPending = true;
    dialogs().answerForm([](QObject* form) {
      auto* w = qobject_cast<TFormNewTask*>(form);
      w->EditTask->setText(QStringLiteral("half typed"));
      w->ButtonOK->click();
      return w->result();
    });
    trigger("CmdNewTaskMenu");
    // No message at all, not even for the missing importance.
    QVERIFY(dialogs().messageTexts().isEmpty());
    QCOMPARE(sql(QStringLiteral("select count(*) from taches")).toInt(), 0);
    // A complete entry is still stored while ShutdownPending stays set.
    answerEditor({QStringLiteral("Whole"), 0, QStringLiteral("HOME")});
    trigger("CmdNewTaskMenu");
    QCOMPARE(sql(QStringLiteral("select count(*) from taches")).toInt(), 1);
    started_->app->ShutdownPending = false;
  }

  void theDotsButtonOpensThePlacesWindow() {
    search(QStringLiteral("tax"));
    QStringList places;
    QString hint;
    dialogs().answerForm([&](QObject* form) {
      auto* w = qobject_cast<TFormNewTask*>(form);
      hint = w->CmdNewPlace->toolTip();
      w->ComboLieu->setCurrentIndex(w->ComboLieu->findText(QStringLiteral("BANK")));
      // The "..." button opens the places window, answered by the second queued callback, which
      // adds garage; the place list is then read back.
      w->CmdNewPlace->click();
      for (int i = 0; i < w->ComboLieu->count(); ++i) places << w->ComboLieu->itemText(i);
      places << w->ComboLieu->currentText();
      return 0;
    });
    dialogs().answerForm([](QObject* form) {
      auto* w = qobject_cast<TFormLieux*>(form);
      if (w == nullptr) return 0;
      w->EditLieu->setText(QStringLiteral("garage"));
      w->ButtonAdd->click();
      return 1;
    });
    trigger("CmdNewTaskMenu");
    QCOMPARE(hint, QStringLiteral("New place"));
    // The new place comes back in capitals and in sorted order, and BANK, chosen before the click,
    // is still current.
    QCOMPARE(places, (QStringList{"BANK", "GARAGE", "HOME", "OFFICE", "BANK"}));
  }

  void importanceItems() {
    // Item order fixes the importance letters: index 0 is A, index 3 is D.
    QCOMPARE(qvo::importanceItems(), (QStringList{"A : Important And Urgent", "B : Important And Not Urgent",
                                                  "C: Not Important And Urgent", "D: Not Important And Not Urgent"}));
  }
};

QVO_TEST_MAIN(TasksTest)
#include "tst_tasks.moc"
