/*
 * Shows the preview of one file in a pane: a tool bar for pages, zoom and fit, a stack of pages
 * (blank, picture, text, file info, message) and a note line under them. showFile and the tool
 * commands build requests through render, which hands them to renderer_; its ready signal comes
 * back to display, which takes the result only if it is for the file still shown. preview_ holds
 * the last result shown and drives the tools, while fit_ and scale_ say how the next picture is
 * made. Resizes restart refit_, which renders the current page again once they stop.
 */
#include "preview/previewpane.h"

#include "platform/fixedfont.h"

#include <QAction>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

using qvo::preview::Fit;
using qvo::preview::Preview;

namespace {

constexpr double kZoomStep = 1.25;
// A zoomed scale is clamped to these bounds: 7.5 zoomed in would be 9.375 and becomes 8.0.
constexpr double kSmallestScale = 0.02;
constexpr double kLargestScale = 8.0;

// Indexes into StackPreview; the constructor adds the pages in this same order, so the two must
// change together.
enum StackPage { Blank, Picture, Text, Info, Message };

QString dateText(const QDateTime& when) {
  return QLocale().toString(when, QLocale::ShortFormat);
}

}  // namespace

TPreviewPane::TPreviewPane(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PanelPreview"));
  ToolBarPreview = new QToolBar(this);
  ToolBarPreview->setObjectName(QStringLiteral("ToolBarPreview"));
  ToolBarPreview->setIconSize(QSize(16, 16));
  ToolBarPreview->setMovable(false);
  // Adds a tool whose tooltip is the hint. A tool given no text of its own shows the hint as its
  // text, and its object name lets it be found by name.
  auto tool = [this](const char* name, const char* hint, const QIcon& icon, const QString& text = QString()) {
    QAction* a = ToolBarPreview->addAction(icon, text.isEmpty() ? QString::fromUtf8(hint) : text);
    a->setObjectName(QString::fromUtf8(name));
    a->setToolTip(QString::fromUtf8(hint));
    return a;
  };
  CmdPreviewPreviousPage = tool("CmdPreviewPreviousPage", "Previous page", style()->standardIcon(QStyle::SP_ArrowUp));
  LabelPreviewPage = new QLabel(ToolBarPreview);
  LabelPreviewPage->setObjectName(QStringLiteral("LabelPreviewPage"));
  LabelPreviewPage->setContentsMargins(4, 0, 4, 0);
  ToolBarPreview->addWidget(LabelPreviewPage);
  CmdPreviewNextPage = tool("CmdPreviewNextPage", "Next page", style()->standardIcon(QStyle::SP_ArrowDown));
  ToolBarPreview->addSeparator();
  CmdPreviewZoomOut = tool("CmdPreviewZoomOut", "Zoom out", QIcon(), QStringLiteral("−"));
  CmdPreviewZoomIn = tool("CmdPreviewZoomIn", "Zoom in", QIcon(), QStringLiteral("+"));
  CmdPreviewFitWidth = tool("CmdPreviewFitWidth", "Fit width", QIcon(), QStringLiteral("↔"));
  CmdPreviewFitPage = tool("CmdPreviewFitPage", "Fit page", QIcon(), QStringLiteral("▭"));
  // The tools go through goToPage, zoomBy and fitTo, which do nothing unless a PDF or a picture is
  // shown; goToPage also keeps the page in range.
  connect(CmdPreviewPreviousPage, &QAction::triggered, this, [this] { goToPage(preview_.page - 1); });
  connect(CmdPreviewNextPage, &QAction::triggered, this, [this] { goToPage(preview_.page + 1); });
  connect(CmdPreviewZoomOut, &QAction::triggered, this, [this] { zoomBy(1.0 / kZoomStep); });
  connect(CmdPreviewZoomIn, &QAction::triggered, this, [this] { zoomBy(kZoomStep); });
  connect(CmdPreviewFitWidth, &QAction::triggered, this, [this] { fitTo(Fit::Width); });
  connect(CmdPreviewFitPage, &QAction::triggered, this, [this] { fitTo(Fit::Page); });

  StackPreview = new QStackedWidget(this);
  StackPreview->setObjectName(QStringLiteral("StackPreview"));
  // The Blank page: an empty widget.
  StackPreview->addWidget(new QWidget(StackPreview));

  ScrollPreview = new QScrollArea(StackPreview);
  ScrollPreview->setObjectName(QStringLiteral("ScrollPreview"));
  ScrollPreview->setAlignment(Qt::AlignCenter);
  ScrollPreview->setFocusPolicy(Qt::StrongFocus);
  ScrollPreview->setBackgroundRole(QPalette::Dark);
  // Made without a parent; setWidget gives it to the scroll area, which then owns it.
  LabelPreviewImage = new QLabel;
  LabelPreviewImage->setObjectName(QStringLiteral("LabelPreviewImage"));
  ScrollPreview->setWidget(LabelPreviewImage);
  StackPreview->addWidget(ScrollPreview);

  TextPreview = new QPlainTextEdit(StackPreview);
  TextPreview->setObjectName(QStringLiteral("TextPreview"));
  TextPreview->setReadOnly(true);
  TextPreview->setLineWrapMode(QPlainTextEdit::NoWrap);
  TextPreview->setFont(qvo::fixedPitchFont());
  StackPreview->addWidget(TextPreview);

  PanelPreviewInfo = new QWidget(StackPreview);
  PanelPreviewInfo->setObjectName(QStringLiteral("PanelPreviewInfo"));
  LabelPreviewIcon = new QLabel(PanelPreviewInfo);
  LabelPreviewIcon->setObjectName(QStringLiteral("LabelPreviewIcon"));
  LabelPreviewIcon->setAlignment(Qt::AlignCenter);
  LabelPreviewInfo = new QLabel(PanelPreviewInfo);
  LabelPreviewInfo->setObjectName(QStringLiteral("LabelPreviewInfo"));
  LabelPreviewInfo->setTextFormat(Qt::PlainText);
  LabelPreviewInfo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  LabelPreviewInfo->setWordWrap(true);
  LabelPreviewInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* infoLayout = new QVBoxLayout(PanelPreviewInfo);
  infoLayout->addStretch(1);
  infoLayout->addWidget(LabelPreviewIcon);
  infoLayout->addWidget(LabelPreviewInfo);
  infoLayout->addStretch(2);
  StackPreview->addWidget(PanelPreviewInfo);

  LabelPreviewMessage = new QLabel(StackPreview);
  LabelPreviewMessage->setObjectName(QStringLiteral("LabelPreviewMessage"));
  LabelPreviewMessage->setTextFormat(Qt::PlainText);
  LabelPreviewMessage->setAlignment(Qt::AlignCenter);
  LabelPreviewMessage->setWordWrap(true);
  StackPreview->addWidget(LabelPreviewMessage);

  LabelPreviewNote = new QLabel(this);
  LabelPreviewNote->setObjectName(QStringLiteral("LabelPreviewNote"));
  LabelPreviewNote->setTextFormat(Qt::PlainText);
  LabelPreviewNote->setContentsMargins(4, 2, 4, 2);
  LabelPreviewNote->hide();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(ToolBarPreview);
  layout->addWidget(StackPreview, 1);
  layout->addWidget(LabelPreviewNote);

  // Keys typed in the picture area reach eventFilter first, so page and zoom keys can be taken
  // before the scroll area scrolls with them.
  ScrollPreview->installEventFilter(this);
  connect(&renderer_, &qvo::preview::PreviewRenderer::ready, this, &TPreviewPane::display);
  // A new size of the area fits the picture again once the user stops
  // dragging, not at every step.
  refit_.setSingleShot(true);
  // Each resize restarts the timer, so only a pause of 150 ms after the last one renders the page
  // again; a fixed zoom is kept as it is.
  refit_.setInterval(150);
  connect(&refit_, &QTimer::timeout, this, [this] {
    if (fit_ != Fit::Scale) render(preview_.page);
  });
  // Sets the tools for the empty preview_ the pane starts with.
  updateTools();
}

// A new file starts from an empty preview_, so the old file's kind, page and bytes are not reused.
// It is shown fitted to the page, and the blank page stays up until its first render arrives.
void TPreviewPane::showFile(const QString& path) {
  path_ = path;
  preview_ = Preview{};
  fit_ = Fit::Page;
  StackPreview->setCurrentIndex(Blank);
  LabelPreviewNote->hide();
  updateTools();
  render(0);
}

// Clearing the renderer drops the render under way and any waiting one, so no older result can
// reach display afterwards.
void TPreviewPane::showNothing() {
  path_.clear();
  preview_ = Preview{};
  renderer_.clear();
  LabelPreviewImage->clear();
  TextPreview->clear();
  StackPreview->setCurrentIndex(Blank);
  LabelPreviewNote->hide();
  updateTools();
}

// For a stack of 600 by 400 with a frame width of 1, the area is 594 by 394. It is never smaller
// than 16 by 16.
QSize TPreviewPane::area() const {
  // The scroll area's inside, less a margin so that a fitted page needs no
  // scroll bar.
  const QSize inside = StackPreview->size() - QSize(2 * ScrollPreview->frameWidth() + 4, 2 * ScrollPreview->frameWidth() + 4);
  return inside.expandedTo(QSize(16, 16));
}

// Does nothing while no file is shown. The area asked for is kept so that display can tell whether
// the pane changed size during the render.
void TPreviewPane::render(int page) {
  if (path_.isEmpty()) return;
  qvo::preview::PreviewRequest request;
  request.path = path_;
  request.area = area();
  request.fit = fit_;
  request.scale = scale_;
  request.page = page;
  request.bytes = preview_.bytes;
  requestedArea_ = request.area;
  renderer_.request(request);
}

// Only a PDF has pages. With 5 pages, page 7 becomes 4 and page -1 becomes 0; the page already
// shown is not rendered again.
void TPreviewPane::goToPage(int page) {
  if (preview_.kind != Preview::Kind::Pdf) return;
  page = std::clamp(page, 0, preview_.pageCount - 1);
  if (page != preview_.page) render(page);
}

// Zooms from the scale actually shown: a page fitted at 0.4 zooms in to 0.5. Switching to
// Fit::Scale keeps that scale when the pane is resized.
void TPreviewPane::zoomBy(double factor) {
  if (preview_.kind != Preview::Kind::Pdf && preview_.kind != Preview::Kind::Image) return;
  fit_ = Fit::Scale;
  scale_ = std::clamp(preview_.scale * factor, kSmallestScale, kLargestScale);
  render(preview_.page);
}

void TPreviewPane::fitTo(Fit fit) {
  if (preview_.kind != Preview::Kind::Pdf && preview_.kind != Preview::Kind::Image) return;
  fit_ = fit;
  render(preview_.page);
}

// A result for a file other than the one now shown is dropped.
void TPreviewPane::display(const Preview& preview) {
  if (preview.path != path_) return;
  preview_ = preview;
  QString note;
  switch (preview.kind) {
    case Preview::Kind::Nothing:
      StackPreview->setCurrentIndex(Blank);
      break;
    case Preview::Kind::Pdf:
    case Preview::Kind::Image:
      // The label takes the picture's size, so the scroll area scrolls a picture larger than the
      // pane.
      LabelPreviewImage->setPixmap(QPixmap::fromImage(preview.image));
      LabelPreviewImage->resize(preview.image.size());
      StackPreview->setCurrentIndex(Picture);
      if (preview.reduced) note = QStringLiteral("Shown smaller, to keep within memory.");
      break;
    case Preview::Kind::Text:
      TextPreview->setPlainText(preview.text);
      StackPreview->setCurrentIndex(Text);
      if (preview.truncated) note = QStringLiteral("Only the first 256 KB are shown.");
      break;
    case Preview::Kind::Other: {
      QIcon icon = QIcon::fromTheme(preview.iconName);
      if (icon.isNull()) icon = style()->standardIcon(QStyle::SP_FileIcon);
      LabelPreviewIcon->setPixmap(icon.pixmap(64, 64));
      const QLocale locale;
      // Below 1024 only the byte count is shown. From 1024 up, the locale's short data size comes
      // first, followed by the exact count in brackets.
      const QString size = preview.size < 1024 ? QStringLiteral("%1 bytes").arg(locale.toString(preview.size))
                                                : QStringLiteral("%1 (%2 bytes)")
                                                      .arg(locale.formattedDataSize(preview.size), locale.toString(preview.size));
      QStringList lines{preview.typeName, QStringLiteral("Size: %1").arg(size),
                        QStringLiteral("Modified: %1").arg(dateText(preview.modified))};
      // A creation time is shown only when the result has a valid one.
      if (preview.created.isValid()) lines << QStringLiteral("Created: %1").arg(dateText(preview.created));
      LabelPreviewInfo->setText(lines.join(u'\n'));
      StackPreview->setCurrentIndex(Info);
      break;
    }
    case Preview::Kind::Message:
      LabelPreviewMessage->setText(preview.message);
      StackPreview->setCurrentIndex(Message);
      break;
  }
  // The note of the previous result is hidden when this one has none.
  LabelPreviewNote->setText(note);
  LabelPreviewNote->setVisible(!note.isEmpty());
  updateTools();
  // The area changed size while the picture was made (the area was just
  // shown, or the window resized): fit it again.
  if ((preview.kind == Preview::Kind::Pdf || preview.kind == Preview::Kind::Image) && fit_ != Fit::Scale &&
      area() != requestedArea_)
    refit_.start();
  emit shown();
}

// For page 0 of 3 pages, Previous is disabled, Next is enabled and the label reads "Page 1 of 3".
// Zoom and fit are enabled for any picture.
void TPreviewPane::updateTools() {
  const bool pdf = preview_.kind == Preview::Kind::Pdf;
  const bool picture = pdf || preview_.kind == Preview::Kind::Image;
  CmdPreviewPreviousPage->setEnabled(pdf && preview_.page > 0);
  CmdPreviewNextPage->setEnabled(pdf && preview_.page + 1 < preview_.pageCount);
  for (QAction* a : {CmdPreviewZoomOut, CmdPreviewZoomIn, CmdPreviewFitWidth, CmdPreviewFitPage}) a->setEnabled(picture);
  LabelPreviewPage->setText(pdf ? QStringLiteral("Page %1 of %2").arg(preview_.page + 1).arg(preview_.pageCount) : QString());
}

// Page keys are taken only for a PDF, so elsewhere they still scroll. Zoom keys are always taken,
// even when zoomBy ignores them.
bool TPreviewPane::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && watched == ScrollPreview) {
    const auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
      case Qt::Key_PageDown: goToPage(preview_.page + 1); return preview_.kind == Preview::Kind::Pdf;
      case Qt::Key_PageUp: goToPage(preview_.page - 1); return preview_.kind == Preview::Kind::Pdf;
      case Qt::Key_Home: goToPage(0); return preview_.kind == Preview::Kind::Pdf;
      case Qt::Key_End: goToPage(preview_.pageCount - 1); return preview_.kind == Preview::Kind::Pdf;
      case Qt::Key_Plus:
      case Qt::Key_Equal: zoomBy(kZoomStep); return true;
      case Qt::Key_Minus: zoomBy(1.0 / kZoomStep); return true;
      default: break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Only pictures depend on the pane's size, so other kinds are not rendered again.
void TPreviewPane::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (preview_.kind == Preview::Kind::Pdf || preview_.kind == Preview::Kind::Image) refit_.start();
}
