// The upkeep commands: the database backup, the trash and common base sizes
// and emptying the trash. None starts while another process runs.
#include "shell/commands.h"

#include "volumes/databasebackup.h"
#include "maintenance/formemptytrash.h"
#include "maintenance/formtrashsize.h"
#include "platform/dialogs.h"
#include "platform/processguard.h"
#include "platform/services.h"
#include "shell/filespanel.h"
#include "shell/formmain.h"
#include "shell/qvoapp.h"
#include "store/config.h"
#include "store/datamodule.h"
#include "store/dberror.h"

#include <QDateTime>
#include <QDir>

using qvo::MsgIcon;

void BackupDatabase() {
  commandReached(QStringLiteral("BackupDatabase"));
  // A worker may be running statements on the connection: it stays open.
  if (!qvo::NoProcessRunning()) return;
  if (!FormMain || !QvoConfig) return;
  if (!qvo::AskYesNo(QStringLiteral("This will disconnect Quarvo and resume it after DB Backup ! Proceed ?"),
                     QStringLiteral("Quarvo - DB Backup")))
    return;
  QvoApp& app = FormMain->app();
  TDataModule1& data = *app.DataModule;
  const QString catalogue = QDir(qvo::programFolder()).absoluteFilePath(app.connectionSettings.dataSource);
  data.Disconnect();
  const qvo::BackupResult backup =
      qvo::BackupCatalogue(catalogue, QvoConfig->backupPath, QDateTime::currentDateTime());
  if (!backup.ok) {
    qWarning().noquote() << "Quarvo: the catalogue backup failed:" << backup.problem;
    qvo::ShowMessage(QStringLiteral("Failed to Backup Quarvo DataBase !"), QStringLiteral("Quarvo - DB Backup"),
                     MsgIcon::Critical);
  }
  // The catalogue is named without a folder: it is found beside the program.
  QDir::setCurrent(qvo::programFolder());
  try {
    data.Connect(app.connectionSettings);
  } catch (const qvo::DbError& e) {
    // No command may run on a connection that is gone: the program ends.
    app.reportCatalogueLost(e);
    app.CmdQuitMenuClick();
    return;
  }
  ClearAllSearchKeys();
}

void TrashSize() {
  commandReached(QStringLiteral("TrashSize"));
  if (!qvo::NoProcessRunning() || !FormTrashSize) return;
  qvo::dialogs().execForm(FormTrashSize);
}

void CommonBaseSize() {
  commandReached(QStringLiteral("CommonBaseSize"));
  if (!qvo::NoProcessRunning() || !FormCommonBaseSize) return;
  qvo::dialogs().execForm(FormCommonBaseSize);
}

void EmptyTrash() {
  commandReached(QStringLiteral("EmptyTrash"));
  if (!qvo::NoProcessRunning() || !FormEmptyTrash) return;
  if (!qvo::AskYesNo(QStringLiteral("Empty Trash ?"), QStringLiteral("Quarvo - Confirmation"))) return;
  qvo::dialogs().execForm(FormEmptyTrash);
  if (FormMain) FormMain->filesPanel()->reread();
}
