// SQLite's quick check of the catalogue, run on a worker after start-up: a
// catalogue damaged in a data page opens normally and would only fail at the
// first search that reads the page.
#pragma once

#include "platform/worker.h"

#include <QString>

namespace qvo {

class CatalogueCheck : public Worker {
  Q_OBJECT
 public:
  // The catalogue file, absolute.
  QString file;

  // Set when the check found the catalogue damaged: the check's own report.
  bool damaged() const { return !report_.isEmpty(); }
  const QString& report() const { return report_; }

 protected:
  // Reads the catalogue through a connection of its own that cannot write.
  // A catalogue that cannot be read for another reason (another program
  // holding it) is not called damaged.
  void Execute() override;

 private:
  QString report_;
};

// The newest backup in the folder, by the date and time in its name (the
// backup command's names), as an absolute path; empty when there is none.
QString newestBackup(const QString& backupFolder);

// What the user is told about a damaged catalogue: that it is damaged, and how
// to go back to the newest backup (named) or, when there is none, where the
// manual tells it.
QString damagedCatalogueText(const QString& catalogue, const QString& backupFolder);

}  // namespace qvo
