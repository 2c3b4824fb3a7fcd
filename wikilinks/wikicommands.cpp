/*
 * Carries out the main window's clipboard command and shows the wiki manager, building both on
 * wikimanager's functions.
 */
#include "wikilinks/wikicommands.h"

#include "platform/dialogs.h"
#include "platform/services.h"
#include "store/datamodule.h"
#include "store/statement.h"
#include "wikilinks/formwikis.h"

#include <QClipboard>
#include <QGuiApplication>

namespace qvo {

void CopyWikiLinkToClipboard() {
  const std::optional<QString> text = SubjectWikiLinkText();
  if (text) QGuiApplication::clipboard()->setText(*text);
}

void ViewWikisManager(TFormWikis& form) {
  qvo::Statement& wikis = *DataModule1->Wikis;
  // The statement must be open for LocateWiki to find rows. When the linked wiki is not found, the
  // current row stays where it was.
  if (!wikis.Active()) wikis.Open();
  const QString linked = SubjectWikiName();
  if (!linked.isEmpty()) LocateWiki(linked);
  form.SelectCurrentWiki();
  dialogs().execForm(&form);
}

}  // namespace qvo
