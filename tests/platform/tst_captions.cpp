// Every box and window the program shows is wide enough for its title bar to
// show its whole caption: a caption cut to "Quarv...elete" tells the user
// nothing. Real message boxes and real windows, shown on the offscreen
// platform through the program's application object.
#include "scripteddialogs.h"
#include "testmain.h"

#include "platform/dialogs.h"
#include "platform/qtservices.h"
#include "protection/formpassword.h"
#include "protection/formpasswordchange.h"
#include "subjects/formsubjecttexts.h"
#include "transfer/formselectfolder.h"

#include <QFontMetrics>
#include <QMessageBox>
#include <memory>

using namespace qvo;

namespace {

// What the caption needs at the least: its text in a bold title font, and
// room for the title bar's three buttons.
int neededWidth(const QWidget& w) {
  QFont font = w.font();
  font.setBold(true);
  return QFontMetrics(font).horizontalAdvance(w.windowTitle()) + 3 * 32;
}

}  // namespace

class CaptionsTest : public QObject {
  Q_OBJECT

 private slots:
  void windowsShowTheirCaption_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    // Boxes with a short text under a long caption, as the program shows them.
    QTest::newRow("box, short text") << "box" << "Quarvo" << "...";
    QTest::newRow("box, delete question") << "box" << "Quarvo - Delete" << "Delete ?";
    QTest::newRow("box, password setting") << "box" << "Quarvo Secret Data Password Setting" << "OK";
    QTest::newRow("box, database error") << "box" << "Quarvo - DataBase Error" << "Failed !";
    // The program's own small windows.
    QTest::newRow("password change") << "password change" << "" << "";
    QTest::newRow("password") << "password" << "" << "";
    QTest::newRow("add url") << "add url" << "" << "";
    QTest::newRow("import folder chooser")
        << "folder chooser" << "Quarvo - Import files for all current subjects from source folder" << "Source folder :";
    QTest::newRow("export folder chooser")
        << "folder chooser" << "Quarvo - Export selected subject to user folder" << "Target folder :";
  }
  void windowsShowTheirCaption() {
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    std::unique_ptr<QWidget> window;
    if (kind == u"box") {
      auto box = std::make_unique<QMessageBox>();
      MessageRequest request{text, caption, MsgIcon::Information, Ok, Ok, true};
      prepareMessageBox(*box, request);
      window = std::move(box);
    } else if (kind == u"password change") {
      window = std::make_unique<TFormPasswordChange>();
    } else if (kind == u"password") {
      window = std::make_unique<TFormPassword>();
    } else if (kind == u"add url") {
      window = std::make_unique<TFormAdd_URL>();
    } else {
      auto chooser = std::make_unique<TFormSelectFolder>();
      chooser->prepare(caption, text);
      window = std::move(chooser);
    }
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY2(window->width() >= neededWidth(*window),
             qPrintable(QStringLiteral("\"%1\": %2 < %3").arg(window->windowTitle()).arg(window->width()).arg(neededWidth(*window))));
    // The box still shows its text and buttons whole.
    QVERIFY(window->height() >= window->minimumSizeHint().height());
    window->hide();
  }
};

QVO_TEST_MAIN(CaptionsTest)
#include "tst_captions.moc"
