// The commands of the main window itself: the paths dialog, quitting, the
// user manual, the shortcuts and About windows, opening a URL.
#include "shell/commands.h"

#include "platform/dialogs.h"
#include "platform/services.h"
#include "shell/formaboutqvo.h"
#include "shell/formmain.h"
#include "shell/formpathsconfig.h"
#include "shell/formshortcuts.h"
#include "shell/qvoapp.h"
#include "shell/subjectpanes.h"
#include "store/config.h"

#include <QListWidget>
#include <QUrl>

namespace {

// The observer lives in a function-local static, made at its first use, so setting it does not
// depend on the order in which statics are built. Only one is held: setting replaces it, and an
// empty one is never called.
std::function<void(const QString&)>& observer() {
  static std::function<void(const QString&)> o;
  return o;
}

}  // namespace

void setCommandObserver(std::function<void(const QString&)> o) { observer() = std::move(o); }

// Each command here calls this first with its own name, before any of its checks, so the observer
// hears it even when the command then returns early.
void commandReached(const QString& name) {
  if (observer()) observer()(name);
}

void EditDirectoriesPaths() {
  commandReached(QStringLiteral("EditDirectoriesPaths"));
  QvoApp& app = FormMain->app();
  if (app.FormPathsConfig) QvoConfig->EditPaths(*app.FormPathsConfig);
  // The base lights are redrawn whether or not the paths form exists.
  FormMain->ShowBaseLights();
}

void QuitProgram() {
  commandReached(QStringLiteral("QuitProgram"));
  FormMain->app().CmdQuitMenuClick();
}

void OpenUserManual() {
  commandReached(QStringLiteral("OpenUserManual"));
  qvo::openOrTell(QUrl::fromLocalFile(FormMain->app().HelpFile), QStringLiteral("the user manual"));
}

void ShowShortcuts() {
  commandReached(QStringLiteral("ShowShortcuts"));
  if (TShortCutsForm* form = FormMain->app().ShortCutsForm) qvo::dialogs().execForm(form);
}

void ShowAbout() {
  commandReached(QStringLiteral("ShowAbout"));
  if (TFormAboutQVO* form = FormMain->app().FormAboutQVO) qvo::dialogs().execForm(form);
}

void GoToUrl() {
  commandReached(QStringLiteral("GoToUrl"));
  // Only the first selected line is opened, trimmed. A blank line does nothing, and fromUserInput
  // lets text without a scheme still form a URL.
  const QListWidget* urls = FormMain->panes()->JvListBoxUrls;
  const QList<QListWidgetItem*> selected = urls->selectedItems();
  if (selected.isEmpty()) return;
  const QString text = selected.first()->text().trimmed();
  if (!text.isEmpty()) qvo::openOrTell(QUrl::fromUserInput(text), QStringLiteral("the address"));
}
