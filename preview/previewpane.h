// The preview area of the files panel: the file selected in the list, shown
// as its kind allows (PDF pages, an image, the start of a text, or what the
// file is), rendered by a worker so the window stays live.
#pragma once

#include "preview/previewjobs.h"

#include <QTimer>
#include <QWidget>

class QAction;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QStackedWidget;
class QToolBar;

class TPreviewPane : public QWidget {
  Q_OBJECT
 public:
  explicit TPreviewPane(QWidget* parent = nullptr);

  // Shows a file (a new generation of render: an older one never shows).
  void showFile(const QString& path);
  // Shows nothing.
  void showNothing();
  // The file asked for last; empty when nothing is.
  const QString& shownPath() const { return path_; }
  // What is on the area now.
  const qvo::preview::Preview& preview() const { return preview_; }
  qvo::preview::PreviewRenderer& renderer() { return renderer_; }

  // Page and zoom commands (the toolbar's, and the keys').
  void goToPage(int page);
  void zoomBy(double factor);
  void fitTo(qvo::preview::Fit fit);

  QToolBar* ToolBarPreview;
  QAction* CmdPreviewPreviousPage;
  QAction* CmdPreviewNextPage;
  QAction* CmdPreviewZoomOut;
  QAction* CmdPreviewZoomIn;
  QAction* CmdPreviewFitWidth;
  QAction* CmdPreviewFitPage;
  QLabel* LabelPreviewPage;
  QStackedWidget* StackPreview;
  QScrollArea* ScrollPreview;
  QLabel* LabelPreviewImage;
  QPlainTextEdit* TextPreview;
  QWidget* PanelPreviewInfo;
  QLabel* LabelPreviewIcon;
  QLabel* LabelPreviewInfo;
  QLabel* LabelPreviewMessage;
  QLabel* LabelPreviewNote;

 signals:
  // A render of the file asked for last is on the area.
  void shown();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void render(int page);
  void display(const qvo::preview::Preview& preview);
  void updateTools();
  QSize area() const;

  qvo::preview::PreviewRenderer renderer_;
  qvo::preview::Preview preview_;
  QString path_;
  qvo::preview::Fit fit_ = qvo::preview::Fit::Page;
  double scale_ = 1.0;
  QSize requestedArea_;
  QTimer refit_;
};
