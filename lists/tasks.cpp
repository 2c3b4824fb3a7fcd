/*
 * Helpers over the catalogue's task statements. Each write fills the named parameters of one
 * prepared statement held by the data module and runs it. The reads open a statement and walk its
 * rows. A task is addressed by its subject id and its text, so an update passes the old text to
 * find the task and the new text to store.
 */
#include "lists/tasks.h"

#include "store/collation.h"
#include "store/datamodule.h"

namespace qvo {

const QStringList& importanceItems() {
  static const QStringList items{QStringLiteral("A : Important And Urgent"), QStringLiteral("B : Important And Not Urgent"),
                                 QStringLiteral("C: Not Important And Urgent"),
                                 QStringLiteral("D: Not Important And Not Urgent")};
  return items;
}

// Trims and upper-cases the letter, then counts from 'A'. So " b " gives 1 and "D" gives 3, while
// "E" (4), "", "AB" or a character before 'A' give -1.
int importanceIndex(const QString& letter) {
  const QString l = letter.trimmed().toUpper();
  if (l.size() != 1) return -1;
  const int index = l[0].unicode() - u'A';
  return index >= 0 && index < int(importanceItems().size()) ? index : -1;
}

// Takes the first character, so "B : Important And Not Urgent" stores "B".
QString importanceLetter(const QString& item) { return item.left(1); }

void insertTask(TDataModule1& data, qint64 subjectId, const TaskValues& task) {
  Statement& s = *data.insert_task;
  s.ParamByName(QStringLiteral("vid_sujet")) = subjectId;
  s.ParamByName(QStringLiteral("vtache")) = task.text;
  s.ParamByName(QStringLiteral("vimportance")) = task.importance;
  s.ParamByName(QStringLiteral("vlieu")) = task.place;
  s.ParamByName(QStringLiteral("vobjets_requis")) = task.requiredObjects;
  s.ExecSQL();
}

void updateTask(TDataModule1& data, qint64 subjectId, const QString& oldText, const TaskValues& task) {
  Statement& s = *data.update_task;
  s.ParamByName(QStringLiteral("vid_sujet")) = subjectId;
  s.ParamByName(QStringLiteral("vtache_old")) = oldText;
  s.ParamByName(QStringLiteral("vtache_new")) = task.text;
  s.ParamByName(QStringLiteral("vimportance")) = task.importance;
  s.ParamByName(QStringLiteral("vlieu")) = task.place;
  s.ParamByName(QStringLiteral("vobjets_requis")) = task.requiredObjects;
  s.ExecSQL();
}

void deleteTask(TDataModule1& data, qint64 subjectId, const QString& text) {
  Statement& s = *data.delete_task;
  s.ParamByName(QStringLiteral("vid_sujet")) = subjectId;
  s.ParamByName(QStringLiteral("vtache")) = text;
  s.ExecSQL();
}

void setTaskDone(TDataModule1& data, qint64 subjectId, const QString& text, bool done) {
  // The flag picks one of two statements; both take the same two parameters.
  Statement& s = done ? *data.end_task : *data.activate_task;
  s.ParamByName(QStringLiteral("vid_sujet")) = subjectId;
  s.ParamByName(QStringLiteral("vtache")) = text;
  s.ExecSQL();
}

void setFollowUp(TDataModule1& data, qint64 subjectId, bool on) {
  Statement& s = *data.req_enable_disable_suivi;
  s.ParamByName(QStringLiteral("vid")) = subjectId;
  s.ParamByName(QStringLiteral("vsuivi")) = on;  // yes/no: -1 or 0
  s.ExecSQL();
}

bool hasUndoneTasks(TDataModule1& data, qint64 subjectId) {
  Statement& s = *data.ActiveSubjectTasks;
  // Closed first so the new subject id is bound before Open reruns the query, and closed again
  // afterwards so the statement is left shut.
  s.Close();
  s.ParamByName(QStringLiteral("vid_sujet")) = subjectId;
  s.Open();
  const bool any = !s.IsEmpty();
  s.Close();
  return any;
}

void reopenTasks(TDataModule1& data) {
  Statement& s = *data.liste_taches;
  s.Close();
  s.Open();
}

bool locateTask(TDataModule1& data, qint64 subjectId, const QString& text) {
  Statement& s = *data.liste_taches;
  // A list that is not open, or one without the id_sujet or tache column, has no row to move to.
  if (!s.Active()) return false;
  const int subject = s.rows().columnIndex(u"id_sujet");
  const int task = s.rows().columnIndex(u"tache");
  if (subject < 0 || task < 0) return false;
  for (int r = 0; r < s.RecordCount(); ++r) {
    // The text is matched through compareCatalogueText, not ==. The record number given to
    // SetRecNo counts from 1, hence r + 1.
    if (s.rows().integer(r, subject) == subjectId && compareCatalogueText(s.rows().text(r, task), text) == 0) {
      s.SetRecNo(r + 1);
      return true;
    }
  }
  return false;
}

QStringList placeNames(TDataModule1& data) {
  QStringList names;
  const Statement& s = *data.liste_lieux;
  // A places list that is not open gives an empty list.
  if (!s.Active()) return names;
  const int col = s.rows().columnIndex(u"lieu");
  for (int r = 0; r < s.RecordCount(); ++r) names << s.rows().text(r, col);
  return names;
}

}  // namespace qvo
