// Commands whose work lives in the subsystem that owns it: the main window
// reaches them through the same free functions as every other command.
#include "shell/commands.h"

#include "lists/reportcommands.h"
#include "maintenance/formarchiveinfos.h"
#include "wikilinks/formwikis.h"
#include "wikilinks/wikicommands.h"

// --- Wikis
void CopyWikiLinkToClipboard() {
  commandReached(QStringLiteral("CopyWikiLinkToClipboard"));
  qvo::CopyWikiLinkToClipboard();
}
void DetachWiki() {
  commandReached(QStringLiteral("DetachWiki"));
  qvo::DetachSubjectWiki();
}
void ViewWikisManager() {
  commandReached(QStringLiteral("ViewWikisManager"));
  if (FormWikis) qvo::ViewWikisManager(*FormWikis);
}
void OpenWiki() {
  commandReached(QStringLiteral("OpenWiki"));
  qvo::OpenSubjectWiki();
}

// --- Task lists and statistics
void ViewRecordsStatistics() {
  commandReached(QStringLiteral("ViewRecordsStatistics"));
  CmdViewRecordsStatistics();
}
void ViewTasksByImportance() {
  commandReached(QStringLiteral("ViewTasksByImportance"));
  CmdViewReportImportance();
}
void ViewTasksByPlace() {
  commandReached(QStringLiteral("ViewTasksByPlace"));
  CmdViewReportPlace();
}

// --- Archive base
void CheckArchive() {
  commandReached(QStringLiteral("CheckArchive"));
  CmdArchiveInfos();
}
