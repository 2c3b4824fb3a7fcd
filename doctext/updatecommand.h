// "Quarvo --update-document-index": the document index brought up to date
// without a window, for a large first run or a scheduled job.
#pragma once

#include "doctext/reader.h"

#include <QString>

namespace qvo::doctext {

inline constexpr char kUpdateIndexOption[] = "--update-document-index";

// Progress and the outcome on standard error. 0 when the index is up to date;
// 1 when it could not be brought up to date; 2 while the organizer runs.
// catalogueFile: the catalogue; the index lies beside it. readOptions: the
// document reading (the helper beside the program unless set).
int updateDocumentIndex(const QString& catalogueFile, const ReadOptions* readOptions = nullptr);

}  // namespace qvo::doctext
