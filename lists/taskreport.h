// The two printable task lists: every undone task of the catalogue, grouped by
// place or by importance, read afresh each time a list is run. This part reads
// and groups; the drawing of the pages is taskreportdocument.
#pragma once

#include "store/statement.h"

#include <QDate>
#include <QString>
#include <vector>

namespace qvo {

class Connection;

// Which group is outermost: the place list (frxReport_Lieu) puts the place
// outside the importance, the importance list (frxReport_Importance) the
// other way round.
enum class TaskGrouping { ByImportance, ByPlace };

struct TaskReportDef {
  const char* name;
  TaskGrouping grouping;
  StatementDef tasks;  // the undone tasks, in the order of the groups
  StatementDef level;  // the most private level among their subjects
};

const TaskReportDef& frxReport_Importance();
const TaskReportDef& frxReport_Lieu();
const TaskReportDef& taskReport(TaskGrouping grouping);

// One row of the task query.
struct UndoneTask {
  QString tache;
  qint64 id_sujet = 0;
  QString sujet;  // the subject's keywords
  QString importance;
  QString lieu;
  QString objets_requis;
};

struct ReportTask {
  QString tache;
  QString objets_requis;
};

// One subject's tasks at one place and importance.
struct ReportSubject {
  qint64 id = 0;
  QString sujet;
  QString importance;
  QString lieu;
  std::vector<ReportTask> tasks;
};

// The inner group: the importance within a place, or the place within an
// importance.
struct ReportInnerGroup {
  QString key;
  std::vector<ReportSubject> subjects;
};

// The outer, shaded group: a place, or an importance.
struct ReportOuterGroup {
  QString key;
  std::vector<ReportInnerGroup> groups;
};

struct TaskReportData {
  TaskGrouping grouping = TaskGrouping::ByPlace;
  // The level printed on every page; empty when no task is undone.
  QString level;
  QDate date;
  std::vector<ReportOuterGroup> groups;
  bool isEmpty() const { return groups.empty(); }
  int taskCount() const;
};

// Groups rows that come in the task query's order. Places and importances
// are one group when the catalogue holds them equal (case and canonical forms
// aside); subjects are one group only when they are the same subject, never
// because two subjects have the same keywords.
std::vector<ReportOuterGroup> groupUndoneTasks(const std::vector<UndoneTask>& rows, TaskGrouping grouping);

// Reads the undone tasks and the level from the catalogue. Throws DbError.
TaskReportData PrepareTaskReport(Connection& connection, const TaskReportDef& report, const QDate& date);

// The catalogue the lists read: the file the organizer has open, or the one
// beside the program when it has none. Always a full path: the lists never
// depend on the current directory.
QString taskReportCatalogue();

// Opens the lists' own connection to the organizer's catalogue (read only
// use; the file need not be writable) and prepares the list. Throws DbError.
TaskReportData PrepareTaskReport(const TaskReportDef& report, const QDate& date = QDate::currentDate());

}  // namespace qvo
