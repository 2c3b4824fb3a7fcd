// The folder chooser of export and import: its path box takes no typing and
// looks it, and its browser starts in the user's home folder until a folder
// was chosen.
#include "scripteddialogs.h"
#include "testmain.h"

#include "transfer/formselectfolder.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

using namespace qvo;
using qvo::test::Shown;

class SelectFolderTest : public QObject {
  Q_OBJECT

 private slots:
  // The box has to be read-only, outside the focus chain and painted with the window's background
  // instead of an editable field's base colour, so that it does not look typable.
  void thePathBoxLooksAsReadOnlyAsItIs() {
    TFormSelectFolder form;
    form.prepare(QStringLiteral("Quarvo - Export selected subject to user folder"), QStringLiteral("Target folder :"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QLineEdit* box = form.EditRepertoire;
    QVERIFY(box->isReadOnly());
    QCOMPARE(box->focusPolicy(), Qt::NoFocus);
    QCOMPARE(box->palette().color(QPalette::Base), form.palette().color(QPalette::Window));
    // Typing into it changes nothing.
    QTest::keyClicks(box, QStringLiteral("/tmp"));
    // Key clicks on a read-only box leave its text as empty as it started.
    QCOMPARE(box->text(), QString());
  }

  // Each row gives the box's text before Browse is pressed and the folder the browser must open
  // at. An empty box falls back to the home folder.
  void theBrowserStartsAtHomeThenWhereTheUserWas_data() {
    QTest::addColumn<QString>("inBox");
    QTest::addColumn<QString>("start");
    QTest::newRow("nothing chosen yet") << QString() << QDir::homePath();
    QTest::newRow("a folder chosen before") << QStringLiteral("/srv/papers") << QStringLiteral("/srv/papers");
  }
  // Exactly one folder dialog must be shown, with the caption given to prepare and the start
  // folder of the row, and its answer must land in the box.
  void theBrowserStartsAtHomeThenWhereTheUserWas() {
    QFETCH(QString, inBox);
    QFETCH(QString, start);
    test::TestServices services;
    // The answer is queued before the click so the scripted dialog can return it at once.
    services.dialogs->answerFolder(QStringLiteral("/srv/chosen"));
    TFormSelectFolder form;
    form.prepare(QStringLiteral("Quarvo - Export all current subjects to user folder"), QStringLiteral("Target folder :"));
    form.EditRepertoire->setText(inBox);
    form.CmdBrowse->click();
    QCOMPARE(services.dialogs->shown().size(), 1);
    const Shown& asked = services.dialogs->shown().first();
    QCOMPARE(asked.kind, Shown::Folder);
    QCOMPARE(asked.caption, QStringLiteral("Quarvo - Export all current subjects to user folder"));
    QCOMPARE(asked.text, start);
    QCOMPARE(form.EditRepertoire->text(), QStringLiteral("/srv/chosen"));
  }
};

QVO_TEST_MAIN(SelectFolderTest)
#include "tst_selectfolder.moc"
