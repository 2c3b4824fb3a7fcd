/*
 * Builds the partitions page of a new installation from a table of three groups, each pairing a
 * drive box with a folder name, and checks the choices before the wizard moves on. The drive boxes
 * are refilled from offeredDrives when the page is built and again each time it is shown, keeping
 * an earlier choice while that drive is still offered. UpdateNext enables Next only when every box
 * has a drive and every name is non-empty. CmdNextClick validates the choices, writes the roots
 * and paths into the shared setup state, and stops with a message at the first check that fails.
 */
#include "setup/formselectpartitions.h"

#include "setup/formpages.h"
#include "setup/formvolumesummary.h"
#include "setup/setupstate.h"
#include "setup/setuputils.h"
#include "setup/setupwizard.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qvo::setup {

namespace {

// One entry of kGroups holds the texts of one group box.
struct Group {
  const char16_t* title;
  const char16_t* driveLabel;
  const char16_t* nameLabel;
  const char16_t* defaultName;
  const char16_t* meaning;
};

// The order must match the member arrays in the constructor: RWP/CBD first, then ROP/ABD, then
// DBBP/DBBD.
constexpr Group kGroups[] = {
    {u"Read/Write Partition (RWP) and Common Base Directory (CBD)", u"Use this partition as RWP :", u"Define CBD :",
     u"MyCBD", u"This directory will be created in the RWP. It is used to store all your new added files and system files."},
    {u"Read Only Partition (ROP) and Archive Base Directory (ABD)", u"Use this partition as ROP :", u"Define ABD :",
     u"MyABD", u"This directory will be created in the ROP. It is used to store your archived files."},
    {u"DataBase Backup Partition (DBBP) and DataBase Backup Directory (DBBD)", u"Use this partition as DBBP :",
     u"Define DBBD :", u"MyDBBD", u"This directory will be created in the DBBP. It is used to store Quarvo DataBase backups."},
};

QString text(const char16_t* s) { return QString::fromUtf16(s); }

}  // namespace

TFormSelectPartitions::TFormSelectPartitions(SetupWizard* wizard)
    : SetupPage(wizard, QStringLiteral("FormSelectPartitions")) {
  // These are the addresses of the members, so the loop can store each group's widgets in the
  // right field.
  QComboBox** drives[] = {&DriveRWP, &DriveROP, &DriveDBBP};
  QLineEdit** names[] = {&EditCBD, &EditABD, &EditDBBD};
  const char* driveNames[] = {"DriveRWP", "DriveROP", "DriveDBBP"};
  const char* editNames[] = {"EditCBD", "EditABD", "EditDBBD"};
  for (int i = 0; i < 3; ++i) {
    const Group& g = kGroups[i];
    auto* box = new QGroupBox(text(g.title), this);
    auto* grid = new QGridLayout(box);
    // The chained assignment stores the new box in its member and also keeps a local for the setup
    // below.
    QComboBox* drive = *drives[i] = new QComboBox(box);
    drive->setObjectName(QLatin1String(driveNames[i]));
    drive->setMinimumWidth(220);
    QLineEdit* name = *names[i] = new QLineEdit(text(g.defaultName), box);
    name->setObjectName(QLatin1String(editNames[i]));
    auto* meaning = new QLabel(text(g.meaning), box);
    meaning->setWordWrap(true);
    grid->addWidget(new QLabel(text(g.driveLabel), box), 0, 0);
    grid->addWidget(drive, 0, 1);
    grid->addWidget(new QLabel(text(g.nameLabel), box), 1, 0);
    grid->addWidget(name, 1, 1);
    grid->addWidget(meaning, 2, 0, 1, 2);
    body()->addWidget(box);
    // A change to either the drive or the name checks again whether Next may be enabled.
    connect(drive, &QComboBox::currentIndexChanged, this, &TFormSelectPartitions::UpdateNext);
    connect(name, &QLineEdit::textChanged, this, &TFormSelectPartitions::UpdateNext);
  }
  CmdPrevious = addButton(QStringLiteral("< Previous"), QStringLiteral("CmdPrevious"));
  CmdNext = addButton(QStringLiteral("Next >"), QStringLiteral("CmdNext"));
  connect(CmdPrevious, &QPushButton::clicked, this, [this] { wizard_->moveTo(this, wizard_->FormSetupType); });
  connect(CmdNext, &QPushButton::clicked, this, &TFormSelectPartitions::CmdNextClick);
  RefreshDrives();
}

void TFormSelectPartitions::RefreshDrives() {
  const QStringList offered = offeredDrives();
  for (QComboBox* drive : {DriveRWP, DriveROP, DriveDBBP}) {
    // The choice is saved before clear(), which empties both the items and their data.
    const QString chosen = drive->currentData().toString();
    const bool hadChoice = drive->currentIndex() >= 0;
    // Signals are blocked so that clearing and refilling do not run UpdateNext on every half-built
    // state. It runs once at the end instead.
    const QSignalBlocker quiet(drive);
    drive->clear();
    // Each entry shows its caption and holds its mount point.
    for (const QString& d : offered) drive->addItem(driveCaption(d), d);
    // A box with no earlier choice stays empty (-1). If the chosen drive is gone, indexOf also
    // gives -1 and the box is cleared: offered {"/", "/media/a"} with "/media/b" chosen leaves no
    // selection.
    drive->setCurrentIndex(hadChoice ? int(offered.indexOf(chosen)) : -1);
  }
  UpdateNext();
}

void TFormSelectPartitions::showEvent(QShowEvent* event) {
  SetupPage::showEvent(event);
  // Disks come and go while the program runs.
  RefreshDrives();
}

void TFormSelectPartitions::UpdateNext() {
  bool ready = true;
  for (QComboBox* drive : {DriveRWP, DriveROP, DriveDBBP}) ready = ready && drive->currentIndex() >= 0;
  for (QLineEdit* name : {EditCBD, EditABD, EditDBBD}) ready = ready && !name->text().isEmpty();
  CmdNext->setEnabled(ready);
}

void TFormSelectPartitions::CmdNextClick() {
  SetupState& state = setupState();
  state.RWPRoot = withSeparator(DriveRWP->currentData().toString());
  state.ROPRoot = withSeparator(DriveROP->currentData().toString());
  state.DBBPRoot = withSeparator(DriveDBBP->currentData().toString());
  // The DBBP may be the same as the RWP; only ROP = RWP and DBBP = ROP are refused. Both sides
  // have passed through withSeparator, so "/mnt" and "/mnt/" compare equal.
  if (state.ROPRoot == state.RWPRoot) return SetupMessage(QStringLiteral("The ROP and RWP must be different !"));
  if (state.DBBPRoot == state.ROPRoot) return SetupMessage(QStringLiteral("The DBBP and ROP must be different !"));
  // Free space that cannot be read counts as zero, so this check fails. The RWP needs strictly
  // more than kSpareBytes.
  if (FreeSpace(state.RWPRoot).value_or(0) <= kSpareBytes)
    return SetupMessage(QStringLiteral("Not enough space on your RWP !\r\nFree space needed : %1 MB").arg(formatMegabytes(kSpareBytes)));
  if (!IsValidDirectoryName(EditCBD->text())) return SetupMessage(QStringLiteral("Bad CBD name !"));
  if (!IsValidDirectoryName(EditABD->text())) return SetupMessage(QStringLiteral("Bad ABD name !"));
  if (!IsValidDirectoryName(EditDBBD->text())) return SetupMessage(QStringLiteral("Bad DBBD name !"));
  // Each root ends with a separator, so the folder name is appended directly.
  state.CBDPath = state.RWPRoot + EditCBD->text();
  state.ABDPath = state.ROPRoot + EditABD->text();
  state.DBBDPath = state.DBBPRoot + EditDBBD->text();
  // A folder that already exists stops the page: a new installation needs all three folders to be
  // new.
  if (QFileInfo(state.CBDPath).isDir()) return SetupMessage(QStringLiteral("The CBD already exists !"));
  if (QFileInfo(state.ABDPath).isDir()) return SetupMessage(QStringLiteral("The ABD already exists !"));
  if (QFileInfo(state.DBBDPath).isDir()) return SetupMessage(QStringLiteral("The DBBD already exists !"));
  wizard_->moveTo(this, wizard_->FormDefineFirstVolume);
}

}  // namespace qvo::setup
