// The preview of a task list: Qt's print preview over the laid-out pages, with
// printing, zoom and page navigation, and a button that exports the list to a
// PDF file. The list cannot be edited here.
#pragma once

#include <QPrintPreviewDialog>

class QAction;
class QPrintPreviewWidget;

namespace qvo {
class TaskReportDocument;
}

class TFormReportPreview : public QPrintPreviewDialog {
  Q_OBJECT
 public:
  // The document must outlive the window.
  TFormReportPreview(const qvo::TaskReportDocument& document, const QString& caption, QWidget* parent = nullptr);

  QPrintPreviewWidget* previewWidget() const;
  // Asks where to write the PDF file and writes it there.
  void CmdExportPdfClick();

  QAction* CmdExportPdf;

 protected:
  // The window opens no larger than the screen it opens on.
  void showEvent(QShowEvent* event) override;

 private:
  const qvo::TaskReportDocument& document_;
};
