// Every menu item, tool button, pop-up item and function key of the main
// window exists with its caption, hint and component name and reaches its
// command; the menus open from the keyboard; the shortcuts, About and wait
// windows.
#include "startedapp.h"
#include "testmain.h"

#include "shell/commands.h"
#include "shell/filespanel.h"
#include "shell/formaboutqvo.h"
#include "shell/formpatienter.h"
#include "shell/formshortcuts.h"
#include "shell/mainmenus.h"
#include "shell/resultsgrid.h"
#include "shell/searchpanel.h"
#include "shell/subjectpanes.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>

using namespace qvo;

namespace {

// Drops every '&' so captions compare without their access-key markers, for example "&System"
// becomes "System"; the string is taken by value, so the caller's text stays as it was.
QString withoutAccessKeys(QString text) { return text.remove(u'&'); }

// The titles of the menus an action sits in, outermost first ("View/All Tasks To Do").
QString menuPath(QAction* action) {
  // Filled outermost first, because both walks below start at the innermost menu and prepend each
  // outer title.
  QStringList path;
  // Follows the QObject parent chain only while each parent is a menu; the first parent that is
  // not a menu ends the walk.
  for (QObject* o = action->parent(); o != nullptr; o = o->parent()) {
    auto* menu = qobject_cast<QMenu*>(o);
    if (menu == nullptr) break;
    path.prepend(withoutAccessKeys(menu->title()));
  }
  // An action's parent is the window, not its menu: find the menus holding it.
  if (path.isEmpty()) {
    // Qt reports every widget the action was added to, such as menus and tool bars, so the holders
    // that are not menus are skipped below.
    const QList<QObject*> holders = action->associatedObjects();
    for (QObject* holder : holders) {
      auto* menu = qobject_cast<QMenu*>(holder);
      if (menu == nullptr) continue;
      path << withoutAccessKeys(menu->title());
      // Climbs from the holding menu to its outer menus: each menu's own action is held by the
      // menu one level up, which is found the same way.
      for (QAction* up = menu->menuAction(); up != nullptr;) {
        QMenu* outer = nullptr;
        for (QObject* h : up->associatedObjects())
          if ((outer = qobject_cast<QMenu*>(h))) break;
        if (outer == nullptr) break;
        path.prepend(withoutAccessKeys(outer->title()));
        up = outer->menuAction();
      }
      // Only the first menu holding the action is used, so an action placed in two menus reports
      // one path.
      break;
    }
  }
  // An action in no menu gives an empty string; a nested item gives, for example, "Files/Trash".
  return path.join(u'/');
}

// The captions of a menu's items in order, separators left out.
QStringList captions(const QMenu* menu) {
  // Submenus count as items under their own title, so a menu holding the "Configuration" submenu
  // lists "Configuration" among its captions.
  QStringList out;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) out << withoutAccessKeys(a->text());
  return out;
}

}  // namespace

// Each private slot is a Qt Test function. Qt Test runs init before, and cleanup after, every
// function and every data row, so each check gets a newly started program holding one subject.
class MainWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::StartedApp> started_;
  // Command names reported by the observer, in the order the program ran them; takeFirstReached
  // empties it.
  QStringList reached_;

  // Both helpers forward to started_, which exists only between init and cleanup.
  TFormMain& window() { return started_->window(); }
  test::ScriptedDialogs& dialogs() { return started_->dialogs(); }
  // The first command a control reached since the last call.
  QString takeFirstReached() {
    // value(0) yields an empty string when nothing ran, so a row expecting "" passes exactly when
    // the control reached no command.
    const QString first = reached_.value(0);
    // Commands that a command runs in turn are dropped as well, so the next check starts from
    // nothing.
    reached_.clear();
    return first;
  }
  // Answers the windows a command may show.
  void scriptWindows(const QString& command) {
    // Queues answers for the windows these three commands open: 0 for the paths window, 1 for the
    // shortcuts and About windows. Any other command queues nothing and relies on the declining
    // set in init.
    if (command == u"EditDirectoriesPaths") dialogs().answerForm([](QObject*) { return 0; });
    if (command == u"ShowShortcuts" || command == u"ShowAbout") dialogs().answerForm([](QObject*) { return 1; });
  }

 private slots:
  void init() {
    // A fresh program each time, seeded with one subject record: keywords "Tax return", volume
    // 1003, order number 1.
    started_ = std::make_unique<test::StartedApp>();
    started_->addSubject({{"mots_cles", "Tax return"}, {"volume", 1003}, {"num_ordre", 1}});
    // Every test depends on a started program, so a failed start stops the test here.
    QVERIFY(started_->start());
    // Cleared before the observer is installed, so only commands run by the test itself are
    // recorded.
    reached_.clear();
    // The lambda captures this test object, whose reached_ list outlives every started program.
    setCommandObserver([this](const QString& name) { reached_ << name; });
    // These tests follow where each control leads; what the command then asks
    // is its own tests' business, so its questions are cancelled here.
    dialogs().declineUnscripted(true);
  }
  // Destroying the started program before the next init keeps windows, dialogs and data from
  // leaking between tests.
  void cleanup() { started_.reset(); }

  // One row per menu item: the menu path, the caption without '&', the object name and the command
  // name expected from the observer. The object name also serves as the row name, so a failure
  // names the control.
  void mainMenuItems_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("command");
    // Kept as plain C strings and turned into QString for each row below. A command with an
    // argument carries it after a space, for example "SetViewLevel 2".
    const struct {
      const char *path, *caption, *name, *command;
    } rows[] = {
        {"System/Backup", "Quarvo DB Backup...", "CmdQvoBdBackupMenu", "BackupDatabase"},
        {"System/Configuration", "Quarvo Directories Paths...", "CmdQvoBaseDirectoryMenu", "EditDirectoriesPaths"},
        {"System/Configuration", "Files Extensions Knowledge...", "CmdExtensionsFichiersMenu", "EditFileExtensions"},
        {"System/Configuration", "Password...", "CmdPasswordMenu", "ChangePassword"},
        {"System", "Rebuild document index", "CmdRebuildDocumentIndexMenu", "RebuildDocumentIndex"},
        {"System", "Lock Quarvo", "CmdLockQVOMenu", "LockQuarvo"},
        {"Subject", "Catalog subjects auto...", "CmdCatalogAutoMenu", "CatalogSubjectsAuto"},
        {"Subject", "New...", "CmdNouveauSujetMenu", "NewSubject"},
        {"Subject", "New from...", "CmdNewFromMenu", "NewSubjectFrom"},
        {"Subject", "Edit...", "CmdEditerSujetMenu", "EditSubject"},
        {"Subject", "Delete...", "CmdDeleteSubjectMenu", "DeleteSubject"},
        {"Subject", "Restore...", "CmdRestoreSubjectMenu", "RestoreSubject"},
        {"Subject", "Create folder...", "CmdCreateFolderMenu", "CreateSubjectFolder"},
        {"Subject", "Edit additional keywords...", "CmdEditAddKeysMenu", "EditAdditionalKeywords"},
        {"Subject", "Edit notes...", "Editnotes1", "EditNotes"},
        {"Subject", "Add URL...", "CmdAddUrlMenu", "AddUrl"},
        {"Subject", "Update files keywords", "CmdUpdateKeywordsMenu", "UpdateFilesKeywords"},
        {"Subject", "Clear files keywords...", "CmdClearKeywordsMenu", "ClearFilesKeywords"},
        {"Subject", "Open Folder", "CmdOpenSujetMenu", "OpenSubjectFolder"},
        {"Subject", "Enable follow up", "CmdActiverSuiviMenu", "EnableFollowUp"},
        {"Subject", "Disable follow up", "CmdDesactiverSuiviMenu", "DisableFollowUp"},
        {"Subject", "Set as Prv", "CmdSetSecurityLevel1_Menu", "SetSubjectSecurityLevel 1"},
        {"Subject", "Set as Fam", "CmdSetSecurityLevel2_Menu", "SetSubjectSecurityLevel 2"},
        {"Subject", "Set as Free", "CmdSetSecurityLevel3_Menu", "SetSubjectSecurityLevel 3"},
        {"Subject", "Export to user folder...", "CmdCopySelectedSubjectToUserFolderMenu", "ExportSelectedSubject"},
        {"Subject", "Import files from user folder...", "CmdImportFilesForSelectedSubjectMenu", "ImportFilesForSelectedSubject"},
        {"Subject", "Copy to current volume...", "CmdCopySubjectToCurrentVolumeMenu", "CopySubjectToCurrentVolume"},
        {"Subject", "Show SD...", "CmdShowSecretDataMenu", "ShowSecretData"},
        {"Subject", "Copy Wiki Link To Clipborard", "CmdopyWikiLinkToClipborardMenu", "CopyWikiLinkToClipboard"},
        {"Subject", "Detach linked Wiki...", "CmdDetachWikiMenu", "DetachWiki"},
        {"Results", "Export to user folder...", "CmdCopyAllToUserFolderMenu", "ExportAllResults"},
        {"Results", "Import files from user folder...", "CmdImportFilesForAllFromUserFolderMenu", "ImportFilesForAllResults"},
        {"Tasks", "New task...", "CmdNewTaskMenu", "NewTask"},
        {"Tasks", "Edit task...", "CmdEditTaskMenu", "EditTask"},
        {"Tasks", "Delete task...", "CmdDeleteTaskMenu", "DeleteTask"},
        {"Tasks", "Set as done", "CmdDisableTaskMenu", "SetTaskDone"},
        {"Tasks", "Set as undone", "CmdEnableTaskMenu", "SetTaskUndone"},
        {"View", "Subjects statistics...", "CmdViewRecordsStatisticsMenu", "ViewRecordsStatistics"},
        {"View", "Followed subjects", "CmdViewFollowedUPRecordsMenu", "ToggleFollowedView"},
        {"View", "Trash", "CmdViewDeletedSubjectsMenu", "ToggleTrashView"},
        {"View", "Categories...", "CmdViewCategoriesMenu", "ViewCategories"},
        {"View", "Organizations...", "CmdViewOrganizationsMenu", "ViewOrganizations"},
        {"View", "Volumes...", "CmdViewVolumesMenu", "ViewVolumes"},
        {"View", "Boxes...", "CmdViewBoxesMenu", "ViewBoxes"},
        {"View", "Special keywords...", "CmdViewSpecialKeysMenu", "ViewSpecialKeywords"},
        {"View", "Places...", "CmdViewPlacesMenu", "ViewPlaces"},
        {"View/All Tasks To Do", "By Importance", "CmdViewReportImportanceMenu", "ViewTasksByImportance"},
        {"View/All Tasks To Do", "By Place", "CmdViewReportPlaceMenu", "ViewTasksByPlace"},
        {"View", "Wikis manager...", "CmdViewWikisMenu", "ViewWikisManager"},
        {"Files/Common Base", "Archive current volume...", "CmdArchiveCurrentVolumeMenu", "ArchiveCurrentVolume"},
        {"Files/Common Base", "Size...", "CmdCommonBaseSizeMenu", "CommonBaseSize"},
        {"Files/Archive Base", "Check Archive...", "CmdArchiveInfosMenu", "CheckArchive"},
        {"Files/Trash", "Empty trash files...", "CmdEmptyTrashMenu", "EmptyTrash"},
        {"Files/Trash", "Size...", "CmdViewTrashSizeMenu", "TrashSize"},
        {"Level", "1", "CmdViewLevel1Menu", "SetViewLevel 1"},
        {"Level", "2", "CmdViewLevel2Menu", "SetViewLevel 2"},
        {"Level", "3", "CmdViewLevel3Menu", "SetViewLevel 3"},
        {"Help", "User manual...", "CmdUserManualMenu", "OpenUserManual"},
        {"Help", "Shortcuts...", "CmdViewShortcutsMenu", "ShowShortcuts"},
        {"Help", "About Quarvo...", "CmdAboutQVOMenu", "ShowAbout"},
    };
    // Each row is added under the item's object name.
    for (const auto& r : rows)
      QTest::newRow(r.name) << QString::fromUtf8(r.path) << QString::fromUtf8(r.caption) << QString::fromUtf8(r.name)
                            << QString::fromUtf8(r.command);
  }
  void mainMenuItems() {
    QFETCH(QString, path);
    QFETCH(QString, caption);
    QFETCH(QString, name);
    QFETCH(QString, command);
    // Searches the window's whole object tree, so two actions sharing a name would fail the next
    // check.
    const QList<QAction*> found = window().findChildren<QAction*>(name);
    QCOMPARE(found.size(), 1);
    QAction* item = found.first();
    QCOMPARE(withoutAccessKeys(item->text()), caption);
    // Checks the action's place in the menu bar, for example "View/All Tasks To Do" for the task
    // report items.
    QCOMPARE(menuPath(item), path);
    QVERIFY(item->isEnabled());  // commands are never disabled
    // The answers are queued before the trigger, so they are in place when the command shows its
    // window.
    scriptWindows(command);
    item->trigger();
    // Only the first command is compared, so a command that starts others still matches.
    QCOMPARE(takeFirstReached(), command);
  }

  void mainMenusInOrder() {
    QStringList titles;
    // The menu bar's own actions stand for its top-level menus; the hidden Level menu is still
    // listed.
    for (QAction* a : window().menuBar()->actions()) titles << withoutAccessKeys(a->text());
    QCOMPARE(titles, (QStringList{"System", "Subject", "Results", "Tasks", "View", "Files", "Level", "Help"}));
    // The menus are reached through the named fields of the menus object rather than searched by
    // name.
    TMainMenus* m = window().menus();
    // "Configuration" is the submenu holding the path, extensions and password items; "Quit" has
    // no row in mainMenuItems and is tested last, in quitEndsTheProgram.
    QCOMPARE(captions(m->MenuSystem),
             (QStringList{"Backup", "Configuration", "Rebuild document index", "Lock Quarvo", "Quit"}));
    QCOMPARE(captions(m->MenuSubject),
             (QStringList{"Catalog subjects auto...", "New...", "New from...", "Edit...", "Delete...", "Restore...",
                          "Create folder...", "Edit additional keywords...", "Edit notes...", "Add URL...",
                          "Update files keywords", "Clear files keywords...", "Open Folder", "Enable follow up",
                          "Disable follow up", "Set as Prv", "Set as Fam", "Set as Free", "Export to user folder...",
                          "Import files from user folder...", "Copy to current volume...", "Show SD...",
                          "Copy Wiki Link To Clipborard", "Detach linked Wiki..."}));
    QCOMPARE(captions(m->MenuView),
             (QStringList{"Subjects statistics...", "Followed subjects", "Trash", "Categories...", "Organizations...",
                          "Volumes...", "Boxes...", "Special keywords...", "Places...", "All Tasks To Do",
                          "Wikis manager..."}));
    QCOMPARE(captions(m->MenuFiles), (QStringList{"Common Base", "Archive Base", "Trash"}));
    QCOMPARE(captions(m->MenuHelp), (QStringList{"User manual...", "Shortcuts...", "About Quarvo..."}));
    // The level menu works but is never shown; its items are check items.
    QVERIFY(!m->MenuLevel->menuAction()->isVisible());
    // Level 3 starts checked, while the followed and trash views start unchecked.
    QVERIFY(m->CmdViewLevel3Menu->isCheckable() && m->CmdViewLevel3Menu->isChecked());
    QVERIFY(m->CmdViewFollowedUPRecordsMenu->isCheckable() && !m->CmdViewFollowedUPRecordsMenu->isChecked());
    QVERIFY(m->CmdViewDeletedSubjectsMenu->isCheckable() && !m->CmdViewDeletedSubjectsMenu->isChecked());
  }

  // One row per button: the object name, the tooltip expected as its hint, and the command it must
  // reach. The search panel's check boxes are included, since they are buttons too.
  void toolButtons_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("command");
    const struct {
      const char *name, *hint, *command;
    } rows[] = {
        {"CmdPreviousTool", "Back", "HistoryBack"},
        {"CmdNextTool", "Forward", "HistoryForward"},
        {"CmdNouveauTool", "New subject", "NewSubject"},
        {"CmdNewFromTool", "New subject from selected...", "NewSubjectFrom"},
        {"CmdEditRecord", "Edit subject", "EditSubject"},
        {"CmdDeleteSubject", "Delete subject", "DeleteSubject"},
        {"CmdEnregistrementAuto", "Catalog Subjects Auto", "CatalogSubjectsAuto"},
        {"CmdRecordStatistics", "View subjects statistics", "ViewRecordsStatistics"},
        {"CmdViewDeletedSubjects", "View Deleted subjects", "ToggleTrashView"},
        {"CmdSuivi", "View Followed subjects", "ToggleFollowedView"},
        {"CmdListeCategories", "View categories", "ViewCategories"},
        {"CmdListeOrganismes", "View organizations", "ViewOrganizations"},
        {"CmdVolumes", "View volumes", "ViewVolumes"},
        {"CmdConteneurs", "View boxes", "ViewBoxes"},
        {"CmdViewSpecialKeysTools", "View special keywords", "ViewSpecialKeywords"},
        {"CmdViewPlacesTool", "View tasks places", "ViewPlaces"},
        {"CmdCopyAllToFolder", "Export these results to user folder", "ExportAllResults"},
        {"CmdImportFilesFromFolder1", "Import files for these results from user folder", "ImportFilesForAllResults"},
        {"CmdCommonBaseSizeTool", "Common Base size", "CommonBaseSize"},
        {"CmdArchiveInfosTool", "Check Archive", "CheckArchive"},
        {"CmdViewTrashSizeTool", "Trash size", "TrashSize"},
        {"CmdToolQvoDbBackup", "Quarvo DB Backup", "BackupDatabase"},
        {"CmdLockQVOTool", "Lock Quarvo", "LockQuarvo"},
        {"CmdEmptyTrashTool", "Empty Trash", "EmptyTrash"},
        // The panes' tools, the files panel's and the wiki strip.
        {"CmdAddUrlTool", "Add URL", "AddUrl"},
        {"CmdCopyUrlTool", "Copy URL", "CopyUrl"},
        {"CmdEditAddKeysTool", "Edit keywords", "EditAdditionalKeywords"},
        {"CmdUpdateKeywordsTool", "Update files keywords", "UpdateFilesKeywords"},
        {"CmdClearKeywordsTool", "Clear files keywords", "ClearFilesKeywords"},
        {"CmdExtensionsFichiersTool", "Files extensions knowledge", "EditFileExtensions"},
        {"CmdNewTaskTool", "Add task", "NewTask"},
        {"CmdEditTaskTool", "Edit task", "EditTask"},
        {"CmdDeleteTaskTool", "Delete task", "DeleteTask"},
        {"CmdDisableTaskTool", "Set task as done", "SetTaskDone"},
        {"CmdEnableTaskTool", "Set task as undone", "SetTaskUndone"},
        {"CmdEditNotesTool", "Edit notes", "EditNotes"},
        {"CmdParentFolderTool", "Parent folder", "FilesParent"},
        {"CmdCopyFilesTool", "Copy", "FilesCopy"},
        {"CmdPasteCopyFilesTool", "Paste (copy files)", "FilesPaste copy"},
        {"CmdPasteMoveFilesTool", "Paste (move files)", "FilesPaste move"},
        {"CmdDeleteFilesTool", "Delete", "FilesDelete"},
        {"CmdRenameFileTool", "Rename", "FilesRename"},
        {"CmdNewFolderTool", "New folder", "FilesNewFolder"},
        {"CmdNewMemoTool", "New memo", "FilesNewMemo"},
        {"CmdScanTool", "Scan...", "FilesScan"},
        {"CmdViewWikisTool", "View Wikis manager", "ViewWikisManager"},
        {"CmdOpenWikiTool", "Open Wiki", "OpenWiki"},
        // The search panel's buttons.
        {"CmdRechercher", "Search", "RunSearch"},
        {"CmdClearKeyword", "Clear edit boxes of search keywords", "ClearSearchBoxes"},
        {"CmdSpeedButtonClear", "Clear all fields", "ClearAllSearchKeys"},
        {"CheckBoxDeep", "Search the files keywords too", "DeepSwitch"},
        {"CheckBoxText", "Search the text of the documents too", "TextSwitch"},
    };
    // Each row is added under the button's object name.
    for (const auto& r : rows)
      QTest::newRow(r.name) << QString::fromUtf8(r.name) << QString::fromUtf8(r.hint) << QString::fromUtf8(r.command);
  }
  void toolButtons() {
    QFETCH(QString, name);
    QFETCH(QString, hint);
    QFETCH(QString, command);
    // QAbstractButton matches tool buttons, push buttons and check boxes alike, so one lookup
    // serves every row.
    const QList<QAbstractButton*> found = window().findChildren<QAbstractButton*>(name);
    QCOMPARE(found.size(), 1);
    QAbstractButton* button = found.first();
    QCOMPARE(button->toolTip(), hint);
    // "Empty Trash" shows in the trash view only.
    if (name == u"CmdEmptyTrashTool") {
      QVERIFY(!button->isVisible());
      QTest::keyClick(window().EditKeyWord, Qt::Key_F3);
      // F3 itself recorded ToggleTrashView, which would otherwise be taken as this button's
      // command.
      reached_.clear();
      // Retried, because the tool bar shows the button only after it lays itself out again.
      QTRY_VERIFY(button->isVisible());  // the tool bar lays out anew
    }
    QVERIFY(button->isEnabled());
    // A real left click at the button's centre, so the button must be shown and enabled to reach
    // its command.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(takeFirstReached(), command);
  }

  void toolBarInOrder() {
    QStringList hints;
    // Keeps only actions drawn as tool buttons and carrying a tooltip, which leaves out separators
    // and any embedded widgets.
    for (QAction* a : window().ToolBar1->actions())
      if (!a->isSeparator() && !a->toolTip().isEmpty() && qobject_cast<QToolButton*>(window().ToolBar1->widgetForAction(a)))
        hints << a->toolTip();
    // "View All Tasks To Do" is the drop-down checked below; it has no row in toolButtons.
    QCOMPARE(hints, (QStringList{"Back", "Forward", "New subject", "New subject from selected...", "Edit subject",
                                 "Delete subject", "Catalog Subjects Auto", "View subjects statistics",
                                 "View Deleted subjects", "View Followed subjects", "View categories",
                                 "View organizations", "View volumes", "View boxes", "View special keywords",
                                 "View tasks places", "View All Tasks To Do", "Export these results to user folder",
                                 "Import files for these results from user folder", "Common Base size",
                                 "Check Archive", "Trash size", "Quarvo DB Backup", "Lock Quarvo", "Empty Trash"}));
    // The task lists' drop-down.
    auto* tasks = window().findChild<QToolButton*>(QStringLiteral("CmdViewTasksListTool"));
    // The drop-down's menu hangs on the button's default action, so that action must exist.
    QVERIFY(tasks && tasks->defaultAction());
    auto* reports = tasks->defaultAction()->menu<QMenu*>();
    QVERIFY(reports != nullptr);
    // InstantPopup opens the menu on any click instead of running the default action.
    QCOMPARE(tasks->popupMode(), QToolButton::InstantPopup);
    QCOMPARE(captions(reports), (QStringList{"View Tasks By Importance", "View Tasks By Place"}));
    // The report items are triggered in menu order, and each must reach its own command.
    reports->actions()[0]->trigger();
    QCOMPARE(takeFirstReached(), QStringLiteral("ViewTasksByImportance"));
    reports->actions()[1]->trigger();
    QCOMPARE(takeFirstReached(), QStringLiteral("ViewTasksByPlace"));
  }

  // One row per pop-up item: the menu's object name, caption, item name and expected command.
  void popupItems_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("command");
    const struct {
      const char *menu, *caption, *name, *command;
    } rows[] = {
        {"PopupMenuMain", "Search like this", "CmdSearchLikeThisPopUp", "SearchLikeThis"},
        {"PopupMenuMain", "New task...", "CmdNewTaskPopUp", "NewTask"},
        {"PopupMenuMain", "Enable follow up", "CmdActiverSuiviPopUp", "EnableFollowUp"},
        {"PopupMenuMain", "Disable follow up", "CmdDesactiverSuiviPopUp", "DisableFollowUp"},
        {"PopupMenuMain", "Set as Prv", "CmdSetSecurityLevel1_PopUp", "SetSubjectSecurityLevel 1"},
        {"PopupMenuMain", "Set as Fam", "CmdSetSecurityLevel2_PopUp", "SetSubjectSecurityLevel 2"},
        {"PopupMenuMain", "Set as Free", "CmdSetSecurityLevel3_PopUp", "SetSubjectSecurityLevel 3"},
        {"PopupMenuMain", "Open Folder", "CmdOpenSujetPopUp", "OpenSubjectFolder"},
        {"PopupMenuMain", "New from...", "CmdNewFromPopUp", "NewSubjectFrom"},
        {"PopupMenuMain", "Edit...", "CmdEditerSujetPopUp", "EditSubject"},
        {"PopupMenuMain", "Delete...", "CmdDeleteSubjectPopUp", "DeleteSubject"},
        {"PopupMenuMain", "Restore...", "CmdRestoreSubjectPopUp", "RestoreSubject"},
        {"PopupMenuMain", "Create folder...", "CmdCreateFolderPopUp", "CreateSubjectFolder"},
        {"PopupMenuMain", "Update files keywords", "CmdUpdateKeywordsPopUp", "UpdateFilesKeywords"},
        {"PopupMenuMain", "Clear files keywords...", "CmdClearKeywordsPopUp", "ClearFilesKeywords"},
        {"PopupMenuMain", "Export to user folder...", "CmdCopySelectedSubjectToUserFolderPopUp", "ExportSelectedSubject"},
        {"PopupMenuMain", "Import files from user folder...", "CmdImportFilesForSelectedSubjectPopUp",
         "ImportFilesForSelectedSubject"},
        {"PopupMenuMain", "Copy to current volume...", "CmdCopySubjectToCurrentVolumePopUp", "CopySubjectToCurrentVolume"},
        {"PopupMenuMain", "Show SD...", "CmdShowSecretDataPopUp", "ShowSecretData"},
        {"PopupMenuMain", "Copy wiki link to Clipboard", "CmdopyWikiLinkToClipborardPopUp", "CopyWikiLinkToClipboard"},
        {"PopupMenuMain", "Detach linked Wiki...", "CmdDetachWikiPopUp", "DetachWiki"},
        {"PopupMenuUrls", "Go", "CmdGoUrlPopUp", "GoToUrl"},
        {"PopupMenuUrls", "Add URL...", "CmdAddUrlPopUp", "AddUrl"},
        {"PopupMenuUrls", "Copy URL", "CmdCopyUrlPopUp", "CopyUrl"},
        {"PopupMenuTasks", "New task...", "CmdNewTaskTasksPopUp", "NewTask"},
        {"PopupMenuTasks", "Edit task...", "CmdEditTaskTasksPopUp", "EditTask"},
        {"PopupMenuTasks", "Delete task...", "CmdDeleteTaskTasksPopUp", "DeleteTask"},
        {"PopupMenuTasks", "Set as done", "CmdDisableTaskTasksPopUp", "SetTaskDone"},
        {"PopupMenuTasks", "Set as undone", "CmdEnableTaskTasksPopUp", "SetTaskUndone"},
        {"PopupMenuFiles", "Add to keywords", "CmdAddToKeywordsPopUp", "FilesAddToKeywords"},
        {"PopupMenuFiles", "Copy", "CmdCopyFilesPopUp", "FilesCopy"},
        {"PopupMenuFiles", "Paste (Copy)", "CmdPasteCopyFilesPopUp", "FilesPaste copy"},
        {"PopupMenuFiles", "Paste (Move)", "CmdPasteMoveFilesPopUp", "FilesPaste move"},
        {"PopupMenuFiles", "Delete...", "CmdDeleteFilesPopUp", "FilesDelete"},
        {"PopupMenuFiles", "Rename...", "CmdRenameFilePopUp", "FilesRename"},
        {"PopupMenuFiles", "New folder...", "CmdNewFolderPopUp", "FilesNewFolder"},
        {"PopupMenuFiles", "New memo...", "CmdNewMemoPopUp", "FilesNewMemo"},
        {"PopupMenuFiles", "Scan...", "CmdScanPopUp", "FilesScan"},
        {"PopupMenuTray", "Lock Quarvo", "CmdLockQVOTray", "LockQuarvo"},
        {"PopupMenuTray", "Backup Quarvo DB...", "CmdQvoDbBackupTray", "BackupDatabase"},
    };
    // Each row is added under the item's object name.
    for (const auto& r : rows)
      QTest::newRow(r.name) << QString::fromUtf8(r.menu) << QString::fromUtf8(r.caption) << QString::fromUtf8(r.name)
                            << QString::fromUtf8(r.command);
  }
  void popupItems() {
    QFETCH(QString, menu);
    QFETCH(QString, caption);
    QFETCH(QString, name);
    QFETCH(QString, command);
    // The tray menu belongs to the application object rather than the window, so it is taken from
    // there; every other menu is found among the window's children.
    QMenu* popup = menu == u"PopupMenuTray" ? started_->app->PopupMenuTray : window().findChild<QMenu*>(menu);
    QVERIFY(popup != nullptr);
    QAction* item = nullptr;
    // Only the pop-up's own items are searched; if two shared a name, the last one would be used.
    for (QAction* a : popup->actions())
      if (a->objectName() == name) item = a;
    QVERIFY(item != nullptr);
    // Pop-up captions can differ from their main-menu twins, for example "Copy wiki link to
    // Clipboard".
    QCOMPARE(withoutAccessKeys(item->text()), caption);
    item->trigger();
    // Every pop-up item reaches the same command as its main-menu or tool counterpart.
    QCOMPARE(takeFirstReached(), command);
  }

  void popupMenusInOrder() {
    // "Add special keywords" appears among the captions but has no row in popupItems.
    QCOMPARE(captions(window().menus()->PopupMenuMain),
             (QStringList{"Search like this", "Add special keywords", "New task...", "Enable follow up",
                          "Disable follow up", "Set as Prv", "Set as Fam", "Set as Free", "Open Folder", "New from...",
                          "Edit...", "Delete...", "Restore...", "Create folder...", "Update files keywords",
                          "Clear files keywords...", "Export to user folder...", "Import files from user folder...",
                          "Copy to current volume...", "Show SD...", "Copy wiki link to Clipboard",
                          "Detach linked Wiki..."}));
    // Only MenuKeys' object name is checked; none of its items.
    QCOMPARE(window().menus()->MenuKeys->objectName(), QStringLiteral("MenuKeys"));
    QCOMPARE(captions(window().menus()->PopupMenuUrls), (QStringList{"Go", "Add URL...", "Copy URL"}));
    QCOMPARE(captions(window().menus()->PopupMenuTasks),
             (QStringList{"New task...", "Edit task...", "Delete task...", "Set as done", "Set as undone"}));
    // The files pop-up belongs to the files panel. Its "Preview" and "Thumbnails" items are listed
    // here but have no command rows.
    QCOMPARE(captions(window().filesPanel()->PopupMenuFiles),
             (QStringList{"Add to keywords", "Copy", "Paste (Copy)", "Paste (Move)", "Delete...", "Rename...",
                          "New folder...", "New memo...", "Scan...", "Preview", "Thumbnails"}));
    // Tray order: "Search", "Show" and "Exit" appear here but have no rows in popupItems.
    QCOMPARE(captions(started_->app->PopupMenuTray),
             (QStringList{"Search", "Show Quarvo", "Lock Quarvo", "Backup Quarvo DB...", "Exit"}));
  }

  // One row per key press: the focused widget's name, the key, its modifiers and the expected
  // command, where an empty command means none is reached. F9 with Shift or Alt alone still clears
  // only the boxes, while Ctrl with or without Shift clears all.
  void functionKeys_data() {
    QTest::addColumn<QString>("widget");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("command");  // empty: nothing happens
    // Kept as int so they can be combined with '|' and stored in an int column.
    const int none = Qt::NoModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier;
    const struct {
      const char* widget;
      int key, modifiers;
      const char* command;
    } rows[] = {
        {"EditKeyWord", Qt::Key_F1, none, "OpenUserManual"},
        {"EditKeyWord", Qt::Key_F2, none, "EditSubject"},
        {"EditKeyWord", Qt::Key_F3, none, "ToggleTrashView"},
        {"EditKeyWord", Qt::Key_F4, none, "ToggleFollowedView"},
        {"EditKeyWord", Qt::Key_F5, none, "SetViewLevel 1"},
        {"EditKeyWord", Qt::Key_F6, none, "SetViewLevel 2"},
        {"EditKeyWord", Qt::Key_F7, none, "SetViewLevel 3"},
        {"EditKeyWord", Qt::Key_F7, ctrl, "FilesNewFolder"},
        {"EditKeyWord", Qt::Key_F8, none, "SecureAll"},
        {"EditKeyWord", Qt::Key_F9, none, "ClearSearchBoxes"},
        {"EditKeyWord", Qt::Key_F9, ctrl, "ClearAllSearchKeys"},
        {"EditKeyWord", Qt::Key_F9, shift, "ClearSearchBoxes"},
        {"EditKeyWord", Qt::Key_F9, alt, "ClearSearchBoxes"},
        {"EditKeyWord", Qt::Key_F9, ctrl | shift, "ClearAllSearchKeys"},
        {"EditKeyWord", Qt::Key_F11, none, "LockQuarvo"},
        {"EditKeyWord", Qt::Key_F12, none, "ShowSecretData"},
        {"EditKeyWord", Qt::Key_F10, none, ""},
        {"EditNumOrdre", Qt::Key_F2, none, "EditSubject"},
        {"EditFolio", Qt::Key_F3, none, "ToggleTrashView"},
        {"EditDVDNum", Qt::Key_F4, none, "ToggleFollowedView"},
        {"JvDBGrid1", Qt::Key_F2, none, "EditSubject"},
        {"JvDBGrid1", Qt::Key_F9, ctrl, "ClearAllSearchKeys"},
        {"JvDBGridTasks", Qt::Key_F2, none, "EditSubject"},
        {"DBMemoNotes", Qt::Key_F12, none, "ShowSecretData"},
        {"DBMemoMotsClesSupp", Qt::Key_F2, none, "EditSubject"},
        {"DBMemoDetailContenu", Qt::Key_F2, none, "EditSubject"},
        {"JvMemoMatch", Qt::Key_F2, none, "EditSubject"},
        {"JvListBoxUrls", Qt::Key_F11, none, "LockQuarvo"},
        {"JvFileListBox1", Qt::Key_F7, ctrl, "FilesNewFolder"},
        // Elsewhere the keys do nothing.
        {"CmdRechercher", Qt::Key_F2, none, ""},
        {"DBMemoObjetsRequis", Qt::Key_F3, none, ""},
    };
    // The row name joins the widget name and the key's text, for example "EditKeyWord Ctrl+F9";
    // the last "%s" is filled with an empty string.
    for (const auto& r : rows)
      QTest::addRow("%s %s%s", r.widget, QKeySequence(r.key | r.modifiers).toString().toUtf8().constData(), "")
          << QString::fromUtf8(r.widget) << r.key << r.modifiers << QString::fromUtf8(r.command);
  }
  void functionKeys() {
    QFETCH(QString, widget);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, command);
    // The widget is looked up by object name anywhere under the window, so the panes, grids and
    // memo boxes are reached the same way.
    QWidget* target = window().findChild<QWidget*>(widget);
    QVERIFY(target != nullptr);
    // Keyboard focus goes only to an active window, so activation is awaited before focusing the
    // target.
    window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window()));
    target->setFocus();
    // Focus can arrive after the event loop runs, so the check is retried.
    QTRY_COMPARE(QApplication::focusWidget(), target);
    scriptWindows(command);
    // The key goes to the focused widget itself, as a user's press would.
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // For the rows expecting "", an empty first entry proves the key ran nothing.
    QCOMPARE(takeFirstReached(), command);
  }

  void altAndFirstLetterOpenEachMenu_data() {
    QTest::addColumn<int>("letter");
    QTest::addColumn<QString>("menu");
    // Subject shares S with System and is tested separately below; the hidden Level menu has no
    // letter row.
    QTest::newRow("System") << int(Qt::Key_S) << "MenuSystem";
    QTest::newRow("Results") << int(Qt::Key_R) << "MenuResults";
    QTest::newRow("Tasks") << int(Qt::Key_T) << "MenuTasks";
    QTest::newRow("View") << int(Qt::Key_V) << "MenuView";
    QTest::newRow("Files") << int(Qt::Key_F) << "MenuFiles";
    QTest::newRow("Help") << int(Qt::Key_H) << "MenuHelp";
  }
  void altAndFirstLetterOpenEachMenu() {
    QFETCH(int, letter);
    QFETCH(QString, menu);
    window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window()));
    // Focus is put in the window first, so the Alt+letter press comes from inside it.
    window().resultsGrid()->setFocus();
    QTest::keyClick(&window(), Qt::Key(letter), Qt::AltModifier);
    // The menu opens as a pop-up once the event loop runs, hence the retried check.
    QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
    // Each menu is known by its object name, for example "MenuView".
    QCOMPARE(QApplication::activePopupWidget()->objectName(), menu);
    // The keyboard runs an item: Escape closes the menu again.
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    // Retried, since the pop-up closes asynchronously.
    QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
  }

  void systemAndSubjectShareTheirLetter() {
    // Both begin with S: Alt+S opens them in turn.
    window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window()));
    window().EditKeyWord->setFocus();
    // Collects the object name of each menu that opens.
    QStringList opened;
    for (int i = 0; i < 2; ++i) {
      // The same Alt+S is sent twice; each press must open a menu.
      QTest::keyClick(&window(), Qt::Key_S, Qt::AltModifier);
      QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
      opened << QApplication::activePopupWidget()->objectName();
      // Closed directly, so that the next Alt+S starts with no menu open.
      QApplication::activePopupWidget()->close();
      QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
    }
    // Sorted because only the pair is asserted, not which of the two opens first.
    opened.sort();
    QCOMPARE(opened, (QStringList{"MenuSubject", "MenuSystem"}));
  }

  void usableWithoutAMouse() {
    window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window()));
    // The keyword box is where a user starts, and the Tab walk below begins from it.
    QLineEdit* keywords = window().EditKeyWord;
    keywords->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(keywords));
    // Back and Forward, which have no menu item.
    QTest::keyClick(keywords, Qt::Key_Left, Qt::AltModifier);
    // Alt+Left and Alt+Right are the only keyboard route to the history commands.
    QCOMPARE(takeFirstReached(), QStringLiteral("HistoryBack"));
    QTest::keyClick(keywords, Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(takeFirstReached(), QStringLiteral("HistoryForward"));
    // Tab walks the search panel; Space opens a filter button's menu.
    QStringList walked;
    // Twelve Tab presses, each recording whichever widget then holds focus.
    for (int i = 0; i < 12; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      walked << QApplication::focusWidget()->objectName();
    }
    // Only the first three stops are fixed in order; the categories filter button just has to be
    // reached somewhere within the twelve.
    QCOMPARE(walked.mid(0, 3), (QStringList{"JvArrowButtonKeywords", "CmdRechercher", "CmdClearKeyword"}));
    QVERIFY(walked.contains(QStringLiteral("JvArrowButtonCategories")));
    QPushButton* categories = window().searchPanel()->JvArrowButtonCategories;
    categories->setFocus();
    // The button's menu runs its own loop: it is looked at and closed from there.
    QWidget* opened = nullptr;
    // A menu's own loop blocks the Space press until the menu closes, so a 10 ms timer polls for
    // the pop-up from inside that loop, records it and closes it with Escape.
    QTimer watch;
    // The lambda holds references to opened and watch, so the timer is stopped before both go out
    // of scope.
    connect(&watch, &QTimer::timeout, this, [&opened, &watch] {
      opened = QApplication::activePopupWidget();
      if (opened == nullptr) return;
      // Stopped first, so Escape is sent only once.
      watch.stop();
      QTest::keyClick(opened, Qt::Key_Escape);
    });
    watch.start(10);
    QTest::keyClick(categories, Qt::Key_Space);
    // Also stops the polling if the menu never appeared.
    watch.stop();
    // opened stays null when no pop-up was seen, which makes the comparison fail.
    QCOMPARE(opened, static_cast<QWidget*>(window().searchPanel()->PopupMenuCategories));
    QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
    // The pop-up menus open with the menu key.
    const struct {
      QWidget* widget;
      QMenu* menu;
    } popups[] = {{window().resultsGrid(), window().menus()->PopupMenuMain},
                  {window().panes()->JvListBoxUrls, window().menus()->PopupMenuUrls},
                  {window().panes()->JvDBGridTasks, window().menus()->PopupMenuTasks},
                  {window().filesPanel()->JvFileListBox1, window().filesPanel()->PopupMenuFiles}};
    for (const auto& p : popups) {
      // The window is made active again before each pair, as in the other keyboard tests.
      window().activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&window()));
      p.widget->setFocus();
      QTRY_COMPARE(QApplication::focusWidget(), p.widget);
      // Qt::Key_Menu is the keyboard's context-menu key.
      QTest::keyClick(p.widget, Qt::Key_Menu);
      // The pop-up that opens must be this exact menu object, not just any menu.
      QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(p.menu));
      QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
      QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
    }
  }

  void shortcutsWindow() {
    QStringList lines;
    QString caption;
    // The callback reads the shortcuts window while it is open. Its return value is the answer: 1
    // only when the close button's caption is "Close", otherwise 0.
    dialogs().answerForm([&](QObject* form) {
      auto* w = qobject_cast<TShortCutsForm*>(form);
      caption = w->windowTitle();
      // Blank list entries are kept, so the expected lines below include empty strings.
      for (int i = 0; i < w->ListShortCuts->count(); ++i) lines << w->ListShortCuts->item(i)->text();
      return w->ButtonClose->text() == u"Close" ? 1 : 0;
    });
    // The window is opened through its Help item.
    window().findChild<QAction*>(QStringLiteral("CmdViewShortcutsMenu"))->trigger();
    QCOMPARE(caption, QStringLiteral("Quarvo - Shortcuts"));
    // The expected lines are the window's full list, in order.
    QCOMPARE(lines, (QStringList{"F2 : Edit record", "F3 : Enter / Exit deleted subjects view",
                                 "F4 : Enter / Exit followed-up subjects view", "F5 : Security Level 1 Mode",
                                 "F6 : Security Level 2 Mode", "F7 : Security Level 3 Mode",
                                 "F8 : Secure all (Clear all search keys + Enter SL3 + Clear Search History)", "",
                                 "F9 : Clear edit boxes of search keywords",
                                 "Ctrl - F9 : Clear all search keywords (edit boxes + search menus)",
                                 "Alt - X : Search the text of the documents too (Text)", "",
                                 "F11 : Lock QVO", "F12 : Show SD", "", "Files management :",
                                 "Drop files to subject from explorer = Move files to subject folder",
                                 "Ctrl + Drop files to subject from explorer = Copy files to subject folder",
                                 "Ctrl - F7 : New folder in subject directory"}));
  }

  void aboutWindowCarriesTheTitleAndVersion() {
    QString name, version;
    // The labels are read while the About window is open, and it is then answered with 1.
    dialogs().answerForm([&](QObject* form) {
      auto* w = qobject_cast<TFormAboutQVO*>(form);
      name = w->LabelName->text();
      version = w->LabelVersion->text();
      return 1;
    });
    // The window is opened through its Help item.
    window().findChild<QAction*>(QStringLiteral("CmdAboutQVOMenu"))->trigger();
    QCOMPARE(name, QStringLiteral("Quarvo"));
    QCOMPARE(version, QStringLiteral("Version 1.2.0 Rev 1"));
  }

  void userManualOpensTheHelpFile() {
    // The shell service here records every URL it is asked to open, in opened.
    window().findChild<QAction*>(QStringLiteral("CmdUserManualMenu"))->trigger();
    // The manual is expected as a local file in the catalogue's folder.
    QCOMPARE(started_->services->shell->opened,
             QList<QUrl>{QUrl::fromLocalFile(started_->catalogue->folder() + QStringLiteral("/Quarvo_1.2.0_Rev_1.html"))});
    // On success no message box is shown.
    QVERIFY(dialogs().shown().isEmpty());
    // A desktop with no program for it: the user is told where the manual is.
    started_->services->shell->result = false;
    window().findChild<QAction*>(QStringLiteral("CmdUserManualMenu"))->trigger();
    // Restored right after the trigger, so only that one open failed.
    started_->services->shell->result = true;
    // The message names the full path of the manual, with the catalogue folder substituted in.
    QCOMPARE(dialogs().messageTexts(),
             QStringList{QStringLiteral("The desktop could not open the user manual:\n%1/Quarvo_1.2.0_Rev_1.html\nOpen it by hand.")
                             .arg(started_->catalogue->folder())});
    // A single warning box is shown, under the program's name.
    QCOMPARE(dialogs().shown().first().caption, QStringLiteral("Quarvo"));
    QCOMPARE(dialogs().shown().first().icon, MsgIcon::Warning);
  }

  void levelStripsStartLightGreen() {
    // Both strips must be shown at start and share one starting colour.
    for (QWidget* strip : {window().PanelSec1, window().PanelSec2}) {
      QVERIFY(strip->isVisible());
      // The colour is read from the Window role of each strip's palette.
      QCOMPARE(strip->palette().color(QPalette::Window), QColor(0x80, 0xFF, 0x00));
    }
    // The level light and its label exist but are never shown.
    QVERIFY(window().findChild<QWidget*>(QStringLiteral("JvLEDSLStatus")) != nullptr);
    // The label is looked up by name and dereferenced at once, so a missing label crashes the test
    // rather than failing it.
    QVERIFY(!window().findChild<QWidget*>(QStringLiteral("LabelSLStatus"))->isVisible());
  }

  void waitWindowHoldsTheMainWindow() {
    // The wait window belongs to the application object, not to the main window.
    TFormPatienter* wait = started_->app->FormPatienter;
    QVERIFY(wait != nullptr);
    QCOMPARE(wait->windowTitle(), QStringLiteral("QVO - Please wait"));
    QVERIFY(wait->windowFlags().testFlag(Qt::FramelessWindowHint));
    // Start shows the window with its text and disables the main window's central widget and menu
    // bar, while the wait window itself stays enabled.
    wait->Start(QStringLiteral("Updating keywords from subject files, please wait..."));
    QVERIFY(wait->isVisible());
    QCOMPARE(wait->LabelText->text(), QStringLiteral("Updating keywords from subject files, please wait..."));
    QVERIFY(!window().centralWidget()->isEnabled());
    QVERIFY(!window().menuBar()->isEnabled());
    QVERIFY(wait->isEnabled());
    // It refuses to close until the command allows it.
    QVERIFY(!wait->close());
    // Escape does not hide it either.
    QTest::keyClick(wait, Qt::Key_Escape);
    QVERIFY(wait->isVisible());
    // Finish hides the window, re-enables the main window and gives focus back to the results
    // grid; the focus check is retried because focus changes go through the event loop.
    wait->Finish();
    QVERIFY(!wait->isVisible());
    QVERIFY(window().centralWidget()->isEnabled());
    QVERIFY(window().menuBar()->isEnabled());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window().resultsGrid()));
  }

  void droppedFilesReachTheirCommand() {
    // An empty file inside a new folder of the catalogue; opening it write-only creates it, and
    // the temporary QFile closes it at once.
    const QString file = started_->catalogue->makeFolder(QStringLiteral("drop")) + QStringLiteral("/a.txt");
    QFile(file).open(QIODevice::WriteOnly);
    // Each pass drops the same file, once without and once with Ctrl held.
    for (bool ctrl : {false, true}) {
      QMimeData data;
      data.setUrls({QUrl::fromLocalFile(file)});
      const Qt::KeyboardModifiers keys = ctrl ? Qt::ControlModifier : Qt::NoModifier;
      // Item views receive drag and drop events on their viewport, not on the view itself.
      QWidget* target = window().resultsGrid()->viewport();
      const QPoint at = target->rect().center();
      // The enter event must be accepted, since a real drag delivers a drop only to a widget that
      // accepted the enter; both events are sent directly here.
      QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, keys);
      QApplication::sendEvent(target, &enter);
      QVERIFY(enter.isAccepted());
      QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, keys);
      QApplication::sendEvent(target, &drop);
      // A plain drop moves the file, while Ctrl turns it into a copy; the mode comes after a space
      // in the command.
      QCOMPARE(takeFirstReached(), ctrl ? QStringLiteral("DropFiles copy") : QStringLiteral("DropFiles move"));
    }
  }

  // Last: once the program has been told to end, no event loop of this
  // process runs again (menus and boxes would close at once).
  void quitEndsTheProgram() {
    // The Quit item is taken from the menus object; it has no row in mainMenuItems.
    window().menus()->CmdQuitMenu->trigger();
    QCOMPARE(takeFirstReached(), QStringLiteral("QuitProgram"));
    // Quitting asks the application to terminate and also disconnects the data.
    QVERIFY(started_->app->terminateRequested());
    QVERIFY(!started_->data().Connected());
  }
};

// The test class is declared in this source file, so its moc output is included below to supply
// the Q_OBJECT meta-data the test runner uses.
QVO_TEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
