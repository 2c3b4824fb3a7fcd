/*
 * Builds the data behind the two task lists. Each list definition pairs a query of undone tasks,
 * sorted by outer key, inner key, keywords, subject id and task, with a query of the lowest
 * securite among those tasks. PrepareTaskReport opens its own connection to the catalogue file and
 * reads every row into UndoneTask values. groupUndoneTasks then folds them into outer groups,
 * inner groups and subjects in a single pass, which depends on that sort order: a key that comes
 * back after another key starts a new group. The level is read last and stays empty when the query
 * yields NULL.
 */
#include "lists/taskreport.h"

#include "platform/services.h"
#include "store/connection.h"
#include "store/datamodule.h"
#include "store/jetsql.h"

#include <QDir>
#include <QFileInfo>

namespace qvo {

namespace {

// The subject's id follows its keywords in the order, so that two subjects
// with the same keywords stay apart, each with its own tasks.
constexpr char kTasksByPlace[] =
    "select tache,id_sujet,mots_cles as sujet,importance,lieu,objets_requis from taches inner join "
    "qvo_data on taches.id_sujet=qvo_data.id where terminee=0 order by lieu,importance,mots_cles,id_sujet,tache;";
constexpr char kTasksByImportance[] =
    "select tache,id_sujet,mots_cles as sujet,importance,lieu,objets_requis from taches inner join "
    "qvo_data on taches.id_sujet=qvo_data.id where terminee=0 order by importance,lieu,mots_cles,id_sujet,tache;";
// min(securite) is NULL when no task is undone, which leaves the report's level empty.
constexpr char kLevel[] =
    "select min(securite) as SL from taches inner join qvo_data on taches.id_sujet=qvo_data.id where "
    "terminee=0;";

// Whether two places (or importances) are one group: equal as the catalogue
// compares them, case and canonical forms aside. NULL sorts just before the
// empty text and prints as it, so the two are one group.
class KeyCompare {
 public:
  bool same(const QString& a, const QString& b) const {
    // Example: "" and a null text are one group; "" and "Home" are not, and neither reaches
    // TextOrder.
    if (a.isEmpty() || b.isEmpty()) return a.isEmpty() && b.isEmpty();
    return order_.compare(a.toStdString(), b.toStdString()) == 0;
  }

 private:
  jet::TextOrder order_;
};

}  // namespace

const TaskReportDef& frxReport_Lieu() {
  // Built once, on first use; the returned reference stays valid for the program's life.
  static const TaskReportDef def{"frxReport_Lieu",
                                 TaskGrouping::ByPlace,
                                 {"frxReport_Lieu_Tasks", kTasksByPlace, {}, CursorKind::Static},
                                 {"frxReport_Lieu_Level", kLevel, {}, CursorKind::Static}};
  return def;
}

const TaskReportDef& frxReport_Importance() {
  static const TaskReportDef def{"frxReport_Importance",
                                 TaskGrouping::ByImportance,
                                 {"frxReport_Importance_Tasks", kTasksByImportance, {}, CursorKind::Static},
                                 {"frxReport_Importance_Level", kLevel, {}, CursorKind::Static}};
  return def;
}

const TaskReportDef& taskReport(TaskGrouping grouping) {
  // Any grouping other than ByPlace gets the importance list.
  return grouping == TaskGrouping::ByPlace ? frxReport_Lieu() : frxReport_Importance();
}

// Counts the tasks across all three levels of grouping.
int TaskReportData::taskCount() const {
  int n = 0;
  for (const ReportOuterGroup& outer : groups)
    for (const ReportInnerGroup& inner : outer.groups)
      for (const ReportSubject& subject : inner.subjects) n += int(subject.tasks.size());
  return n;
}

std::vector<ReportOuterGroup> groupUndoneTasks(const std::vector<UndoneTask>& rows, TaskGrouping grouping) {
  const bool byPlace = grouping == TaskGrouping::ByPlace;
  const KeyCompare compare;
  std::vector<ReportOuterGroup> groups;
  QString outerKey, innerKey;
  for (const UndoneTask& row : rows) {
    const QString& outer = byPlace ? row.lieu : row.importance;
    const QString& inner = byPlace ? row.importance : row.lieu;
    bool newInner = false;
    // A new outer group always opens a new inner group: rows (A,1) then (B,1) give an inner group
    // "1" under A and another "1" under B.
    if (groups.empty() || !compare.same(outer, outerKey)) {
      groups.push_back(ReportOuterGroup{outer, {}});
      outerKey = outer;
      newInner = true;
    }
    ReportOuterGroup& o = groups.back();
    if (newInner || !compare.same(inner, innerKey)) {
      o.groups.push_back(ReportInnerGroup{inner, {}});
      innerKey = inner;
    }
    ReportInnerGroup& i = o.groups.back();
    // Subjects are compared by id, and only with the last subject of the current inner group: ids
    // 5, 5, 7 give two subjects.
    if (i.subjects.empty() || i.subjects.back().id != row.id_sujet)
      i.subjects.push_back(ReportSubject{row.id_sujet, row.sujet, row.importance, row.lieu, {}});
    i.subjects.back().tasks.push_back(ReportTask{row.tache, row.objets_requis});
  }
  return groups;
}

TaskReportData PrepareTaskReport(Connection& connection, const TaskReportDef& report, const QDate& date) {
  TaskReportData data;
  data.grouping = report.grouping;
  data.date = date;

  Statement tasks(connection, report.tasks);
  tasks.Open();
  std::vector<UndoneTask> rows;
  // RecordCount is used only as a capacity hint for the vector.
  rows.reserve(std::size_t(tasks.RecordCount()));
  auto text = [&tasks](const char* name) { return tasks.FieldByName(QString::fromLatin1(name)).asString(); };
  for (tasks.First(); !tasks.Eof(); tasks.Next())
    rows.push_back(UndoneTask{text("tache"), tasks.FieldByName(QStringLiteral("id_sujet")).asInt64(), text("sujet"),
                              text("importance"), text("lieu"), text("objets_requis")});
  // Closed before the level statement is opened on the same connection.
  tasks.Close();
  data.groups = groupUndoneTasks(rows, report.grouping);

  Statement level(connection, report.level);
  level.Open();
  const Field sl = level.FieldByName(QStringLiteral("SL"));
  if (!sl.isNull()) data.level = sl.asString();
  level.Close();
  return data;
}

QString taskReportCatalogue() {
  if (DataModule1 != nullptr && DataModule1->Connected())
    return QFileInfo(DataModule1->ADOConnection1.fileName()).absoluteFilePath();
  // Otherwise the configured data source is resolved against the program's folder, not the current
  // directory.
  return QDir(programFolder()).absoluteFilePath(catalogueSettings().dataSource);
}

TaskReportData PrepareTaskReport(const TaskReportDef& report, const QDate& date) {
  ConnectionSettings settings = catalogueSettings(taskReportCatalogue());
  // The lists only read; a catalogue the user may not write is still listed.
  settings.requireWritable = false;
  // A connection separate from the organizer's, opened for this one run.
  Connection connection;
  connection.open(settings);
  return PrepareTaskReport(connection, report, date);
}

}  // namespace qvo
