// The protection commands of the main window: the password change, the lock,
// the view levels and the secret data window.
#include "shell/commands.h"

#include "platform/services.h"
#include "protection/formpasswordchange.h"
#include "protection/formsecretdata.h"
#include "protection/protectioncommands.h"
#include "protection/viewlevel.h"
#include "search/searcher.h"
#include "shell/filtermenus.h"
#include "shell/formmain.h"
#include "shell/qvoapp.h"
#include "store/datamodule.h"
#include "subjects/subjectcommands.h"

#include <QSystemTrayIcon>

void ChangePassword() {
  commandReached(QStringLiteral("ChangePassword"));
  TFormPasswordChange* form = FormMain->app().FormPasswordChange;
  if (form == nullptr || !CmdChangePassword(*form)) return;
  // Every secret was sealed anew: the rows shown still hold the old forms.
  if (!DataModule1->Recherche->Active()) return;
  std::optional<qint64> shown;
  if (qvo::HasSelectedSubject()) shown = qvo::SelectedSubjectId();
  qvo::RerunSearch(shown);
}

void LockQuarvo() {
  commandReached(QStringLiteral("LockQuarvo"));
  QvoApp& app = FormMain->app();
  LockApplication({[&app] {
                     if (app.TrayIcon) app.TrayIcon->hide();
                     if (app.FormMain) app.FormMain->hide();
                   },
                   [&app] {
                     if (app.TrayIcon && qvo::desktop().trayAvailable()) app.TrayIcon->show();
                     app.ShowApplication();
                   },
                   [&app] { app.CmdQuitMenuClick(); }, [&app] { return app.terminateRequested(); }});
}

void ShowSecretData() {
  commandReached(QStringLiteral("ShowSecretData"));
  if (TFormSecretData* form = FormMain->app().FormSecretData) CmdShowSecretData(*form);
}

void SetViewLevel(int level) {
  commandReached(QStringLiteral("SetViewLevel %1").arg(level));
  if (qvo::MayEnterViewLevel(ViewLevel, level)) {
    ViewLevel = level;
    Searcher->viewLevel = level;
    Searcher->Execute();
    FormMain->showViewLevel(level);
    BuildSpecialKeywordsMenus();
    BuildCategoriesMenu();
    BuildOrganismesMenus();
  } else {
    // A level item the user chose is checked by the menu itself: the check
    // goes back to the level in force.
    FormMain->showViewLevel(ViewLevel);
  }
}
