/*
 * Implements the copy progress dialog that the transfer engine drives through the CopyProgressView
 * calls. initWindow resets every field and shows the window with "Cancel" as its close button.
 * showPhase and showStep move the per-phase bar and the path labels, and setGlobalPosition moves
 * the overall bar. appendLine feeds both the on-screen log and lines_, and finishWindow or setBusy
 * turn the button back to "Close". Collapsing and expanding toggle the log, switch between two
 * fixed sizes and re-centre vertically; show and hide events disable and re-enable the window
 * beneath through disabled_.
 */
#include "transfer/formcopieprogress.h"

#include "platform/dialogs.h"
#include "platform/services.h"
#include "platform/uncaught.h"
#include "shell/formmain.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>
#include <cmath>

// Global instance pointer; the destructor clears it only when it still points at the object being
// destroyed.
TFormCopieProgress* FormCopieProgress = nullptr;

namespace {

// Bold caption for the info grid, made by bolding the label's own default font; the parent owns
// the label through the QObject tree.
QLabel* boldLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

// A label whose long paths never widen the window.
QLabel* pathLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  // The Ignored horizontal policy lets the layout shrink the label below its text's width, and the
  // minimum width of one keeps it from being squeezed to nothing; plain text keeps characters such
  // as '<' in a path from being read as markup.
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  label->setMinimumWidth(1);
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

// The window flags give a title bar without the standard system buttons. The constructor builds
// the widgets top to bottom, wires the three buttons, starts collapsed, and registers itself as
// the copy progress view only once fully built.
TFormCopieProgress::TFormCopieProgress(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("FormCopieProgress"));
  setWindowTitle(QStringLiteral("Quarvo"));
  setModal(false);

  LabelTitle = new QLabel(this);
  LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
  LabelTitle->setTextFormat(Qt::PlainText);
  QFont titleFont = LabelTitle->font();
  titleFont.setBold(true);
  // The title is 1.25 times the default point size, so a 10 pt font becomes 12.5 pt.
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
  LabelTitle->setFont(titleFont);

  auto* labelGlobal = new QLabel(QStringLiteral("Global process..."), this);
  ProgressBarGlobal = new QProgressBar(this);
  ProgressBarGlobal->setObjectName(QStringLiteral("ProgressBarGlobal"));
  ProgressBarGlobal->setTextVisible(false);

  PanelInfo = new QFrame(this);
  PanelInfo->setFrameShape(QFrame::StyledPanel);
  LabelInfo = new QLabel(QStringLiteral("Copying files..."), PanelInfo);
  LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
  ProgressBar1 = new QProgressBar(PanelInfo);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setTextVisible(false);
  LabelSource = pathLabel(PanelInfo, "LabelSource");
  LabelTarget = pathLabel(PanelInfo, "LabelTarget");
  auto* info = new QGridLayout(PanelInfo);
  info->addWidget(LabelInfo, 0, 0, 1, 2);
  info->addWidget(ProgressBar1, 1, 0, 1, 2);
  info->addWidget(boldLabel(QStringLiteral("Source :"), PanelInfo), 2, 0);
  info->addWidget(LabelSource, 2, 1);
  info->addWidget(boldLabel(QStringLiteral("Target : "), PanelInfo), 3, 0);
  info->addWidget(LabelTarget, 3, 1);
  // Column 1 takes all spare width, so the path labels, not the captions, absorb the window's
  // width.
  info->setColumnStretch(1, 1);

  CmdMoreInfos = new QPushButton(QStringLiteral("More..."), this);
  CmdMoreInfos->setObjectName(QStringLiteral("CmdMoreInfos"));
  // None of the buttons is auto-default, so Enter does not trigger More, Save or Close just
  // because one has focus.
  CmdMoreInfos->setAutoDefault(false);
  LabelResults = new QLabel(QStringLiteral("Process results :"), this);
  MemoErrors = new QPlainTextEdit(this);
  MemoErrors->setObjectName(QStringLiteral("MemoErrors"));
  MemoErrors->setReadOnly(true);
  // No wrapping and both bars always on: long paths scroll sideways, and the layout does not shift
  // when a bar would appear.
  MemoErrors->setLineWrapMode(QPlainTextEdit::NoWrap);
  MemoErrors->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MemoErrors->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  CmdSave = new QPushButton(QStringLiteral("Save..."), this);
  CmdSave->setObjectName(QStringLiteral("CmdSave"));
  CmdSave->setAutoDefault(false);
  CmdClose = new QPushButton(QStringLiteral("Close"), this);
  CmdClose->setObjectName(QStringLiteral("CmdClose"));
  CmdClose->setAutoDefault(false);

  auto* more = new QHBoxLayout;
  more->addStretch(1);
  more->addWidget(CmdMoreInfos);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(CmdSave);
  buttons->addStretch(1);
  buttons->addWidget(CmdClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(LabelTitle);
  layout->addWidget(labelGlobal);
  layout->addWidget(ProgressBarGlobal);
  layout->addWidget(PanelInfo);
  layout->addLayout(more);
  layout->addWidget(LabelResults);
  // The log gets the stretch factor, so the extra height of the expanded window goes to it.
  layout->addWidget(MemoErrors, 1);
  layout->addStretch(0);
  layout->addLayout(buttons);

  connect(CmdMoreInfos, &QPushButton::clicked, this, qvo::command([this] { CmdMoreInfosClick(); }));
  connect(CmdClose, &QPushButton::clicked, this, qvo::command([this] { CmdCloseClick(); }));
  connect(CmdSave, &QPushButton::clicked, this, qvo::command([this] { CmdSaveClick(); }));

  // Starts at the collapsed fixed size; at this point placeWindow keeps the current x, because
  // horizontal centring waits for the first show.
  CollapseWindow();
  qvo::setCopyProgressView(this);
}

TFormCopieProgress::~TFormCopieProgress() {
  // Unregisters only if it is still the registered view, so a newer window's registration
  // survives; anything it disabled is re-enabled even when it is destroyed while shown.
  if (qvo::copyProgressView() == this) qvo::setCopyProgressView(nullptr);
  if (::FormCopieProgress == this) ::FormCopieProgress = nullptr;
  if (disabled_) disabled_->setEnabled(true);
}

QWidget* TFormCopieProgress::mainWindow() const {
  // Falls back to the global FormMain when no main window was set, or when the QPointer went null
  // because that window was destroyed.
  if (mainWindow_) return mainWindow_;
  return ::FormMain;
}

void TFormCopieProgress::CollapseWindow() {
  expanded_ = false;
  LabelResults->hide();
  MemoErrors->hide();
  CmdMoreInfos->setText(QStringLiteral("More..."));
  // The fixed size also stops the user from resizing; placeWindow follows so that the new height
  // is re-centred.
  setFixedSize(kWidth, kCollapsedHeight);
  placeWindow(false);
}

void TFormCopieProgress::ExpandWindow() {
  expanded_ = true;
  LabelResults->show();
  MemoErrors->show();
  CmdMoreInfos->setText(QStringLiteral("Less"));
  setFixedSize(kWidth, kExpandedHeight);
  placeWindow(false);
  showLogEnd();
}

void TFormCopieProgress::showLogEnd() {
  // The log opens on its newest line, at the start of the lines (where each
  // says what it is), not scrolled to the end of the longest path.
  MemoErrors->setTextCursor(QTextCursor(MemoErrors->document()->lastBlock()));
  MemoErrors->ensureCursorVisible();
  // The horizontal reset comes after ensureCursorVisible, which may have scrolled sideways to
  // reach the cursor.
  MemoErrors->horizontalScrollBar()->setValue(0);
}

void TFormCopieProgress::placeWindow(bool centreHorizontally) {
  // Client areas on both sides: the frames the window manager adds are the
  // same for both windows.
  const QWidget* main = mainWindow();
  // Without a main window, the primary screen's available area is used; with no screen either, a
  // rectangle at the origin the size of the window is used.
  const QRect area = main ? main->geometry()
                          : (QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry()
                                                           : QRect(0, 0, kWidth, height()));
  // Halves go to the even neighbour, as the window's placement always did.
  const int top = area.top() + int(std::lrint((area.height() - height()) / 2.0));
  // Horizontal centring happens only on the first show; otherwise the current x is kept, so a
  // window the user moved is only moved vertically when it resizes.
  const int left = centreHorizontally ? area.left() + (area.width() - width()) / 2 : geometry().x();
  setGeometry(left, top, width(), height());
}

void TFormCopieProgress::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for example a restore from minimised, so
  // only the program's own show() places the window and disables the window beneath.
  if (event->spontaneous()) return;
  if (!placed_) {
    placed_ = true;
    placeWindow(true);
  }
  // Modal to the user without a modal loop: the GUI thread keeps serving the
  // engine's steps while the window beneath takes no input.
  QWidget* beneath = (catalogWindow_ && catalogWindow_->isVisible()) ? catalogWindow_.data() : mainWindow();
  // The window never disables itself. The disabled widget is remembered so that hideEvent and the
  // destructor re-enable exactly that one.
  if (beneath && beneath != this) {
    beneath->setEnabled(false);
    disabled_ = beneath;
  }
}

void TFormCopieProgress::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  if (event->spontaneous()) return;
  if (disabled_) disabled_->setEnabled(true);
  disabled_ = nullptr;
}

void TFormCopieProgress::reject() {
  // Closing (the keyboard, the window manager, "Close") is refused, without a
  // word, while a process still writes here.
  if (!qvo::CopyWindowMayClose || qvo::CopyWindowHeld) return;
  QDialog::reject();
}

void TFormCopieProgress::CmdMoreInfosClick() {
  // The button's text doubles as the state: "More..." means the window is collapsed.
  if (CmdMoreInfos->text() == u"More...")
    ExpandWindow();
  else
    CollapseWindow();
}

void TFormCopieProgress::CmdCloseClick() {
  // While a run is going the button reads "Cancel": clicking only raises the shared cancel flag
  // and disables the button so the request is made once, and the window stays open until
  // finishWindow or setBusy turns it back to "Close".
  if (CmdClose->text() == u"Cancel") {
    CmdClose->setEnabled(false);
    qvo::CopyCancelRequested = true;
  } else {
    close();
  }
}

void TFormCopieProgress::CmdSaveClick() {
  // A cancelled dialog returns nothing; what is saved is lines_, the same lines the log shows, not
  // the widget's text.
  const std::optional<QString> path = qvo::dialogs().saveFile(
      {QStringLiteral("QVO - Save Log File"), QStringLiteral("Quarvo_copy_errors.log"),
       {QStringLiteral("Log (*.log)"), QStringLiteral("Texte (*.txt)")}, true});
  if (!path) return;
  if (!qvo::SaveLogFile(*path, lines_))
    qvo::ShowMessage(QStringLiteral("Can not write the file ") + *path + QStringLiteral(" !"));
}

// --- Steps of the engine and the processes ------------------------------------

void TFormCopieProgress::initWindow(const QString& title, int globalMax) {
  LabelTitle->setText(title);
  // A negative maximum is clamped to 0; a 0..0 range makes QProgressBar show a busy indicator.
  ProgressBarGlobal->setRange(0, qMax(globalMax, 0));
  ProgressBarGlobal->setValue(0);
  ProgressBar1->setValue(0);
  LabelInfo->clear();
  LabelSource->clear();
  LabelTarget->clear();
  // lines_ and the log widget are cleared together, so a save always matches what is on screen.
  lines_.clear();
  MemoErrors->clear();
  CmdClose->setText(QStringLiteral("Cancel"));
  CmdClose->setEnabled(true);
  // Save stays disabled until finishWindow or setBusy(false) enables it.
  CmdSave->setEnabled(false);
  CollapseWindow();
  if (!isVisible()) {
    // Over the cataloguing window, itself modal, this window must take input
    // without a modal loop of its own: it is modal while it is shown.
    setWindowModality(catalogWindow_ && catalogWindow_->isVisible() ? Qt::ApplicationModal : Qt::NonModal);
  }
  show();
  raise();
  // repaint paints at once instead of waiting for the event loop, which the engine's steps keep
  // busy.
  repaint();
}

void TFormCopieProgress::showPhase(const QString& phaseText, int stepMax) {
  LabelInfo->setText(phaseText);
  ProgressBar1->setRange(0, qMax(stepMax, 0));
  ProgressBar1->setValue(0);
  LabelSource->clear();
  LabelTarget->clear();
  // Emitted after the labels are reset; directly connected observers run before showPhase returns.
  emit phaseShown(phaseText);
}

void TFormCopieProgress::showStep(int position, const QString& source, const QString& target) {
  // Positions above the maximum are clamped, since QProgressBar ignores values outside its range.
  ProgressBar1->setValue(qMin(position, ProgressBar1->maximum()));
  LabelSource->setText(source);
  LabelTarget->setText(target);
}

void TFormCopieProgress::setGlobalPosition(int position) {
  ProgressBarGlobal->setValue(qMin(position, ProgressBarGlobal->maximum()));
}

void TFormCopieProgress::appendLine(const QString& line) {
  // Each line of multi-line text becomes its own entry in lines_ and its own block; a trailing
  // newline adds an empty last entry, so "a\nb\n" gives "a", "b" and "".
  for (const QString& part : line.split(u'\n')) {
    lines_ << part;
    MemoErrors->appendPlainText(part);
  }
  showLogEnd();
}

void TFormCopieProgress::finishWindow() {
  CmdClose->setText(QStringLiteral("Close"));
  // Even at the end, Close and Save stay disabled while CopyWindowHeld is set.
  CmdClose->setEnabled(!qvo::CopyWindowHeld);
  CmdSave->setEnabled(!qvo::CopyWindowHeld);
  // The global bar stays where the run took it: full after a run that did all
  // it had to, part way after a cancel.
  ProgressBar1->setValue(0);
  LabelInfo->clear();
  LabelSource->clear();
  LabelTarget->clear();
}

void TFormCopieProgress::setBusy(bool busy) {
  // Both buttons are enabled only when the window is neither busy nor held; the text switches to
  // Close only when not busy, and a busy call leaves the text as it is.
  const bool free = !busy && !qvo::CopyWindowHeld;
  CmdSave->setEnabled(free);
  CmdClose->setEnabled(free);
  if (!busy) CmdClose->setText(QStringLiteral("Close"));
}
