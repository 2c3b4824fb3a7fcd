// Tasks of subjects in the catalogue: a task is known by its subject and its
// text (the catalogue refuses the same text twice for one subject); adding a
// task or setting one undone puts its subject under follow-up.
#pragma once

#include <QString>
#include <QStringList>

class TDataModule1;

namespace qvo {

struct TaskValues {
  QString text;
  QString importance;  // "A" to "D"
  QString place;
  QString requiredObjects;
};

// The importance items of the task editor, A to D.
const QStringList& importanceItems();
// The item of an importance letter; -1 for none.
int importanceIndex(const QString& letter);
// The letter stored for an item: its first character.
QString importanceLetter(const QString& item);

// Each throws DbError when the catalogue refuses.
void insertTask(TDataModule1& data, qint64 subjectId, const TaskValues& task);
void updateTask(TDataModule1& data, qint64 subjectId, const QString& oldText, const TaskValues& task);
void deleteTask(TDataModule1& data, qint64 subjectId, const QString& text);
void setTaskDone(TDataModule1& data, qint64 subjectId, const QString& text, bool done);
void setFollowUp(TDataModule1& data, qint64 subjectId, bool on);
// True when the subject has a task not done (ActiveSubjectTasks).
bool hasUndoneTasks(TDataModule1& data, qint64 subjectId);

// The task list (liste_taches) of the subject it shows, read again.
void reopenTasks(TDataModule1& data);
// Moves the task list to the task; false when it is not there.
bool locateTask(TDataModule1& data, qint64 subjectId, const QString& text);
// The places list (liste_lieux) as the task editor offers it.
QStringList placeNames(TDataModule1& data);

}  // namespace qvo
