#include "lists/reportcommands.h"

#include "lists/formrecordsstatistics.h"
#include "lists/formreportpreview.h"
#include "lists/taskreport.h"
#include "lists/taskreportdocument.h"
#include "platform/dialogs.h"
#include "platform/services.h"
#include "store/datamodule.h"

#include <QApplication>
#include <memory>

namespace {

void viewTaskReport(qvo::TaskGrouping grouping, const QString& caption) {
  // Prepared afresh at each run from the organizer's own catalogue file,
  // found by its full path: the current directory plays no part.
  const qvo::TaskReportDocument document(qvo::PrepareTaskReport(qvo::taskReport(grouping)));
  TFormReportPreview preview(document, caption, QApplication::activeWindow());
  qvo::dialogs().execForm(&preview);
}

}  // namespace

void CmdViewReportImportance() {
  viewTaskReport(qvo::TaskGrouping::ByImportance, QStringLiteral("Quarvo - Tasks By Importance"));
}

void CmdViewReportPlace() { viewTaskReport(qvo::TaskGrouping::ByPlace, QStringLiteral("Quarvo - Tasks By Place")); }

void CmdViewRecordsStatistics() {
  if (DataModule1 == nullptr || !DataModule1->Connected()) return;
  qvo::Statement* statistics = DataModule1->req_records_statistics;
  statistics->Close();
  statistics->Open();
  // Closed when the window closes, whatever happens while it is shown.
  const std::unique_ptr<qvo::Statement, void (*)(qvo::Statement*)> closeAfter(statistics,
                                                                             [](qvo::Statement* s) { s->Close(); });
  std::unique_ptr<TFormRecordsStatistics> made;
  TFormRecordsStatistics* form = FormRecordsStatistics;
  if (form == nullptr) {
    made = std::make_unique<TFormRecordsStatistics>(DataModule1->ds_record_statistics, QApplication::activeWindow());
    form = made.get();
  }
  form->setSource(DataModule1->ds_record_statistics);
  qvo::dialogs().execForm(form);
}
