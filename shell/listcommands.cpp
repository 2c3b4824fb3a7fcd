// The reference-list windows and the task commands of the main window.
#include "shell/commands.h"

#include "lists/formnewtask.h"
#include "lists/referencewindows.h"
#include "lists/taskcommands.h"
#include "platform/dialogs.h"
#include "platform/services.h"

namespace {

// Runs the window modally through the platform dialog service; a null window pointer is skipped
// without showing anything.
void showModal(QObject* window) {
  if (window != nullptr) qvo::dialogs().execForm(window);
}

}  // namespace

// Each list command first reports its own name through commandReached and then shows its reference
// window modally, so a window that is missing still leaves the report.
void EditFileExtensions() {
  commandReached(QStringLiteral("EditFileExtensions"));
  showModal(FormExtensions);
}
void ViewCategories() {
  commandReached(QStringLiteral("ViewCategories"));
  showModal(FormCategory);
}
void ViewOrganizations() {
  commandReached(QStringLiteral("ViewOrganizations"));
  showModal(FormOrganismes);
}
void ViewBoxes() {
  commandReached(QStringLiteral("ViewBoxes"));
  showModal(FormConteneurs);
}
void ViewSpecialKeywords() {
  commandReached(QStringLiteral("ViewSpecialKeywords"));
  showModal(FormSpecialKeywords);
}
void ViewPlaces() {
  commandReached(QStringLiteral("ViewPlaces"));
  showModal(FormLieux);
}

// The new and edit task commands need the task form and do nothing past the report while
// FormNewTask is null. Delete and the two done-state commands call their task command with no
// form.
void NewTask() {
  commandReached(QStringLiteral("NewTask"));
  if (FormNewTask) CmdNewTask(*FormNewTask);
}
void EditTask() {
  commandReached(QStringLiteral("EditTask"));
  if (FormNewTask) CmdEditTask(*FormNewTask);
}
void DeleteTask() {
  commandReached(QStringLiteral("DeleteTask"));
  CmdDeleteTask();
}
void SetTaskDone() {
  commandReached(QStringLiteral("SetTaskDone"));
  CmdSetTaskDone();
}
void SetTaskUndone() {
  commandReached(QStringLiteral("SetTaskUndone"));
  CmdSetTaskUndone();
}
