// The user manual beside the program: every link leads to a page and an
// anchor that exist, every picture it names lies beside it (and none lies
// there unnamed), every menu path and toolbar button it names is one of the
// program's, and "User manual..." and F1 ask the shell to open exactly that
// file.
#include "startedapp.h"
#include "testmain.h"

#include "shell/firstuse.h"
#include "shell/mainmenus.h"

#include <QAction>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QToolBar>

using namespace qvo;

namespace {

const QString kBin = QStringLiteral(QVO_BIN_DIR);
const QString kManualName = QStringLiteral(QVO_MANUAL_NAME);

// Returns an empty string when the file cannot be opened, which initTestCase turns into a failure.
QString readText(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}

QByteArray readBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The values of one attribute in a page, as written (entities undone).
QStringList attributes(const QString& html, const QString& name) {
  QStringList out;
  const QRegularExpression re(QStringLiteral("\\s%1\\s*=\\s*\"([^\"]*)\"").arg(name),
                              QRegularExpression::CaseInsensitiveOption);
  for (auto it = re.globalMatch(html); it.hasNext();) {
    QString value = it.next().captured(1);
    value.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    out << value;
  }
  return out;
}

// The texts of the spans of one class.
QStringList spans(const QString& html, const QString& cls) {
  QStringList out;
  const QRegularExpression re(QStringLiteral("<span class=\"%1\">([^<]*)</span>").arg(cls));
  for (auto it = re.globalMatch(html); it.hasNext();) {
    QString text = it.next().captured(1).simplified();
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    out << text;
  }
  return out;
}

// Web and mail links are not checked against files.
bool isOutside(const QString& link) {
  return link.startsWith(QStringLiteral("http://")) || link.startsWith(QStringLiteral("https://")) ||
         link.startsWith(QStringLiteral("mailto:"));
}

// Removes every ampersand, so the caption "&File" compares equal to "File".
QString withoutAccessKey(QString caption) { return caption.remove(u'&'); }

// Whether the menu path "A ▸ B ▸ C" leads from the menu bar, step by step
// through visible items, to an item.
bool menuPathExists(QMenuBar* bar, const QStringList& steps) {
  QList<QAction*> level = bar->actions();
  for (int i = 0; i < steps.size(); ++i) {
    QAction* found = nullptr;
    for (QAction* a : level)
      if (!a->isSeparator() && a->isVisible() && withoutAccessKey(a->text()) == steps[i]) found = a;
    if (found == nullptr) return false;
    if (i + 1 < steps.size()) {
      if (found->menu() == nullptr) return false;
      level = found->menu()->actions();
    }
  }
  return true;
}

}  // namespace

class TestManual : public QObject {
  Q_OBJECT

 private:
  QString html_;
  std::unique_ptr<test::StartedApp> started_;

  QString manualFile() const { return kBin + u'/' + kManualName; }

  // The program started in a folder holding the built manual and its
  // pictures, as the setup program lays them down.
  QString startBesideTheManual() {
    started_ = std::make_unique<test::StartedApp>();
    const QString folder = started_->catalogue->folder();
    if (!QFile::copy(manualFile(), folder + u'/' + kManualName)) return {};
    QDir().mkpath(folder + QStringLiteral("/Manual"));
    for (const QString& picture : QDir(kBin + QStringLiteral("/Manual")).entryList(QDir::Files))
      if (!QFile::copy(kBin + QStringLiteral("/Manual/") + picture, folder + QStringLiteral("/Manual/") + picture))
        return {};
    if (!started_->start()) return {};
    return folder;
  }

 private slots:
  void initTestCase() {
    html_ = readText(manualFile());
    QVERIFY2(!html_.isEmpty(), qPrintable(manualFile()));
  }
  void cleanup() { started_.reset(); }

  // The built manual must be byte for byte the source file. HelpFilePath is resolved after
  // programFolder is set to the build folder.
  void theBuiltManualIsTheOneWritten() {
    QCOMPARE(readBytes(manualFile()), readBytes(QStringLiteral(QVO_MANUAL_SOURCE)));
    // The help file the program opens from its folder is this one.
    services().programFolder = kBin;
    QCOMPARE(HelpFilePath(), manualFile());
    QVERIFY(html_.contains(QStringLiteral("<title>Quarvo 1.2.0 Rev 1")));
  }

  // The link is split at its first '#'. An empty page part means an anchor in the manual itself.
  // '..' and leading '/' are rejected, so every page lies beside the manual. An anchor may be an
  // id or a name attribute.
  void everyLinkLeadsToAPageAndAnchorThatExist() {
    const QStringList links = attributes(html_, QStringLiteral("href"));
    QVERIFY2(links.size() >= 20, "the manual links its sections from its contents");
    const QFileInfo manual(manualFile());
    for (const QString& link : links) {
      QVERIFY2(!link.isEmpty(), "an empty link");
      if (isOutside(link)) continue;
      const qsizetype hash = link.indexOf(u'#');
      const QString page = hash < 0 ? link : link.left(hash);
      const QString anchor = hash < 0 ? QString() : link.mid(hash + 1);
      QVERIFY2(!page.contains(QStringLiteral("..")) && !page.startsWith(u'/'), qPrintable(link));
      const QString target = page.isEmpty() ? manual.filePath() : manual.dir().filePath(page);
      QVERIFY2(QFileInfo(target).isFile(), qPrintable(link + QStringLiteral(": no such page")));
      if (anchor.isEmpty()) continue;
      const QString targetHtml = page.isEmpty() ? html_ : readText(target);
      const QStringList ids = attributes(targetHtml, QStringLiteral("id")) + attributes(targetHtml, QStringLiteral("name"));
      QVERIFY2(ids.contains(anchor), qPrintable(link + QStringLiteral(": no such anchor")));
    }
  }

  // The set is the same size as the list only when no id is repeated.
  void anchorsAreUnique() {
    const QStringList ids = attributes(html_, QStringLiteral("id"));
    QVERIFY(ids.size() >= 19);
    QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
  }

  // Each picture must be a PNG of at least 100 by 60 pixels, at most 1400 pixels wide and 400 KiB,
  // and identical to the source-tree picture with the same file name.
  void everyPictureNamedLiesBesideIt() {
    const QStringList pictures = attributes(html_, QStringLiteral("src"));
    QVERIFY2(pictures.size() >= 11, "the manual shows the windows it describes");
    const QDir beside = QFileInfo(manualFile()).dir();
    for (const QString& picture : pictures) {
      QVERIFY2(!isOutside(picture) && !picture.contains(QStringLiteral("..")) && !picture.startsWith(u'/'),
               qPrintable(picture));
      const QString file = beside.filePath(picture);
      QImageReader reader(file);
      QCOMPARE(reader.format(), QByteArray("png"));
      const QSize size = reader.size();
      QVERIFY2(size.width() >= 100 && size.height() >= 60, qPrintable(picture));
      // Kept small: a window, not a screen of a large monitor.
      QVERIFY2(size.width() <= 1400 && QFileInfo(file).size() <= 400 * 1024, qPrintable(picture));
      // The copy beside the program is the picture of the source tree.
      QCOMPARE(readBytes(file), readBytes(QStringLiteral(QVO_MANUAL_PICTURES) + u'/' + QFileInfo(picture).fileName()));
    }
  }

  // The reverse check: every file in either picture folder must appear in some src, written
  // exactly as "Manual/" followed by the file name.
  void everyPictureBesideItIsNamed() {
    const QStringList named = attributes(html_, QStringLiteral("src"));
    for (const QString& folder : {kBin + QStringLiteral("/Manual"), QStringLiteral(QVO_MANUAL_PICTURES)})
      for (const QString& file : QDir(folder).entryList(QDir::Files))
        QVERIFY2(named.contains(QStringLiteral("Manual/") + file), qPrintable(folder + u'/' + file));
  }

  // Each menu span is split at " ▸ " into steps. Each tool span must equal one toolbar tooltip
  // exactly.
  void everyMenuPathAndButtonNamedIsTheProgramsOwn() {
    QVERIFY(!startBesideTheManual().isEmpty());
    TMainMenus* menus = started_->window().menus();
    const QStringList paths = spans(html_, QStringLiteral("menu"));
    QVERIFY(paths.size() >= 40);
    for (const QString& path : paths)
      QVERIFY2(menuPathExists(menus->MainMenu1, path.split(QStringLiteral(" ▸ "))), qPrintable(path));
    QStringList hints;
    for (QAction* a : menus->ToolBar1->actions()) hints << a->toolTip();
    const QStringList buttons = spans(html_, QStringLiteral("tool"));
    QVERIFY(buttons.size() >= 15);
    for (const QString& button : buttons) QVERIFY2(hints.contains(button), qPrintable(button));
  }

  // An object name that matches an action is triggered directly. Otherwise it names a widget,
  // which gets focus and is sent F1.
  void userManualOpensExactlyTheManualBesideTheProgram_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("menu") << QStringLiteral("CmdUserManualMenu");
    QTest::newRow("F1 in the keyword box") << QStringLiteral("EditKeyWord");
    QTest::newRow("F1 in the results") << QStringLiteral("JvDBGrid1");
  }
  void userManualOpensExactlyTheManualBesideTheProgram() {
    QFETCH(QString, how);
    const QString folder = startBesideTheManual();
    QVERIFY(!folder.isEmpty());
    TFormMain& window = started_->window();
    if (QAction* item = window.findChild<QAction*>(how)) {
      item->trigger();
    } else {
      QWidget* target = window.findChild<QWidget*>(how);
      QVERIFY(target != nullptr);
      // Focus only goes to a widget of the active window, so the window is activated and focus is
      // polled for before F1 is sent.
      window.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&window));
      target->setFocus();
      QTRY_COMPARE(QApplication::focusWidget(), target);
      QTest::keyClick(target, Qt::Key_F1);
    }
    // Exactly one URL must be opened: the copy in the started folder, not the one in the build
    // folder.
    const QList<QUrl> opened = started_->services->shell->opened;
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(folder + u'/' + kManualName)});
    // What it opens is the manual, with its pictures beside it.
    QCOMPARE(readBytes(opened.first().toLocalFile()), readBytes(manualFile()));
    for (const QString& picture : attributes(html_, QStringLiteral("src")))
      QVERIFY2(QFileInfo(folder + u'/' + picture).isFile(), qPrintable(picture));
    // No error or other dialog may appear on the way.
    QVERIFY(started_->dialogs().shown().isEmpty());
  }
};

QVO_TEST_MAIN(TestManual)
#include "tst_manual.moc"
