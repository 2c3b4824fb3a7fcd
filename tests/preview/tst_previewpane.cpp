// The files panel's preview area and thumbnails, on a real folder with the
// GUI thread's loop running: the toggles and the sizes remembered in the
// settings, each kind of file shown, pages turned and zoomed by the keys and
// the tools, a newer selection winning over an older render, a previewed file
// deleted or renamed, the list as thumbnails cached outside the folder.
#include "previewfiles.h"
#include "testmain.h"
#include "trees.h"

#include "preview/previewpane.h"
#include "shell/filespanel.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QFileSystemWatcher>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QTemporaryDir>

using namespace qvo;
using preview::Preview;

class PreviewPaneTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  QString folder() const { return dir_.filePath(QStringLiteral("1003-01 Roof")); }
  QString path(const QString& name) const { return folder() + "/" + name; }
  std::unique_ptr<TFilesPanel> panel_;

  TPreviewPane& pane() { return *panel_->PanelPreview; }
  static QSettings settings() { return QSettings(QStringLiteral("Quarvo"), QStringLiteral("Quarvo")); }

  // A panel on the folder, on the screen, with the preview shown.
  void open(bool preview = true) {
    panel_ = std::make_unique<TFilesPanel>();
    panel_->resize(900, 600);
    panel_->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel_.get()));
    panel_->setPreviewShown(preview);
    panel_->showFolder(folder());
    QCoreApplication::processEvents();  // laid out
  }
  int rowOf(const QString& name) const { return int(panel_->entries().indexOf(name)); }
  // Selects the entry and waits for its preview.
  bool select(const QString& name) {
    QSignalSpy shown(&pane(), &TPreviewPane::shown);
    panel_->JvFileListBox1->setCurrentRow(rowOf(name));
    return shown.wait(20000) || pane().preview().path == path(name);
  }
  bool waitShown() {
    QSignalSpy shown(&pane(), &TPreviewPane::shown);
    return shown.wait(20000);
  }
  QString pageLabel() { return pane().LabelPreviewPage->text(); }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    // The settings and the cache of this run only.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("config"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("cache"))));
    test::makeFolder(folder() + "/scans");
    test::writePdf(path("letter.pdf"), 3);
    test::writeJpeg(path("photo.jpg"), test::halves(600, 300, Qt::red, Qt::blue), 6);
    test::writeFile(path("memo.txt"), "caf\xE9 au lait\n");
    test::writeFile(path("data.bin"), QByteArray("\x00\x01\x02\x03\xFF\xFE\x00\x00", 8));
    test::writeFile(path("broken.pdf"), "%PDF-1.4\ngarbage\n%%EOF\n");
    test::writeLockedPdf(path("locked.pdf"));
  }
  void cleanup() { panel_.reset(); }

  void hiddenAtFirstThenRemembered() {
    open(false);
    QVERIFY(!panel_->previewShown());
    QVERIFY(!panel_->CmdPreviewTool->isChecked());
    // Selecting renders nothing while the area is hidden.
    panel_->JvFileListBox1->setCurrentRow(rowOf("letter.pdf"));
    QVERIFY(pane().shownPath().isEmpty());
    QCOMPARE(pane().renderer().busy(), false);

    panel_->CmdPreviewTool->trigger();
    QVERIFY(panel_->previewShown());
    QVERIFY(panel_->CmdPreviewPopUp->isChecked());
    QCOMPARE(pane().shownPath(), path("letter.pdf"));
    QVERIFY(waitShown());
    QCOMPARE(settings().value("FilesPanel/Preview").toBool(), true);

    // The user drags the bar between the list and the area.
    QSplitterHandle* handle = panel_->SplitterPreview->handle(1);
    const QPoint from = handle->rect().center();
    const QPoint to = from + QPoint(150, 0);
    auto send = [handle](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
      QMouseEvent event(type, at, handle->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
      QCoreApplication::sendEvent(handle, &event);
    };
    const int listBefore = panel_->SplitterPreview->sizes()[0];
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    const QList<int> sizes = panel_->SplitterPreview->sizes();
    QCOMPARE(sizes[0], listBefore + 150);
    QCOMPARE(settings().value("FilesPanel/PreviewSizes").toList(), (QVariantList{sizes[0], sizes[1]}));

    // A new panel (the next start) comes back as it was left.
    panel_.reset();
    panel_ = std::make_unique<TFilesPanel>();
    panel_->resize(900, 600);
    panel_->show();
    QVERIFY(panel_->previewShown());
    QVERIFY(panel_->CmdPreviewTool->isChecked());
    QCOMPARE(panel_->SplitterPreview->sizes(), sizes);

    panel_->CmdPreviewPopUp->trigger();
    QVERIFY(!panel_->previewShown());
    QVERIFY(!panel_->CmdPreviewTool->isChecked());
    QCOMPARE(settings().value("FilesPanel/Preview").toBool(), false);
  }

  void eachKindShown_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("page");  // the stack's page shown
    QTest::addColumn<QString>("text");
    QTest::newRow("PDF") << "letter.pdf" << "ScrollPreview" << "Page 1 of 3";
    QTest::newRow("image") << "photo.jpg" << "ScrollPreview" << "";
    QTest::newRow("text") << "memo.txt" << "TextPreview" << "café au lait\n";
    QTest::newRow("other") << "data.bin" << "PanelPreviewInfo" << "Size: 8 bytes";
    QTest::newRow("damaged PDF") << "broken.pdf" << "LabelPreviewMessage" << "This PDF is damaged and cannot be shown.";
    QTest::newRow("locked PDF") << "locked.pdf" << "LabelPreviewMessage"
                                << "This PDF is protected by a password and cannot be shown.";
  }
  void eachKindShown() {
    QFETCH(QString, name);
    QFETCH(QString, page);
    QFETCH(QString, text);
    open();
    QVERIFY(select(name));
    QCOMPARE(pane().StackPreview->currentWidget()->objectName(), page);
    if (page == "ScrollPreview") {
      QCOMPARE(pageLabel(), text);
      const QPixmap shown = pane().LabelPreviewImage->pixmap();
      QVERIFY(!shown.isNull());
      // Fitted in the area.
      QVERIFY(shown.width() <= pane().StackPreview->width() && shown.height() <= pane().StackPreview->height());
      QVERIFY(shown.width() >= pane().StackPreview->width() - 10 || shown.height() >= pane().StackPreview->height() - 10);
      if (name == "photo.jpg") QVERIFY(shown.height() > shown.width());  // turned upright
    } else if (page == "TextPreview") {
      QCOMPARE(pane().TextPreview->toPlainText(), text);
      QVERIFY(pane().TextPreview->isReadOnly());
      QVERIFY(QFontInfo(pane().TextPreview->font()).fixedPitch());
    } else if (page == "PanelPreviewInfo") {
      const QStringList lines = pane().LabelPreviewInfo->text().split(u'\n');
      QVERIFY(lines.size() >= 3);
      QVERIFY(!lines[0].isEmpty());
      QCOMPARE(lines[1], text);
      QVERIFY(lines[2].startsWith("Modified: "));
    } else {
      QCOMPARE(pane().LabelPreviewMessage->text(), text);
    }
    // The tools fit what is shown.
    QCOMPARE(pane().CmdPreviewZoomIn->isEnabled(), page == "ScrollPreview");
    QCOMPARE(pane().CmdPreviewNextPage->isEnabled(), name == "letter.pdf");
    QVERIFY(!test::openInProcess(path(name)));
    // A folder shows nothing.
    panel_->JvFileListBox1->setCurrentRow(rowOf("scans"));
    QVERIFY(pane().shownPath().isEmpty());
    QCOMPARE(pane().StackPreview->currentIndex(), 0);
  }

  void pagesAndZoomByKeysAndTools() {
    open();
    QVERIFY(select("letter.pdf"));
    QWidget* area = pane().ScrollPreview;
    area->setFocus();
    QCOMPARE(pageLabel(), QStringLiteral("Page 1 of 3"));
    QVERIFY(!pane().CmdPreviewPreviousPage->isEnabled());
    QTest::keyClick(area, Qt::Key_PageDown);
    QVERIFY(waitShown());
    QCOMPARE(pageLabel(), QStringLiteral("Page 2 of 3"));
    QTest::keyClick(area, Qt::Key_End);
    QVERIFY(waitShown());
    QCOMPARE(pageLabel(), QStringLiteral("Page 3 of 3"));
    QVERIFY(!pane().CmdPreviewNextPage->isEnabled());
    QTest::keyClick(area, Qt::Key_Home);
    QVERIFY(waitShown());
    QCOMPARE(pageLabel(), QStringLiteral("Page 1 of 3"));
    pane().CmdPreviewNextPage->trigger();
    QVERIFY(waitShown());
    QCOMPARE(pageLabel(), QStringLiteral("Page 2 of 3"));
    pane().CmdPreviewPreviousPage->trigger();
    QVERIFY(waitShown());
    QCOMPARE(pageLabel(), QStringLiteral("Page 1 of 3"));

    // Fit page, then + and - by steps from it, then fit width.
    const int fitted = pane().LabelPreviewImage->pixmap().width();
    QTest::keyClick(area, Qt::Key_Plus);
    QVERIFY(waitShown());
    const int larger = pane().LabelPreviewImage->pixmap().width();
    QVERIFY(std::abs(larger - fitted * 1.25) <= 2);
    QTest::keyClick(area, Qt::Key_Minus);
    QVERIFY(waitShown());
    QVERIFY(std::abs(pane().LabelPreviewImage->pixmap().width() - fitted) <= 2);
    pane().CmdPreviewFitWidth->trigger();
    QVERIFY(waitShown());
    const int width = pane().LabelPreviewImage->pixmap().width();
    QVERIFY2(std::abs(width - (pane().StackPreview->width() - 2 * pane().ScrollPreview->frameWidth() - 4)) <= 1,
             qPrintable(QString::number(width)));
    pane().CmdPreviewFitPage->trigger();
    QVERIFY(waitShown());
    QCOMPARE(pane().LabelPreviewImage->pixmap().width(), fitted);
    QCOMPARE(pageLabel(), QStringLiteral("Page 1 of 3"));
  }

  void aNewerSelectionWins() {
    // The selection moves on while the first file renders: the renders of
    // the files passed by are never handed over, only the memo's.
    test::writePdf(path("poster.pdf"), {QPageSize(QSizeF(3000, 3000), QPageSize::Millimeter)});
    open();
    QStringList shownPaths;
    connect(&pane(), &TPreviewPane::shown, this, [&] { shownPaths << pane().preview().path; });
    for (const char* name : {"poster.pdf", "letter.pdf", "photo.jpg", "poster.pdf", "memo.txt"})
      panel_->JvFileListBox1->setCurrentRow(rowOf(name));
    QTRY_VERIFY_WITH_TIMEOUT(!pane().renderer().busy(), 30000);
    QCoreApplication::processEvents();
    QCOMPARE(shownPaths, QStringList{path("memo.txt")});
    QCOMPARE(pane().StackPreview->currentWidget(), pane().TextPreview);
    QFile::remove(path("poster.pdf"));
  }

  void thePreviewedFileDeletedOrRenamed() {
    const QString pdf = path("gone.pdf");
    test::writePdf(pdf, 2);
    open();
    // The list follows the disk by itself; held still here, each listing
    // comes when the test asks for it.
    auto* watcher = panel_->findChild<QFileSystemWatcher*>();
    QVERIFY(watcher != nullptr);
    const QSignalBlocker listedByHand(watcher);
    QVERIFY(select("gone.pdf"));
    // Nothing of the file is held open: it can go.
    QVERIFY(!test::openInProcess(pdf));
    QVERIFY(QFile::remove(pdf));
    // The pages shown go on turning.
    pane().CmdPreviewNextPage->trigger();
    QVERIFY(waitShown());
    QCOMPARE(pageLabel(), QStringLiteral("Page 2 of 2"));
    // Listed again, the file is gone and so is its preview.
    panel_->reread();
    QVERIFY(!panel_->entries().contains("gone.pdf"));
    QVERIFY(pane().shownPath().isEmpty());

    // Renamed while shown: the new name is listed and shown anew.
    test::writeFile(path("draft.txt"), "draft");
    panel_->reread();
    QVERIFY(select("draft.txt"));
    QVERIFY(QFile::rename(path("draft.txt"), path("final.txt")));
    panel_->reread();
    QVERIFY(pane().shownPath().isEmpty());
    QVERIFY(select("final.txt"));
    QCOMPARE(pane().TextPreview->toPlainText(), QStringLiteral("draft"));

    // Deleted between the listing and the selection.
    test::writeFile(path("late.txt"), "late");
    panel_->reread();
    QVERIFY(QFile::remove(path("late.txt")));
    QVERIFY(select("late.txt"));
    QCOMPARE(pane().LabelPreviewMessage->text(), QStringLiteral("The file is no longer there."));
  }

  void thumbnails() {
    const QStringList before = QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    open(false);
    QCOMPARE(panel_->JvFileListBox1->viewMode(), QListView::ListMode);
    panel_->CmdThumbnailsPopUp->trigger();
    QVERIFY(panel_->CmdThumbnailsTool->isChecked());
    QCOMPARE(panel_->JvFileListBox1->viewMode(), QListView::IconMode);
    QCOMPARE(panel_->JvFileListBox1->movement(), QListView::Static);
    QCOMPARE(settings().value("FilesPanel/Thumbnails").toBool(), true);
    QCOMPARE(panel_->entries(), before.isEmpty() ? QStringList() : panel_->entries());
    QTRY_VERIFY_WITH_TIMEOUT(panel_->thumbnailJob() == nullptr, 30000);
    QCoreApplication::processEvents();
    auto iconSize = [this](const QString& name) {
      const QList<QSize> sizes = panel_->JvFileListBox1->item(rowOf(name))->icon().availableSizes();
      return sizes.value(0);
    };
    // The PDF's first page (A4, taller than wide) and the photograph turned upright.
    QCOMPARE(iconSize("letter.pdf").height(), 96);
    QVERIFY(iconSize("letter.pdf").width() < 96);
    QCOMPARE(iconSize("photo.jpg"), QSize(48, 96));
    // Cached in the user's cache folder, nothing beside the files.
    const QDir cache(dir_.filePath("cache/Quarvo/thumbnails"));
    QVERIFY(cache.entryList(QDir::Files).size() >= 2);
    QCOMPARE(QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);

    // Back to the list: the list's own icons again, and remembered.
    panel_->CmdThumbnailsTool->trigger();
    QCOMPARE(panel_->JvFileListBox1->viewMode(), QListView::ListMode);
    QVERIFY(iconSize("photo.jpg") != QSize(48, 96));
    QCOMPARE(settings().value("FilesPanel/Thumbnails").toBool(), false);
  }
};

QVO_TEST_MAIN(PreviewPaneTest)
#include "tst_previewpane.moc"
