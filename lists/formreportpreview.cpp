/*
 * Puts Qt's print preview dialog around a task report document. The printer gets the document's
 * page layout and the caption as its name. Each paint request from the preview has the document
 * paint onto the preview's printer. An extra toolbar action writes the same document to a PDF file
 * the user chooses.
 */
#include "lists/formreportpreview.h"

#include "lists/taskreportdocument.h"
#include "platform/dialogs.h"
#include "platform/services.h"
#include "platform/uncaught.h"
#include "platform/windowfit.h"

#include <QAction>
#include <QDir>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QShowEvent>
#include <QStyle>
#include <QToolBar>

TFormReportPreview::TFormReportPreview(const qvo::TaskReportDocument& document, const QString& caption,
                                       QWidget* parent)
    : QPrintPreviewDialog(parent), document_(document) {
  setObjectName(QStringLiteral("FormReportPreview"));
  setWindowTitle(caption);
  printer()->setPageLayout(qvo::TaskReportDocument::pageLayout());
  printer()->setDocName(caption);
  // The preview emits paintRequested whenever it needs the pages again, such as on opening,
  // printing or changing the page setup. document_ is const, so each request paints the same
  // pages.
  connect(this, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) {
    // A printer that cannot be painted on has said why already.
    (void)document_.paint(*printer);
  });

  CmdExportPdf = new QAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Export to PDF..."), this);
  CmdExportPdf->setObjectName(QStringLiteral("CmdExportPdf"));
  CmdExportPdf->setToolTip(QStringLiteral("Export to PDF"));
  connect(CmdExportPdf, &QAction::triggered, this, qvo::command([this] { CmdExportPdfClick(); }));
  // The dialog's own toolbar is found among its children. Without one, the action is kept on the
  // window itself.
  if (auto* bar = findChild<QToolBar*>()) {
    bar->addSeparator();
    bar->addAction(CmdExportPdf);
  } else {
    addAction(CmdExportPdf);
  }
  resize(900, 1000);
}

void TFormReportPreview::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) qvo::fitToScreen(*this);
  QPrintPreviewDialog::showEvent(event);
}

QPrintPreviewWidget* TFormReportPreview::previewWidget() const { return findChild<QPrintPreviewWidget*>(); }

void TFormReportPreview::CmdExportPdfClick() {
  const QString folder = qvo::documentsFolder();
  // Every occurrence of the program-name prefix is removed, and spaces become underscores. For
  // example, a caption "Open tasks" proposes the fixed prefix + Open_tasks + .pdf in the documents
  // folder.
  const QString name = windowTitle().remove(QStringLiteral("Quarvo - ")).replace(u' ', u'_');
  qvo::SaveFileRequest request;
  request.caption = QStringLiteral("Quarvo - Export to PDF");
  request.fileName = QDir(folder).filePath(QStringLiteral("Quarvo_") + name + QStringLiteral(".pdf"));
  request.filters = {QStringLiteral("PDF files (*.pdf)")};
  const std::optional<QString> path = qvo::dialogs().saveFile(request);
  // A cancelled dialog or an empty path writes nothing and shows nothing.
  if (!path || path->isEmpty()) return;
  QString error;
  // Only a failed write shows a message, giving the path and exportPdf's error text.
  if (!document_.exportPdf(*path, &error))
    qvo::ShowMessage(QStringLiteral("Fail ! The task list cannot be written to %1 : %2 !").arg(*path, error),
                     QStringLiteral("Quarvo - Error"), qvo::MsgIcon::Critical);
}
