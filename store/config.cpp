#include "store/config.h"

#include "platform/dialogs.h"
#include "platform/drives.h"
#include "platform/fileops.h"
#include "platform/pathsafety.h"
#include "platform/services.h"
#include "store/datamodule.h"
#include "store/dberror.h"

#include <QDir>
#include <sqlite3.h>

TQvoConfig* QvoConfig = nullptr;

using qvo::MsgIcon;

QString withTrailingSeparator(const QString& path) {
  return path.endsWith(u'/') ? path : path + u'/';
}

QString withoutTrailingSeparator(const QString& path) {
  QString p = path;
  while (p.size() > 1 && p.endsWith(u'/')) p.chop(1);
  if (p == u"/" && path.size() <= 1) return {};
  return p;
}

bool canWriteFolder(const QString& folder) {
  if (!qvo::directoryExists(folder)) return false;
  const QString test = QDir(folder).filePath(QStringLiteral("testqvo.txt"));
  // An entry of that name is replaced: removed first, and a symbolic link is
  // removed itself, so the file it points to is never emptied. The test file is
  // then made anew, never through a link that appears in between.
  qvo::removeEntry(test);
  if (!qvo::createNewFile(test)) return false;
  qvo::removeEntry(test);  // a failure to remove it does not matter
  return true;
}

TQvoConfig::TQvoConfig(TDataModule1& data) : data_(data) {
  LoadPaths();
  LoadFingerprint();
}

namespace {

// The configuration row, open on Req_config. A catalogue without it cannot be
// used: nothing could be stored and every path would be empty.
qvo::Statement& openConfigRow(TDataModule1& data) {
  qvo::Statement& q = *data.Req_config;
  q.Close();
  q.Open();
  // Without its configuration row the catalogue is as good as damaged.
  if (q.IsEmpty())
    throw qvo::DbError(QStringLiteral("Req_config: the configuration row is missing"), SQLITE_CORRUPT,
                       data.ADOConnection1.fileName(), false);
  q.First();
  return q;
}

}  // namespace

void TQvoConfig::LoadPaths() {
  qvo::Statement& q = openConfigRow(data_);
  commonBasePath = withTrailingSeparator(q.FieldByName(QStringLiteral("base_path")).asString());
  archiveBasePath = withTrailingSeparator(q.FieldByName(QStringLiteral("archive_path")).asString());
  backupPath = withTrailingSeparator(q.FieldByName(QStringLiteral("db_backup_path")).asString());
}

void TQvoConfig::LoadFingerprint() {
  qvo::Statement& q = openConfigRow(data_);
  archiveFoldersCount = q.FieldByName(QStringLiteral("archive_folders_count")).asInt64();
  archiveFilesCount = q.FieldByName(QStringLiteral("archive_files_count")).asInt64();
  archiveSize = q.FieldByName(QStringLiteral("archive_size")).asInt64();
}

bool TQvoConfig::EditPaths(PathsForm& form) {
  LoadPaths();
  form.setPaths(withoutTrailingSeparator(commonBasePath), withoutTrailingSeparator(archiveBasePath),
                withoutTrailingSeparator(backupPath));
  const qvo::MountTable& mounts = qvo::mountTable();
  for (;;) {
    if (!form.showModal()) return false;
    const QString common = form.commonPath();
    const QString archive = form.archivePath();
    const QString backup = form.backupPath();
    if (common.isEmpty() || archive.isEmpty() || backup.isEmpty()) continue;
    if (!qvo::directoryExists(common)) {
      qvo::ShowMessage(QStringLiteral("Common Base Path does not exists !"));
    } else if (!qvo::directoryExists(archive)) {
      qvo::ShowMessage(QStringLiteral("Archive Base Path does not exists !"));
    } else if (!qvo::directoryExists(backup)) {
      qvo::ShowMessage(QStringLiteral("Quarvo DB Backup Path does not exists !"));
    } else if (qvo::drivePart(common, mounts) == qvo::drivePart(archive, mounts)) {
      qvo::ShowMessage(QStringLiteral("The Common and Archive paths can not be on the same drive !"));
    } else if (qvo::drivePart(backup, mounts) == qvo::drivePart(archive, mounts)) {
      qvo::ShowMessage(QStringLiteral("The Quarvo DB Backup and Archive paths can not be on the same drive !"));
    } else if (qvo::isInsideFolder(common, archive) || qvo::isInsideFolder(archive, common)) {
      // Nested mounts put two drives inside one another; archiving copies from
      // one base into the other and emptying the trash deletes under both.
      qvo::ShowMessage(QStringLiteral("The Common and Archive paths can not be inside one another !"));
    } else if (qvo::isInsideFolder(backup, common) || qvo::isInsideFolder(backup, archive)) {
      // Backups would be moved or deleted with the folders of a base; a base
      // inside the backup folder harms nothing, as backups are only added there.
      qvo::ShowMessage(QStringLiteral("The Quarvo DB Backup path can not be inside the Common or Archive paths !"));
    } else {
      break;
    }
  }
  qvo::Statement& u = *data_.Req_UpdateQVOPaths;
  u.ParamByName(QStringLiteral("vbase_path")) = form.commonPath();
  u.ParamByName(QStringLiteral("varchive_path")) = form.archivePath();
  u.ParamByName(QStringLiteral("vdb_backup_path")) = form.backupPath();
  u.ExecSQL();
  if (u.RowsAffected() != 1) throw qvo::DbError(QStringLiteral("Req_UpdateQVOPaths: the configuration row was not updated"));
  LoadPaths();
  return true;
}

bool TQvoConfig::CanWriteCommonBase() const { return canWriteFolder(commonBasePath); }
bool TQvoConfig::CanWriteArchiveBase() const { return canWriteFolder(archiveBasePath); }

void TQvoConfig::UpdateFingerprint(qint64 size, qint64 files, qint64 folders) {
  qvo::Statement& u = *data_.Req_UpdateFingerPrint;
  u.ParamByName(QStringLiteral("vfolders")) = folders;
  u.ParamByName(QStringLiteral("vfiles")) = files;
  u.ParamByName(QStringLiteral("vsize")) = size;
  u.ExecSQL();
  LoadFingerprint();
}

BaseLights TQvoConfig::baseLights() const {
  BaseLights l;
  // A base counts as there only on a drive that is there: an emptied mount
  // point may still hold a folder of that name.
  const auto there = [](const QString& base) {
    return qvo::directoryExists(base) && qvo::drivePresent(base, qvo::mountTable());
  };
  l.comVisible = there(commonBasePath);
  l.comOn = l.comVisible && CanWriteCommonBase();
  l.archVisible = there(archiveBasePath);
  l.archOn = l.archVisible && !CanWriteArchiveBase();
  return l;
}

namespace {

const QString kWarning = QStringLiteral("Quarvo - Warning");
const QString kCritical = QStringLiteral("Quarvo - Critical");

bool checkBase(const QString& path, bool writable, const QString& which) {
  if (!qvo::drivePresent(path, qvo::mountTable())) {
    qvo::ShowMessage(QStringLiteral("%1 drive is not present !").arg(which), kWarning, MsgIcon::Warning);
    return false;
  }
  if (!qvo::directoryExists(path)) {
    qvo::ShowMessage(QStringLiteral("%1 Base is not found !").arg(which), kCritical, MsgIcon::Critical);
    return false;
  }
  if (writable && !canWriteFolder(path)) {
    qvo::ShowMessage(QStringLiteral("%1 Base is not ready for write !").arg(which), kWarning, MsgIcon::Warning);
    return false;
  }
  return true;
}

}  // namespace

bool CheckCommonBaseWritable() {
  return checkBase(QvoConfig->commonBasePath, true, QStringLiteral("Common"));
}

bool CheckArchiveBaseWritable() {
  return checkBase(QvoConfig->archiveBasePath, true, QStringLiteral("Archive"));
}

bool CheckCommonBasePresent() {
  return checkBase(QvoConfig->commonBasePath, false, QStringLiteral("Common"));
}

bool CheckArchiveBasePresent() {
  return checkBase(QvoConfig->archiveBasePath, false, QStringLiteral("Archive"));
}

int CurrentVolume() {
  qvo::Statement& q = *DataModule1->req_current_volume;
  q.Close();
  q.Open();
  const qvo::Field f = q.FieldByName(QStringLiteral("cur_vol"));
  const int v = f.isNull() ? 0 : f.asInteger();
  q.Close();
  return v;
}

int MaxOrderNumber(int volume) {
  qvo::Statement& q = *DataModule1->max_num;
  q.Close();
  q.ParamByName(QStringLiteral("vvolume")) = volume;
  q.Open();
  const qvo::Field f = q.FieldByName(QStringLiteral("max_num"));
  const int v = f.isNull() ? 0 : f.asInteger();
  q.Close();
  return v;
}
