/*
 * Writes test rows into an open catalogue through the data module's own prepared statements:
 * subjects, whose new id is read back and which can then be moved to the trash, places, tasks, and
 * a task's done state. Batch keeps one transaction open from its construction to its destruction
 * around any run of these writes.
 */
#include "tasksfixture.h"

#include "store/datamodule.h"

namespace qvo::test {

qint64 addSubject(TDataModule1& data, const SubjectSpec& subject) {
  // Shared by every call in the process, so ordinal numbers keep rising across tests; a subject
  // without a volume gets a null ordinal and does not advance it.
  static int order = 0;
  Statement& s = *data.req_new_record;
  const QVariant none;
  s.ParamByName(QStringLiteral("vvolume")) = subject.volume;
  s.ParamByName(QStringLiteral("vnum_ordre")) = subject.volume.isNull() ? none : QVariant(++order);
  s.ParamByName(QStringLiteral("vcategorie")) = none;
  s.ParamByName(QStringLiteral("vorganisme")) = none;
  s.ParamByName(QStringLiteral("vorganisme_to")) = none;
  s.ParamByName(QStringLiteral("vmots_cles")) = subject.keywords;
  s.ParamByName(QStringLiteral("vmots_cles_supp")) = QString();
  s.ParamByName(QStringLiteral("vsecurite")) = subject.level;
  // True is stored as -1 and false as 0, the same form the trash flag uses below.
  s.ParamByName(QStringLiteral("vsuivi")) = subject.followed ? -1 : 0;
  s.ParamByName(QStringLiteral("vannee")) = 2024;
  s.ParamByName(QStringLiteral("vcode_conteneur")) = none;
  s.ParamByName(QStringLiteral("vfolio")) = QString();
  s.ParamByName(QStringLiteral("vnum_dvd")) = none;
  s.ParamByName(QStringLiteral("vend_dvd")) = none;
  s.ParamByName(QStringLiteral("vsource")) = QStringLiteral("User");
  s.ParamByName(QStringLiteral("vdetail_contenu")) = QString();
  s.ParamByName(QStringLiteral("vurls")) = QString();
  s.ParamByName(QStringLiteral("vsecret_data")) = QString();
  s.ParamByName(QStringLiteral("vnotes")) = QString();
  s.ExecSQL();
  Statement& last = *data.Last_ID;
  // Closing first makes Open run the query again, so it returns the id of the insert just made and
  // not a result kept from an earlier call.
  last.Close();
  last.Open();
  const qint64 id = last.FieldByName(QStringLiteral("last_id")).asInt64();
  last.Close();
  // A subject meant for the trash is inserted like any other and only then marked, so it has an id
  // to return.
  if (subject.deleted) {
    Statement& trash = *data.req_update_supprime;
    trash.ParamByName(QStringLiteral("vsupprime")) = -1;
    trash.ParamByName(QStringLiteral("vid")) = id;
    trash.ExecSQL();
  }
  return id;
}

void addPlace(TDataModule1& data, const QString& place) {
  data.insert_lieu->ParamByName(QStringLiteral("vlieu")) = place;
  data.insert_lieu->ExecSQL();
}

void addTask(TDataModule1& data, qint64 subject, const QString& task, const QString& importance, const QString& place,
             const QString& objects) {
  Statement& s = *data.insert_task;
  s.ParamByName(QStringLiteral("vtache")) = task;
  s.ParamByName(QStringLiteral("vid_sujet")) = subject;
  s.ParamByName(QStringLiteral("vimportance")) = importance;
  s.ParamByName(QStringLiteral("vlieu")) = place;
  s.ParamByName(QStringLiteral("vobjets_requis")) = objects;
  s.ExecSQL();
}

// BEGIN at construction and COMMIT at destruction; the destructor always commits, so rows written
// before an exception leaves the scope are kept as well.
Batch::Batch(TDataModule1& data) : data_(data) { data_.ADOConnection1.execute(QStringLiteral("BEGIN;")); }
Batch::~Batch() { data_.ADOConnection1.execute(QStringLiteral("COMMIT;")); }

void setTaskDone(TDataModule1& data, qint64 subject, const QString& task, bool done) {
  // The same two parameters go to whichever statement is chosen: end_task when done is true,
  // activate_task otherwise.
  Statement& s = done ? *data.end_task : *data.activate_task;
  s.ParamByName(QStringLiteral("vtache")) = task;
  s.ParamByName(QStringLiteral("vid_sujet")) = subject;
  s.ExecSQL();
}

}  // namespace qvo::test
