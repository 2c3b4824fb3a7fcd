/*
 * Carries out the task commands against the two statements the data module holds: the search
 * results, whose current row is the current subject, and the task list, whose current row is the
 * current task. Each command reads the values it needs from those rows before any dialog or
 * change. It then writes through the qvo task calls, reopens the task list or reruns the search,
 * and finds the same subject and task again so the selection survives. New and edited tasks are
 * saved from the editor's OK. Adding a task or marking one undone also puts its subject under
 * follow-up, both inside one transaction.
 */
#include "lists/taskcommands.h"

#include "lists/formnewtask.h"
#include "lists/tasks.h"
#include "platform/dialogs.h"
#include "platform/services.h"
#include "search/searcher.h"
#include "store/catalogueheld.h"
#include "store/datamodule.h"
#include "store/dberror.h"

#include <QDialog>
#include <functional>

namespace {

// Shown by the new-task and set-undone commands when the current subject's "supprime" field is
// true.
const QString kDeleted = QStringLiteral("Aborted. This subject is deleted !");

qvo::Statement& results() { return *DataModule1->Recherche; }
qvo::Statement& tasks() { return *DataModule1->liste_taches; }

// A closed statement or one with no rows means there is no current subject (or task), and the
// commands return silently.
bool haveSubject() { return results().Active() && !results().IsEmpty(); }
bool haveTask() { return tasks().Active() && !tasks().IsEmpty(); }

qint64 subjectId() { return results().FieldByName(QStringLiteral("id")).asInt64(); }
bool subjectDeleted() { return results().FieldByName(QStringLiteral("supprime")).asBoolean(); }

struct CurrentTask {
  qint64 subject;
  QString text;
};
// The subject id and task text are read together before anything changes, since reopening the task
// list can move its current row; the update, delete and done calls find the task by this pair.
CurrentTask currentTask() {
  return {tasks().FieldByName(QStringLiteral("id_sujet")).asInt64(), tasks().FieldByName(QStringLiteral("tache")).asString()};
}

void refused() {
  qvo::ShowMessage(QStringLiteral("Fail ! Task seems to exist !"), QStringLiteral("Quarvo - Error"), qvo::MsgIcon::Critical);
}

// Runs save(refused) for the editor's OK: a catalogue held by another
// program is waited for, a task the catalogue refuses (its text already
// there) is told. True once the task is stored; else the editor stays open.
[[nodiscard]] bool storedOrRefused(const std::function<void(bool& refused)>& save) {
  bool refusedByCatalogue = false;
  const bool ran = qvo::SaveKeepingWindow(DataModule1->ADOConnection1, [&] {
    // Reset at each run of the closure, so a refusal from an earlier run does not carry over into
    // a later one.
    refusedByCatalogue = false;
    save(refusedByCatalogue);
  });
  if (ran && refusedByCatalogue) refused();
  // False both when the save did not run and when it was refused; either way the editor stays
  // open.
  return ran && !refusedByCatalogue;
}

// The search run again with unchanged criteria, the subject and its task
// selected again.
void showAgain(qint64 subject, const QString& task) {
  Searcher->Execute();
  // When the subject is not found in the new results, no task is located either.
  if (LocateSubject(subject)) qvo::locateTask(*DataModule1, subject, task);
}

}  // namespace

void CmdNewTask(TFormNewTask& editor) {
  if (!haveSubject()) return;
  if (subjectDeleted()) {
    qvo::ShowMessage(kDeleted);
    return;
  }
  // Read before the dialog, because the search is run again afterwards.
  const qint64 subject = subjectId();
  editor.prepare(QStringLiteral("Quarvo - New Task for subject"), results().FieldByName(QStringLiteral("mots_cles")).asString(),
                 {});
  qvo::TaskValues task;
  {
    const qvo::SavedOnOK saving(editor, [&] {
      task = editor.values();
      return storedOrRefused([&](bool& refusedByCatalogue) {
        // The task and its subject's follow-up come together or not at all.
        qvo::Connection& db = DataModule1->ADOConnection1;
        db.execute(QStringLiteral("BEGIN;"));
        try {
          qvo::insertTask(*DataModule1, subject, task);
        } catch (const qvo::DbError& e) {
          // The transaction is rolled back first; a held catalogue is rethrown so the save can
          // wait and retry, and any other DbError is taken as a task that already exists.
          db.rollbackOpenTransaction();
          if (e.catalogueHeld()) throw;
          refusedByCatalogue = true;
          return;
        }
        try {
          qvo::setFollowUp(*DataModule1, subject, true);
          db.execute(QStringLiteral("COMMIT;"));
        } catch (...) {
          db.rollbackOpenTransaction();
          throw;
        }
      });
    });
    // Cancel stores nothing, so nothing is refreshed.
    if (qvo::dialogs().execForm(&editor) != QDialog::Accepted) return;
  }
  showAgain(subject, task.text);
}

void CmdEditTask(TFormNewTask& editor) {
  if (!haveTask()) return;
  const CurrentTask current = currentTask();
  qvo::TaskValues task;
  task.text = current.text;
  task.importance = tasks().FieldByName(QStringLiteral("importance")).asString();
  task.place = tasks().FieldByName(QStringLiteral("lieu")).asString();
  task.requiredObjects = tasks().FieldByName(QStringLiteral("objets_requis")).asString();
  // The keywords are shown only while a search row is current; otherwise the editor gets empty
  // text.
  const QString subject = haveSubject() ? results().FieldByName(QStringLiteral("mots_cles")).asString() : QString();
  editor.prepare(QStringLiteral("Quarvo - Update selected task"), subject, task);
  qvo::TaskValues edited;
  {
    const qvo::SavedOnOK saving(editor, [&] {
      edited = editor.values();
      return storedOrRefused([&](bool& refusedByCatalogue) {
        try {
          // The old subject and text find the row; edited carries the new values, its text
          // included, which is why the task is located by edited.text afterwards.
          qvo::updateTask(*DataModule1, current.subject, current.text, edited);
        } catch (const qvo::DbError& e) {
          if (e.catalogueHeld()) throw;
          refusedByCatalogue = true;
        }
      });
    });
    if (qvo::dialogs().execForm(&editor) != QDialog::Accepted) return;
  }
  // Only the task list is reopened; the search is not run again.
  qvo::reopenTasks(*DataModule1);
  qvo::locateTask(*DataModule1, current.subject, edited.text);
}

void CmdDeleteTask() {
  if (!haveTask()) return;
  const CurrentTask current = currentTask();
  // The task is read before the question, so the answer applies to the row that was current.
  if (!qvo::AskYesNo(QStringLiteral("Delete task ?"), QStringLiteral("Quarvo - Delete"))) return;
  qvo::deleteTask(*DataModule1, current.subject, current.text);
  qvo::reopenTasks(*DataModule1);
}

void CmdSetTaskDone() {
  if (!haveTask()) return;
  const CurrentTask current = currentTask();
  qvo::setTaskDone(*DataModule1, current.subject, current.text, true);
  qvo::reopenTasks(*DataModule1);
  qvo::locateTask(*DataModule1, current.subject, current.text);
}

void CmdSetTaskUndone() {
  if (!haveTask()) return;
  // The deleted flag is checked only when a subject is current.
  if (haveSubject() && subjectDeleted()) {
    qvo::ShowMessage(kDeleted);
    return;
  }
  const CurrentTask current = currentTask();
  qvo::Connection& db = DataModule1->ADOConnection1;
  db.execute(QStringLiteral("BEGIN;"));
  try {
    qvo::setTaskDone(*DataModule1, current.subject, current.text, false);
    qvo::setFollowUp(*DataModule1, current.subject, true);
    db.execute(QStringLiteral("COMMIT;"));
  } catch (...) {
    db.rollbackOpenTransaction();
    throw;
  }
  // Run again as after a new task, since the subject's follow-up has changed.
  showAgain(current.subject, current.text);
}
