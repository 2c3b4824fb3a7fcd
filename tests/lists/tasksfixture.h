// Subjects, places and tasks written with the organizer's own statements.
#pragma once

#include <QString>
#include <QVariant>

class TDataModule1;

namespace qvo::test {

struct SubjectSpec {
  QString keywords;
  int level = 3;           // securite
  QVariant volume = 1000;  // a null variant for a subject without volume
  bool followed = false;
  bool deleted = false;
};

// Returns the new subject's id.
qint64 addSubject(TDataModule1& data, const SubjectSpec& subject);
void addPlace(TDataModule1& data, const QString& place);
void addTask(TDataModule1& data, qint64 subject, const QString& task, const QString& importance, const QString& place,
             const QString& objects = QString());
// Many rows written as one transaction, for speed: the catalogue's file is
// synced once instead of once per row.
class Batch {
 public:
  explicit Batch(TDataModule1& data);
  ~Batch();
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

 private:
  TDataModule1& data_;
};

// "Set as done" (end_task) or "Set as undone" (activate_task).
void setTaskDone(TDataModule1& data, qint64 subject, const QString& task, bool done);

}  // namespace qvo::test
