// The protection of the running program: the view levels by F5, F6 and F7
// with their password rules, colours and menus; the lock with its three
// tries; the password change and its two messages; "Show SD..." and its
// window; a catalogue of the old program started with its own password and
// secrets; nothing of a secret or a password reaching the clipboard.
#include "legacyforms.h"
#include "startedapp.h"
#include "testmain.h"

#include "platform/processguard.h"
#include "protection/formpassword.h"
#include "protection/formpasswordchange.h"
#include "protection/formsecretdata.h"
#include "protection/password.h"
#include "protection/secretdata.h"
#include "protection/secretkeys.h"
#include "search/searcher.h"
#include "shell/ledlight.h"
#include "shell/mainmenus.h"
#include "shell/searchpanel.h"
#include "shell/subjectpanes.h"
#include "subjects/formnouveau.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSystemTrayIcon>

using namespace qvo;

namespace {

// The non-ASCII letter goes through the password path; levelsWithAPassword's wrong answer differs
// only in the case of its first letter, so the check must be case-sensitive.
const QString kPassword = QStringLiteral("Clé 2024!");
// Three lines joined by \n; showSecretData compares the shown text exactly, line breaks included.
const QString kSecret = QStringLiteral("Account 0042 1789\nPIN 5521\nLocker B-12");

QStringList values(const QMenu* menu) { return test::StartedApp::menuValues(menu); }

}  // namespace

// Each test builds a fresh started program through start or prepare. cleanup then checks that
// every scripted dialog answer was used, drops the program and forgets the password key, so no
// level or key carries over into the next test.
class ProtectionWindowsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::StartedApp> started_;
  qint64 privateSubject_ = 0;
  qint64 freeSubject_ = 0;
  // The id of the subject sealed in prepare; tests use it to check the row on screen and to read
  // its stored secret back.
  qint64 secretSubject_ = 0;

  TFormMain& window() { return started_->window(); }
  test::ScriptedDialogs& dialogs() { return started_->dialogs(); }
  TMainMenus& menus() { return *window().menus(); }

  // The catalogue of each test: a private and a free subject, a subject with
  // secret data (sealed as the program seals it), a private category and
  // special keyword.
  void prepare(const QString& password) {
    // "Health" and "hidden key" carry level 1 and "Family" level 2, which levelsWithAPassword and
    // withoutPasswordF5SwitchesAtOnce use to tell which level the menus follow.
    started_ = std::make_unique<test::StartedApp>();
    started_->withCatalogue([](Connection& db) {
      db.execute(QStringLiteral("insert into categorie(categorie, sl) values ('Health', 1), ('Family', 2);"
                                "insert into special_keywords(mot_cle, sl) values ('hidden key', 1), ('open key', 3);"));
    });
    {
      // Sealed and stored as the program does it.
      TDataModule1 data;
      // A separate connection seals the secret and stores the password before the program starts,
      // as the program itself would have left them.
      data.Connect(ConnectionSettings{started_->catalogue->file(), {}});
      secretSubject_ =
          test::insertSubject(data.ADOConnection1, {{"mots_cles", "Bank codes"}, {"secret_data", SealSecretData(kSecret)}});
      // StorePassword is given an empty current password and the new one. If it fails, QVERIFY
      // returns from prepare and marks the test failed.
      if (!password.isEmpty()) QVERIFY(StorePassword(QString(), password));
    }
    // Clears any password key held in this process, so the started program cannot open secrets
    // without first being given the password.
    forgetPasswordKey();
    privateSubject_ = started_->addSubject({{"mots_cles", "Medical file"}, {"categorie", "Health"}, {"securite", 1}});
    freeSubject_ = started_->addSubject({{"mots_cles", "Car papers"}});
  }
  // Queues one answer for the next dialog shown. Answers are taken in the order queued, which
  // lockEndsTheProgramAfterThreeWrongPasswords relies on. A non-password form returns 0, and 1
  // accepts the typed text.
  void answerPassword(const QString& typed) {
    dialogs().answerForm([typed](QObject* form) {
      auto* w = qobject_cast<TFormPassword*>(form);
      if (w == nullptr) return 0;
      w->EditPassword->setText(typed);
      return 1;
    });
  }
  // Returning 0 from the password form stands for its Terminate button.
  void answerTerminate() { dialogs().answerForm([](QObject*) { return 0; }); }
  void start(const QString& password) {
    prepare(password);
    // With a password set, the program asks for it while starting, so the answer must be queued
    // before start.
    if (!password.isEmpty()) answerPassword(password);
    QVERIFY(started_->start());
    // Dialogs shown during start are forgotten, so later counts begin at zero.
    dialogs().forgetShown();
  }
  int passwordWindowsShown() {
    int n = 0;
    for (const test::Shown& s : dialogs().shown())
      if (s.kind == test::Shown::Form && s.text == u"FormPassword") ++n;
    return n;
  }
  // The window is activated and the search box focused before the key goes in. QTRY_COMPARE waits
  // for focus to settle, because the function keys act only on the active window.
  void pressKey(int key) {
    QLineEdit* box = window().searchPanel()->EditKeyWord;
    window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window()));
    box->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box));
    QTest::keyClick(box, Qt::Key(key));
  }
  // A level is fully shown only when the global level and the searcher agree, both strips take its
  // colour, exactly one level item is checked, the light takes the same colour, and the status
  // label and level menu stay hidden.
  void checkLevelShown(int level, const QColor& colour) {
    QCOMPARE(ViewLevel, level);
    QCOMPARE(Searcher->viewLevel, level);
    for (QWidget* strip : {window().PanelSec1, window().PanelSec2})
      QCOMPARE(strip->palette().color(QPalette::Window), colour);
    QCOMPARE(menus().CmdViewLevel1Menu->isChecked(), level == 1);
    QCOMPARE(menus().CmdViewLevel2Menu->isChecked(), level == 2);
    QCOMPARE(menus().CmdViewLevel3Menu->isChecked(), level == 3);
    QCOMPARE(menus().JvLEDSLStatus->onColor(), colour);
    QCOMPARE(menus().LabelSLStatus->text(), QString::number(level));
    QVERIFY(!menus().LabelSLStatus->isVisible());
    QVERIFY(!menus().MenuLevel->menuAction()->isVisible());
  }

 private slots:
  void cleanup() {
    // A scripted answer left over means a dialog the test expected never appeared.
    if (started_) QVERIFY(dialogs().unanswered().isEmpty());
    started_.reset();
    forgetPasswordKey();
  }

  void withoutPasswordF5SwitchesAtOnce() {
    start(QString());
    // Before F5 the level-1 category must not be offered, so its later presence proves the switch.
    QVERIFY(!values(window().searchPanel()->PopupMenuCategories).contains(QStringLiteral("Health")));
    pressKey(Qt::Key_F5);
    QVERIFY(dialogs().shown().isEmpty());
    checkLevelShown(1, QColor(0xFF, 0x00, 0x00));
    // The level reaches the results and the menus at once.
    QVERIFY(started_->found().contains(QStringLiteral("Medical file")));
    QVERIFY(values(window().searchPanel()->PopupMenuCategories).contains(QStringLiteral("Health")));
    QVERIFY(values(window().searchPanel()->PopupMenuSearch).contains(QStringLiteral("hidden key")));
    QVERIFY(values(menus().MenuKeys).contains(QStringLiteral("hidden key")));
    QVERIFY(values(window().panes()->PopupMenuSpecKeys).contains(QStringLiteral("hidden key")));
    QVERIFY(values(started_->app->MenuTraySearch).contains(QStringLiteral("hidden key")));
    // "Lock Quarvo" does nothing without a password.
    window().findChild<QAction*>(QStringLiteral("CmdLockQVOMenu"))->trigger();
    QVERIFY(dialogs().shown().isEmpty());
    QVERIFY(window().isVisible());
    QVERIFY(!started_->app->terminateRequested());
  }

  void levelsWithAPassword() {
    start(kPassword);
    // F5 asks; a wrong password leaves level 3, silently.
    answerPassword(QStringLiteral("clé 2024!"));
    pressKey(Qt::Key_F5);
    QCOMPARE(passwordWindowsShown(), 1);
    QCOMPARE(dialogs().shown().size(), 1);
    checkLevelShown(3, QColor(0x80, 0xFF, 0x00));
    QVERIFY(!values(window().searchPanel()->PopupMenuCategories).contains(QStringLiteral("Health")));
    // The right one.
    answerPassword(kPassword);
    pressKey(Qt::Key_F5);
    QCOMPARE(passwordWindowsShown(), 2);
    checkLevelShown(1, QColor(0xFF, 0x00, 0x00));
    // F6 from level 1 asks nothing.
    pressKey(Qt::Key_F6);
    QCOMPARE(passwordWindowsShown(), 2);
    checkLevelShown(2, QColor(0xFF, 0x80, 0x00));
    QVERIFY(values(window().searchPanel()->PopupMenuCategories).contains(QStringLiteral("Family")));
    QVERIFY(!values(window().searchPanel()->PopupMenuCategories).contains(QStringLiteral("Health")));
    // F7 never asks.
    pressKey(Qt::Key_F7);
    QCOMPARE(passwordWindowsShown(), 2);
    checkLevelShown(3, QColor(0x80, 0xFF, 0x00));
    // F6 from level 3 asks; "Terminate" there quits.
    answerPassword(QStringLiteral("wrong"));
    pressKey(Qt::Key_F6);
    QCOMPARE(passwordWindowsShown(), 3);
    checkLevelShown(3, QColor(0x80, 0xFF, 0x00));
    answerPassword(kPassword);
    pressKey(Qt::Key_F6);
    checkLevelShown(2, QColor(0xFF, 0x80, 0x00));
    QVERIFY(dialogs().messageTexts().isEmpty());
  }

  void aLevelItemRefusedKeepsTheMenuOnTheLevelInForce() {
    start(kPassword);
    answerPassword(QStringLiteral("wrong"));
    // The refused choice must leave item 1 unchecked again and level 3 in force.
    menus().CmdViewLevel1Menu->trigger();  // the item checks itself as it is chosen
    checkLevelShown(3, QColor(0x80, 0xFF, 0x00));
  }

  void theLevelLeavesTheResults() {
    start(QString());
    pressKey(Qt::Key_F5);
    // With the keyword cleared, the search lists every subject the level allows, so the level-1
    // subject appears at level 1 and vanishes at level 3.
    window().searchPanel()->EditKeyWord->clear();
    QTest::mouseClick(window().searchPanel()->CmdRechercher, Qt::LeftButton);
    QVERIFY(started_->found().contains(QStringLiteral("Medical file")));
    pressKey(Qt::Key_F7);
    QVERIFY(!started_->found().contains(QStringLiteral("Medical file")));
    QVERIFY(started_->found().contains(QStringLiteral("Car papers")));
    // F8: level 3 as well, the search cleared.
    pressKey(Qt::Key_F5);
    pressKey(Qt::Key_F8);
    checkLevelShown(3, QColor(0x80, 0xFF, 0x00));
    QVERIFY(!started_->results().Active());
  }

  void lockEndsTheProgramAfterThreeWrongPasswords() {
    start(kPassword);
    answerPassword(QStringLiteral("one"));
    answerPassword(QStringLiteral("two"));
    bool hiddenWhileAsked = true;
    // The third answer also records that the window and tray icon were hidden while the password
    // was asked.
    dialogs().answerForm([&](QObject* form) {
      hiddenWhileAsked = !window().isVisible() && !started_->app->TrayIcon->isVisible();
      qobject_cast<TFormPassword*>(form)->EditPassword->setText(QStringLiteral("three"));
      return 1;
    });
    // F11 sent straight to the search box starts the lock.
    QTest::keyClick(window().searchPanel()->EditKeyWord, Qt::Key_F11);
    QVERIFY(hiddenWhileAsked);
    QCOMPARE(passwordWindowsShown(), 3);
    QVERIFY(dialogs().messageTexts().isEmpty());
    QVERIFY(started_->app->terminateRequested());
    QVERIFY(!started_->data().Connected());
    QVERIFY(!window().isVisible());
  }

  void lockOpensWithTheRightPasswordAtTheSecondTry() {
    start(kPassword);
    QVERIFY(started_->app->TrayIcon->isVisible());
    answerPassword(QStringLiteral("wrong"));
    answerPassword(kPassword);
    // The lock item of the tray menu; one wrong try, then the right one reopens everything, tray
    // icon included.
    started_->app->PopupMenuTray->findChild<QAction*>(QStringLiteral("CmdLockQVOTray"))->trigger();
    QCOMPARE(passwordWindowsShown(), 2);
    QVERIFY(!started_->app->terminateRequested());
    QVERIFY(window().isVisible());
    QVERIFY(started_->app->TrayIcon->isVisible());
    QVERIFY(started_->data().Connected());
  }

  void terminateWhileLockedQuitsAtOnce() {
    start(kPassword);
    answerTerminate();
    // The Terminate answer ends the lock after the first password window.
    window().findChild<QAction*>(QStringLiteral("CmdLockQVOMenu"))->trigger();
    QCOMPARE(passwordWindowsShown(), 1);
    QVERIFY(started_->app->terminateRequested());
  }

  // Quitting under a running copy would cut files in half: after three wrong
  // passwords the quit is refused, and the program stays locked and asks again.
  void lockStaysWhileAProcessRuns() {
    start(kPassword);
    // Holding the process guard makes the program see a copy running.
    QVERIFY(ProcessGuard::tryAcquire());
    for (const QString& typed : {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")})
      answerPassword(typed);
    answerPassword(kPassword);
    window().findChild<QAction*>(QStringLiteral("CmdLockQVOMenu"))->trigger();
    // The trigger runs the whole scripted lock before returning, so the guard can be released
    // here.
    ProcessGuard::release();
    QCOMPARE(passwordWindowsShown(), 4);
    QCOMPARE(dialogs().messageTexts(), QStringList{processRunningText()});
    QVERIFY(!started_->app->terminateRequested());
    QVERIFY(started_->data().Connected());
    QVERIFY(window().isVisible());
  }

  void passwordWindowStandsAlone() {
    start(QString());
    // The password form has no parent and is a window of its own.
    TFormPassword* w = started_->app->FormPassword;
    QVERIFY(w->parent() == nullptr);
    QVERIFY(w->windowFlags().testFlag(Qt::Window));
    QCOMPARE(w->windowTitle(), QStringLiteral("Quarvo Password"));
    QCOMPARE(w->ButtonTerminate->text(), QStringLiteral("Terminate"));
  }

  void passwordChangeRetypedWrongly() {
    start(QString());
    TFormPasswordChange* form = started_->app->FormPasswordChange;
    QCOMPARE(form->windowTitle(), QStringLiteral("Quarvo Security Password Setting"));
    // Wide enough for its whole caption.
    form->adjustSize();
    QVERIFY(form->width() > form->fontMetrics().horizontalAdvance(form->windowTitle()) + 100);
    for (QLineEdit* box : {form->EditCurrentPassword, form->EditNewPassword, form->EditRetypePassword})
      QCOMPARE(box->echoMode(), QLineEdit::Password);
    form->EditCurrentPassword->setText(QStringLiteral("left from before"));
    QStringList onSecondShow;
    dialogs().answerForm([](QObject* f) {
      auto* w = qobject_cast<TFormPasswordChange*>(f);
      // The first show must find the current box already emptied; otherwise the answer is Cancel
      // and the expected message never comes.
      if (!w->EditCurrentPassword->text().isEmpty()) return 0;  // not emptied first
      w->EditCurrentPassword->setText(QStringLiteral("typed current"));
      w->EditNewPassword->setText(QStringLiteral("new secret"));
      // The retyped password differs from the new one only in the case of its last letter.
      w->EditRetypePassword->setText(QStringLiteral("new secreT"));
      return 1;
    });
    dialogs().answerForm([&](QObject* f) {
      auto* w = qobject_cast<TFormPasswordChange*>(f);
      onSecondShow << w->EditCurrentPassword->text() << w->EditNewPassword->text() << w->EditRetypePassword->text();
      return 0;  // Cancel
    });
    window().findChild<QAction*>(QStringLiteral("CmdPasswordMenu"))->trigger();
    QCOMPARE(dialogs().messageTexts(), QStringList{"New password was not retyped correctly !"});
    // Entry 0 is the change form, entry 1 the message box.
    const test::Shown box = dialogs().shown().at(1);
    QCOMPARE(box.caption, QStringLiteral("Quarvo"));
    QCOMPARE(box.icon, MsgIcon::None);
    // The second show keeps the current password but empties both new boxes.
    QCOMPARE(onSecondShow, (QStringList{"typed current", "", ""}));
    QVERIFY(!PasswordIsSet());
    // The boxes keep nothing after the command.
    QVERIFY(form->EditCurrentPassword->text().isEmpty());
  }

  void passwordChangeWithAWrongCurrentPassword() {
    start(kPassword);
    // The stored form is compared unchanged, so a wrong current password writes nothing.
    const QString before = ReadPassword();
    dialogs().answerForm([](QObject* f) {
      auto* w = qobject_cast<TFormPasswordChange*>(f);
      w->EditCurrentPassword->setText(QStringLiteral("not the one"));
      w->EditNewPassword->setText(QStringLiteral("x"));
      w->EditRetypePassword->setText(QStringLiteral("x"));
      return 1;
    });
    window().findChild<QAction*>(QStringLiteral("CmdPasswordMenu"))->trigger();
    QCOMPARE(dialogs().messageTexts(), QStringList{"Wrong password !"});
    QCOMPARE(dialogs().shown().last().caption, QStringLiteral("Quarvo"));
    QCOMPARE(ReadPassword(), before);
  }

  void aPasswordSetThenRemoved() {
    start(QString());
    // Types the current and new password, retypes the new one and runs the change command.
    auto change = [this](const QString& current, const QString& next) {
      dialogs().answerForm([current, next](QObject* f) {
        auto* w = qobject_cast<TFormPasswordChange*>(f);
        w->EditCurrentPassword->setText(current);
        w->EditNewPassword->setText(next);
        w->EditRetypePassword->setText(next);
        return 1;
      });
      window().findChild<QAction*>(QStringLiteral("CmdPasswordMenu"))->trigger();
    };
    change(QString(), QStringLiteral("fresh one"));
    QVERIFY(dialogs().messageTexts().isEmpty());
    QVERIFY(CheckPassword(QStringLiteral("fresh one")));
    // The secret is sealed under the new password and still shown.
    QVERIFY(ReadPassword().startsWith(QStringLiteral("$argon2id$")));
    // Removed: the next start asks nothing.
    change(QStringLiteral("fresh one"), QString());
    QVERIFY(!PasswordIsSet());
    // A new app on the same catalogue must start without a password window once the password is
    // removed.
    started_->app.reset();
    started_->app = std::make_unique<QvoApp>();
    dialogs().forgetShown();
    QVERIFY(started_->app->start());
    QVERIFY(dialogs().shown().isEmpty());
  }

  void showSecretData() {
    start(QString());
    // Nothing without results.
    window().CmdShowSecretDataMenuClick();
    QVERIFY(dialogs().shown().isEmpty());
    window().searchPanel()->EditKeyWord->setText(QStringLiteral("codes"));
    QTest::mouseClick(window().searchPanel()->CmdRechercher, Qt::LeftButton);
    // "+" in the SD column marks a subject that holds secret data.
    QCOMPARE(started_->results().FieldByName(QStringLiteral("SD")).asString(), QStringLiteral("+"));
    QString shown;
    QString title;
    bool readOnly = false;
    dialogs().answerForm([&](QObject* f) {
      auto* w = qobject_cast<TFormSecretData*>(f);
      shown = w->MemoSecretData->toPlainText();
      title = w->windowTitle();
      readOnly = w->MemoSecretData->isReadOnly();
      return 1;
    });
    pressKey(Qt::Key_F12);
    QCOMPARE(title, QStringLiteral("Secret Data for Subject"));
    QVERIFY(readOnly);
    QCOMPARE(shown, kSecret);  // with its line breaks, no password asked
    QCOMPARE(passwordWindowsShown(), 0);
    // The memo is emptied after the window closes.
    QVERIFY(started_->app->FormSecretData->MemoSecretData->toPlainText().isEmpty());
    // A subject without secret data.
    window().searchPanel()->EditKeyWord->setText(QStringLiteral("papers"));
    QTest::mouseClick(window().searchPanel()->CmdRechercher, Qt::LeftButton);
    QCOMPARE(started_->results().FieldByName(QStringLiteral("SD")).asString(), QString());
    pressKey(Qt::Key_F12);
    QCOMPARE(dialogs().messageTexts(), QStringList{"No Data to View !"});
    QCOMPARE(dialogs().shown().last().caption, QStringLiteral("Quarvo"));
  }

  // A stored secret that does not open (damaged, or sealed under a key that
  // is not known here) is said so; nothing of it is shown.
  void aSecretThatDoesNotOpenIsSaidSo() {
    prepare(QString());
    // A stored value that cannot be opened.
    started_->addSubject({{"mots_cles", "Damaged codes"}, {"secret_data", "qsd1:k:AAAAdamaged"}});
    QVERIFY(started_->start());
    dialogs().forgetShown();
    window().searchPanel()->EditKeyWord->setText(QStringLiteral("damaged"));
    QTest::mouseClick(window().searchPanel()->CmdRechercher, Qt::LeftButton);
    QCOMPARE(started_->results().FieldByName(QStringLiteral("SD")).asString(), QStringLiteral("+"));
    pressKey(Qt::Key_F12);
    QCOMPARE(dialogs().messageTexts(), QStringList{"Secret data can not be read !"});
    // Only the message is shown, with no secret window.
    QCOMPARE(dialogs().shown().size(), 1);
  }

  // Setting, changing or removing the password seals every secret anew: the
  // subject on screen still shows, copies and keeps its secret afterwards,
  // and the editor's secret box holds nothing once the editor hid.
  void theShownSecretSurvivesAPasswordChange_data() {
    // before and after are the passwords around the change; an empty string means none.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("set") << QString() << kPassword;
    QTest::newRow("changed") << kPassword << QStringLiteral("другой 2025");
    QTest::newRow("removed") << kPassword << QString();
  }
  void theShownSecretSurvivesAPasswordChange() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    start(before);
    window().searchPanel()->EditKeyWord->setText(QStringLiteral("codes"));
    QTest::mouseClick(window().searchPanel()->CmdRechercher, Qt::LeftButton);
    // The same row must stay current after the change, so the commands below act on the sealed
    // subject.
    QCOMPARE(started_->results().FieldByName(QStringLiteral("id")).asInt64(), secretSubject_);
    dialogs().answerForm([&](QObject* f) {
      auto* w = qobject_cast<TFormPasswordChange*>(f);
      w->EditCurrentPassword->setText(before);
      w->EditNewPassword->setText(after);
      w->EditRetypePassword->setText(after);
      return 1;
    });
    window().findChild<QAction*>(QStringLiteral("CmdPasswordMenu"))->trigger();
    QCOMPARE(dialogs().messageTexts(), QStringList());
    QCOMPARE(started_->results().FieldByName(QStringLiteral("id")).asInt64(), secretSubject_);
    // Each command below asks for the password once one is set, so an answer is queued only when
    // after is not empty.
    auto givePassword = [&] {
      if (!after.isEmpty()) answerPassword(after);
    };

    // "Show SD..."
    QString shown;
    givePassword();
    dialogs().answerForm([&](QObject* f) {
      shown = qobject_cast<TFormSecretData*>(f)->MemoSecretData->toPlainText();
      return 1;
    });
    window().CmdShowSecretDataMenuClick();
    QCOMPARE(dialogs().messageTexts(), QStringList());
    QCOMPARE(shown, kSecret);

    // "Edit...": only the notes change; the secret box, left as it was
    // shown, keeps the secret.
    QString inEditor = QStringLiteral("not shown");
    bool emptiedOnHide = false;
    givePassword();
    dialogs().answerForm([&](QObject* f) {
      auto* w = qobject_cast<TFormNouveau*>(f);
      // Shown so that the hide on OK can be observed; the secret box must be empty once hidden.
      w->show();
      inEditor = w->MemoSecretData->toPlainText();
      w->MemoNotes->setPlainText(QStringLiteral("edited after the change"));
      w->ButtonOK->click();
      emptiedOnHide = w->isHidden() && w->MemoSecretData->toPlainText().isEmpty();
      return w->result();
    });
    window().CmdEditerSujetMenuClick();
    QCOMPARE(dialogs().messageTexts(), QStringList());
    QCOMPARE(inEditor, kSecret);
    QVERIFY(emptiedOnHide);
    QCOMPARE(started_->subjectColumn(secretSubject_, "notes").toString(), QStringLiteral("edited after the change"));
    // Line breaks may come back from the editor as CR LF, so both are brought to LF before
    // comparing.
    const auto inClear = [](const QString& text) { return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); };
    const std::optional<QString> kept = OpenSecretData(started_->subjectColumn(secretSubject_, "secret_data").toString());
    QVERIFY(kept);
    QCOMPARE(inClear(*kept), kSecret);

    // "New from...": the copy takes the secret as it opens now.
    ResetSearch();
    window().searchPanel()->EditKeyWord->setText(QStringLiteral("codes"));
    QTest::mouseClick(window().searchPanel()->CmdRechercher, Qt::LeftButton);
    QCOMPARE(started_->results().FieldByName(QStringLiteral("id")).asInt64(), secretSubject_);
    givePassword();
    dialogs().answerForm([&](QObject* f) {
      auto* w = qobject_cast<TFormNouveau*>(f);
      inEditor = w->MemoSecretData->toPlainText();
      w->EditMotsCles->setText(QStringLiteral("Bank codes copy"));
      // "No" keeps the copy from creating a folder.
      w->ComboCreateFolder->setCurrentIndex(w->ComboCreateFolder->findText(QStringLiteral("No")));
      w->ButtonOK->click();
      return w->result();
    });
    window().CmdNewFromMenuClick();
    QCOMPARE(dialogs().messageTexts(), QStringList());
    QCOMPARE(inEditor, kSecret);
    QVERIFY(started_->app->FormNouveau->MemoSecretData->toPlainText().isEmpty());
    qint64 copy = 0;
    // The newest id is the copy just made.
    started_->withCatalogue([&](Connection& db) { copy = test::value(db, QStringLiteral("select max(id) from qvo_data")).toLongLong(); });
    QVERIFY(copy != secretSubject_);
    const std::optional<QString> copied = OpenSecretData(started_->subjectColumn(copy, "secret_data").toString());
    QVERIFY(copied);
    QCOMPARE(inClear(*copied), kSecret);
  }

  void showSecretDataAsksThePassword() {
    start(kPassword);
    window().searchPanel()->EditKeyWord->setText(QStringLiteral("codes"));
    QTest::mouseClick(window().searchPanel()->CmdRechercher, Qt::LeftButton);
    answerPassword(QStringLiteral("wrong"));
    pressKey(Qt::Key_F12);
    // A wrong password stops the command with nothing shown but the password window.
    QCOMPARE(dialogs().shown().size(), 1);  // the password window, nothing else
    answerPassword(kPassword);
    QString shown;
    dialogs().answerForm([&](QObject* f) {
      shown = qobject_cast<TFormSecretData*>(f)->MemoSecretData->toPlainText();
      return 1;
    });
    window().CmdShowSecretDataMenuClick();
    QCOMPARE(shown, kSecret);
  }

  void nothingReachesTheClipboard() {
    start(QString());
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    window().searchPanel()->EditKeyWord->setText(QStringLiteral("codes"));
    QTest::mouseClick(window().searchPanel()->CmdRechercher, Qt::LeftButton);
    // Select-all and copy in the read-only memo must leave the clipboard as it was.
    dialogs().answerForm([&](QObject* f) {
      auto* w = qobject_cast<TFormSecretData*>(f);
      w->show();
      QTest::keyClick(w->MemoSecretData, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(w->MemoSecretData, Qt::Key_C, Qt::ControlModifier);
      w->hide();
      return 1;
    });
    window().CmdShowSecretDataMenuClick();
    QCOMPARE(clipboard->text(), QStringLiteral("before"));
    // The password boxes refuse copying too.
    TFormPasswordChange* form = started_->app->FormPasswordChange;
    form->show();
    form->EditNewPassword->setText(QStringLiteral("typed secret"));
    QTest::keyClick(form->EditNewPassword, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(form->EditNewPassword, Qt::Key_C, Qt::ControlModifier);
    form->hide();
    QCOMPARE(clipboard->text(), QStringLiteral("before"));
    // The box is cleared so the typed text does not stay in the form.
    form->EditNewPassword->clear();
  }

  void theOldProgramsCatalogueStartsWithItsPasswordAndSecrets() {
    prepare(QString());
    const QString legacyPassword = QStringLiteral("Olé 2009");
    const QString legacySecret = QStringLiteral("Coffre : 12€\r\nClé «7781»");
    started_->withCatalogue([&](Connection& db) {
      // The password and the secret are stored exactly as the old program enciphered them through
      // its code page.
      test::execute(db, QStringLiteral("update config set qvo_password=:p1"),
                    {test::oldProgramCipher(test::cp1252Bytes(legacyPassword))});
      test::execute(db, QStringLiteral("update qvo_data set secret_data=:p1 where id=:p2"),
                    {test::oldProgramCipher(test::cp1252Bytes(legacySecret)), secretSubject_});
    });
    answerPassword(legacyPassword);
    QVERIFY(started_->start());
    // Once started, the stored password has been replaced by a hash.
    QVERIFY(isPasswordHash(ReadPassword()));
    window().searchPanel()->EditKeyWord->setText(QStringLiteral("codes"));
    QTest::mouseClick(window().searchPanel()->CmdRechercher, Qt::LeftButton);
    answerPassword(legacyPassword);
    QString shown;
    dialogs().answerForm([&](QObject* f) {
      shown = qobject_cast<TFormSecretData*>(f)->MemoSecretData->toPlainText();
      return 1;
    });
    window().CmdShowSecretDataMenuClick();
    // The old secret's CR LF line breaks come back as LF.
    QCOMPARE(shown, QString(legacySecret).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  }
};

QVO_TEST_MAIN(ProtectionWindowsTest)
#include "tst_protectionwindows.moc"
