/*
 * Runs the page where the existing common base of a migration is chosen and checked. Choosing a
 * folder in the dialog leads to FolderChosen. It resets the labels and settles any interrupted
 * migration. Then it checks the install folder, the program's version block, company and product,
 * the version range and the database. Any failure shows in red through problem and leaves Migrate
 * disabled. CmdMigrateClick records the choice in the shared setup state and waits until the
 * install folder is free. It then checks free space, prepares the migration folder and hands over
 * to the progress window.
 */
#include "setup/formselectyourcbd.h"

#include "buildsettings.h"
#include "platform/drives.h"
#include "platform/services.h"
#include "platform/versioninfo.h"
#include "setup/catalogueupgrade.h"
#include "setup/directoryinuse.h"
#include "setup/formpages.h"
#include "setup/formsetupprogress.h"
#include "setup/migrationrecovery.h"
#include "setup/setupstate.h"
#include "setup/setuputils.h"
#include "setup/setupwizard.h"
#include "setup/softwaresetup.h"
#include "setupsettings.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qvo::setup {

namespace {

// This message serves both a read-only trial move and a migration folder that could not be
// prepared.
const QString kCBDReadOnly = QStringLiteral("Your CBD seems to be read only ! \r\nPlease, check your CBD !");

}  // namespace

TFormSelectYourCBD::TFormSelectYourCBD(SetupWizard* wizard) : SetupPage(wizard, QStringLiteral("FormSelectYourCBD")) {
  auto* row = new QHBoxLayout;
  EditCBD = new QLineEdit(this);
  EditCBD->setObjectName(QStringLiteral("EditCBD"));
  EditCBD->setReadOnly(true);
  CmdBrowse = new QPushButton(QStringLiteral("..."), this);
  CmdBrowse->setObjectName(QStringLiteral("CmdBrowse"));
  // The box says what it takes.
  auto* caption = new QLabel(QStringLiteral("Your Common Base Directory (CBD) :"), this);
  // The buddy is the button because the edit is read-only and is filled only through the dialog.
  caption->setBuddy(CmdBrowse);
  row->addWidget(caption);
  row->addWidget(EditCBD, 1);
  row->addWidget(CmdBrowse);
  body()->addLayout(row);
  auto* grid = new QGridLayout;
  LabelVersionCaption = new QLabel(QStringLiteral("Your Quarvo version is :"), this);
  LabelVersion = new QLabel(this);
  LabelStatusCaption = new QLabel(QStringLiteral("Migration capability :"), this);
  LabelStatus = new QLabel(this);
  grid->addWidget(LabelVersionCaption, 0, 0);
  grid->addWidget(LabelVersion, 0, 1);
  grid->addWidget(LabelStatusCaption, 1, 0);
  grid->addWidget(LabelStatus, 1, 1);
  body()->addLayout(grid);
  // These labels stay hidden until FolderChosen has a result to show.
  for (QLabel* l : {LabelVersionCaption, LabelVersion, LabelStatusCaption, LabelStatus}) l->hide();
  CmdPrevious = addButton(QStringLiteral("< Previous"), QStringLiteral("CmdPrevious"));
  CmdMigrate = addButton(QStringLiteral("Migrate now"), QStringLiteral("CmdMigrate"));
  CmdMigrate->setEnabled(false);
  connect(CmdBrowse, &QPushButton::clicked, this, &TFormSelectYourCBD::CmdBrowseClick);
  connect(CmdPrevious, &QPushButton::clicked, this, [this] { wizard_->moveTo(this, wizard_->FormSetupType); });
  connect(CmdMigrate, &QPushButton::clicked, this, &TFormSelectYourCBD::CmdMigrateClick);
}

void TFormSelectYourCBD::CmdBrowseClick() {
  const std::optional<QString> folder =
      dialogs().chooseFolder(FolderRequest{QStringLiteral("Select your CBD"), EditCBD->text()});
  // A cancelled dialog returns no folder and leaves the page unchanged.
  if (folder) FolderChosen(*folder);
}

void TFormSelectYourCBD::problem(const QString& text) {
  LabelStatus->setText(text);
  LabelStatus->setStyleSheet(QStringLiteral("color: red"));
  LabelStatusCaption->show();
  LabelStatus->show();
}

void TFormSelectYourCBD::FolderChosen(const QString& folder) {
  EditCBD->setText(folder);
  LabelVersion->clear();
  LabelVersionCaption->hide();
  LabelVersion->hide();
  LabelStatus->clear();
  // Migrate stays disabled unless every check below passes.
  CmdMigrate->setEnabled(false);
  const QString dir = withSeparator(folder);
  // A migration of this common base that ended half-way is finished or
  // undone first: only then is the program folder what it seems.
  const MigrationRecovery recovery = recoverInterruptedMigration(dir);
  if (recovery.found) {
    SetupMessage(recovery.lines.join(QStringLiteral("\r\n")), recovery.settled ? MsgIcon::Information : MsgIcon::Warning);
    // A recovery that settled only informs the user, and the checks go on.
    if (!recovery.settled) return problem(QStringLiteral("An interrupted migration could not be completed !"));
  }
  const QString check = CheckInstallDirectory(dir);
  // CheckInstallDirectory returns either "OK" or the text to show.
  if (check != u"OK") return problem(check);
  const QString program = QString::fromUtf16(kProgramName);
  // The program file is "<CBD><name>/<name>". For example, a CBD of "/data/MyCBD/" gives
  // "/data/MyCBD/<name>/<name>".
  const QString installDir = dir + program + u'/';
  TEXEVersionData info;
  try {
    info = ReadVersionInfo(installDir + program);
  } catch (const VersionError& e) {
    // A program file without a readable version block: the system's own
    // message, as an error.
    SetupMessage(QString::fromUtf8(e.what()), MsgIcon::Critical);
    // This returns without calling problem(), so the status labels stay cleared.
    return;
  }
  if (info.CompanyName != QLatin1String(QVO_COMPANY_NAME) || info.ProductName != QLatin1String(QVO_PRODUCT_NAME))
    return problem(QStringLiteral("Unknown software !"));
  const qint64 v = VersionToNumber(info.FileVersion);
  if (v == -1 || v < VersionToNumber(QStringLiteral("1.1.0.4")) || v > VersionToNumber(currentVersion()))
    return problem(QStringLiteral("Unknown software !"));
  LabelVersion->setText(info.FileVersion);
  LabelVersionCaption->show();
  LabelVersion->show();
  // The name of the database file depends on the old version.
  const QString database = installDir + DatabaseFileName(info.FileVersion);
  if (!QFileInfo(database).isFile()) return problem(QStringLiteral("Your Quarvo database is not found !"));
  // Looked at, never opened for writing: the user's catalogue stays as it is
  // until the migration copies it.
  if (!catalogueFault(database).isEmpty()) return problem(QStringLiteral("Unknown database !"));
  LabelStatus->setText(QStringLiteral("OK"));
  LabelStatus->setStyleSheet(QStringLiteral("color: green"));
  LabelStatusCaption->show();
  LabelStatus->show();
  CmdMigrate->setEnabled(true);
}

void TFormSelectYourCBD::CmdMigrateClick() {
  SetupState& s = setupState();
  s.CBDPath = withSeparator(EditCBD->text());
  // The RWP is taken as the mount point that holds the CBD, so the space check below looks at the
  // right drive.
  s.RWPRoot = drivePart(s.CBDPath, mountTable());
  // This is the version FolderChosen displayed. Migrate is enabled only after all of its checks
  // passed.
  s.OldVersion = LabelVersion->text();
  s.InstallDir = s.CBDPath + QString::fromUtf16(kProgramName) + u'/';
  for (;;) {
    // Each pass runs the full check again, including a trial move, so the user can close programs
    // and retry.
    const DirectoryUseResult use = IsDirectoryInUse(s.InstallDir);
    if (use.use == DirectoryUse::Free) break;
    // No process to close: trying again would only say the same.
    if (use.use == DirectoryUse::ReadOnly) return SetupMessage(kCBDReadOnly);
    if (use.use == DirectoryUse::NotRestored) {
      SetupMessage(QStringLiteral("Your Quarvo install directory %1 could not be given back its name !\r\nIt is now %2 .")
                       .arg(s.InstallDir, use.movedTo),
                   MsgIcon::Critical);
      return;
    }
    const MsgButton answer = dialogs().message(MessageRequest{
        QStringLiteral("Your Quarvo install directory %1 is used by others processes !\r\n\r\nPlease, close Quarvo and all "
                       "applications using this directory.")
            .arg(s.InstallDir),
        applicationTitle(), MsgIcon::Critical, Retry | Cancel, Retry, false});
    // Cancel, or any answer other than Retry, ends the click without changing anything.
    if (answer != Retry) return;
  }
  // Room for a copy of the install tree and of the old database, plus the spare margin. A missing
  // database file counts as size 0.
  const quint64 needed = treeSize(s.InstallDir) + quint64(QFileInfo(s.InstallDir + DatabaseFileName(s.OldVersion)).size()) + kSpareBytes;
  if (FreeSpace(s.RWPRoot).value_or(0) <= needed)
    return SetupMessage(QStringLiteral("Not enough space on your RWP <%1> !\r\nFree space needed : %2 MB")
                            .arg(s.RWPRoot, formatMegabytes(needed)));
  if (!prepareMigrationFolder(s))
    return SetupMessage(kCBDReadOnly);
  // The text is set before the move, so it is already in place when the window's showEvent starts
  // the worker.
  wizard_->FormSetupProgress->LabelProgress->setText(
      QStringLiteral("Migrating Quarvo from version %1 to %2, please wait...").arg(s.OldVersion, currentVersion()));
  wizard_->moveTo(this, wizard_->FormSetupProgress);
}

}  // namespace qvo::setup
