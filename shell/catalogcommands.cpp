// The cataloguer's window and the commands on a subject's files keywords.
#include "shell/commands.h"

#include "platform/dialogs.h"
#include "platform/processguard.h"
#include "platform/services.h"
#include "shell/formpatienter.h"
#include "subjects/fileskeywordscommands.h"
#include "transfer/formcatalogfolder.h"

void CatalogSubjectsAuto() {
  commandReached(QStringLiteral("CatalogSubjectsAuto"));
  // The catalogue window opens only when no other process is running, and only if its form exists.
  if (!qvo::NoProcessRunning()) return;
  if (FormCatalogFolder) qvo::dialogs().execForm(FormCatalogFolder);
}

void UpdateFilesKeywords() {
  commandReached(QStringLiteral("UpdateFilesKeywords"));
  // Does nothing when FormPatienter has not been created.
  if (FormPatienter) qvo::UpdateSelectedFilesKeywords(*FormPatienter);
}

void ClearFilesKeywords() {
  commandReached(QStringLiteral("ClearFilesKeywords"));
  qvo::ClearSelectedFilesKeywords();
}
