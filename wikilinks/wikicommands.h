// The main window's commands on the selected subject's wiki and on the wiki
// manager, for its menus, pop-up menu and wiki strip. Each checks its own
// preconditions; connect them through qvo::command.
//
//   "Open Wiki" (wiki strip)                              OpenSubjectWiki
//   "Detach linked Wiki..." (Subject, results pop-up)     DetachSubjectWiki
//   "Copy Wiki Link To Clipborard" (Subject),
//   "Copy wiki link to Clipboard" (results pop-up)        CopyWikiLinkToClipboard
//   "Wikis manager..." (View), "View Wikis manager"
//   (wiki strip)                                          ViewWikisManager(*FormWikis)
//
// The wiki strip shows SubjectWikiName() (wikimanager.h) for the selected subject.
#pragma once

#include "wikilinks/wikimanager.h"

class TFormWikis;

namespace qvo {

// Puts the selected subject's two folder links on the clipboard.
void CopyWikiLinkToClipboard();
// Shows the wiki manager modally, first on the selected subject's wiki when
// it has one.
void ViewWikisManager(TFormWikis& form);

}  // namespace qvo
