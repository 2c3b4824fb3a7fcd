/*
 * Shows one page file in a plain-text editor and writes it back in the encoding and line end it
 * was read with. openPage decodes the bytes, records encoding_ and the page's first line end, and
 * gives the editor the text with every line end turned into LF; save turns LF back into lineEnd_
 * and re-encodes. The document's modified flag drives the "[*]" in the title and decides whether
 * closing asks a question. askSaveChanges and showError are the only two points where the window
 * speaks to the user.
 */
#include "wikibind/viewer/viewerwindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStatusBar>

namespace qvo::wiki {

namespace {

// The first line end of a text: the one its lines are written back with.
QString lineEndOf(const QString& text) {
  // Example: "a\r\nb" finds CR at 1 followed by LF, giving CR LF; "a\rb" gives CR; a text with no
  // line end at all gets CR LF.
  const qsizetype at = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
  if (at < 0) return QStringLiteral("\r\n");
  if (text[at] == u'\n') return QStringLiteral("\n");
  return at + 1 < text.size() && text[at + 1] == u'\n' ? QStringLiteral("\r\n") : QStringLiteral("\r");
}

}  // namespace

ViewerWindow::ViewerWindow(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("ViewerWindow"));
  editor_ = new QPlainTextEdit(this);
  editor_->setObjectName(QStringLiteral("PageEditor"));
  setCentralWidget(editor_);
  encodingLabel_ = new QLabel(this);
  statusBar()->addPermanentWidget(encodingLabel_);

  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  saveAction_ = file->addAction(QStringLiteral("&Save"));
  saveAction_->setShortcut(QKeySequence::Save);
  connect(saveAction_, &QAction::triggered, this, [this] {
    QString reason;
    if (!save(&reason)) showError(reason);
  });
  QAction* closeAction = file->addAction(QStringLiteral("&Close"));
  closeAction->setShortcut(QKeySequence::Close);
  connect(closeAction, &QAction::triggered, this, &QWidget::close);
  // The "[*]" placeholder in the title shows only while the document counts as modified.
  connect(editor_->document(), &QTextDocument::modificationChanged, this, &QWidget::setWindowModified);

  // Save is the default button; any answer other than Save or Discard, closing the dialog
  // included, counts as Cancel.
  askSaveChanges = [this] {
    const auto answer = QMessageBox::question(this, windowTitle(), QStringLiteral("Save the changes of this page ?"),
                                              QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    return answer == QMessageBox::Save ? SaveAnswer::Save : answer == QMessageBox::Discard ? SaveAnswer::Discard : SaveAnswer::Cancel;
  };
  showError = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };
  resize(720, 520);
}

bool ViewerWindow::openPage(const QString& wikiName, const QString& pagePath, QString* reason) {
  QFile f(pagePath);
  if (!f.open(QIODevice::ReadOnly)) {
    if (reason) *reason = QStringLiteral("Wiki file not found !");
    return false;
  }
  const PageText page = decodePage(f.readAll());
  path_ = pagePath;
  encoding_ = page.encoding;
  lineEnd_ = lineEndOf(page.text);
  QString text = page.text;
  // CR LF is replaced before lone CR, else each CR LF would become two line ends. A page with
  // mixed line ends is written back with its first one throughout.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  editor_->setPlainText(text);
  // Loading the text is no change: without this the title would show modified and closing would
  // ask to save an untouched page.
  editor_->document()->setModified(false);
  setWindowTitle(wikiName + QStringLiteral("[*] - WikidPad"));
  showEncoding();
  return true;
}

bool ViewerWindow::save(QString* reason) {
  QString text = editor_->toPlainText();
  // Example: with lineEnd_ "\r\n", the editor's "a\nb" is written as "a\r\nb".
  if (lineEnd_ != u"\n") text.replace(u'\n', lineEnd_);
  std::optional<QByteArray> bytes = encodePage(text, encoding_);
  if (!bytes) {
    // A character the legacy code page lacks: the page becomes UTF-8 rather
    // than lose it.
    encoding_ = PageEncoding::Utf8;
    bytes = encodePage(text, encoding_);
    showEncoding();
  }
  QSaveFile f(path_);
  // A short write counts as a failure; the page on disk stays as it was unless commit succeeds.
  if (!f.open(QIODevice::WriteOnly) || f.write(*bytes) != bytes->size() || !f.commit()) {
    if (reason) *reason = QStringLiteral("Unable to save the page: %1").arg(f.errorString());
    return false;
  }
  editor_->document()->setModified(false);
  return true;
}

void ViewerWindow::closeSaving() {
  if (editor_->document()->isModified()) {
    QString reason;
    save(&reason);
  }
  // Set before close() so that closeEvent accepts at once instead of asking the question.
  closing_ = true;
  close();
}

void ViewerWindow::closeEvent(QCloseEvent* event) {
  if (closing_ || !editor_->document()->isModified()) {
    event->accept();
    return;
  }
  switch (askSaveChanges()) {
    case SaveAnswer::Save: {
      QString reason;
      // A failed save keeps the window open so the edits are not lost.
      if (!save(&reason)) {
        showError(reason);
        event->ignore();
        return;
      }
      event->accept();
      return;
    }
    case SaveAnswer::Discard: event->accept(); return;
    case SaveAnswer::Cancel: event->ignore(); return;
  }
}

void ViewerWindow::showEncoding() { encodingLabel_->setText(encodingName(encoding_)); }

}  // namespace qvo::wiki
