/*
 * The Volumes window shows a read-only table, one row selectable at a time, filled from
 * req_volumes, with buttons to update a volume's disk count, verify it, create its manifest, or
 * close. showEvent reloads the table whenever the program shows the window. refresh reopens the
 * statement, rebuilds every row, and hands the grid to fillVerificationColumns for the
 * verification columns. selectedVolume reads the volume number back from the first column's text,
 * and the verification buttons ask it for the volume when clicked. CmdUpdateDisksClick asks for a
 * count until it parses or the user cancels, stores it, then refreshes with that volume still
 * selected.
 */
#include "volumes/formvolumes.h"

#include "platform/dialogs.h"
#include "platform/services.h"
#include "platform/uncaught.h"
#include "store/datamodule.h"
#include "volumes/volumelist.h"
#include "verification/verificationcontrols.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

TFormVolumes* FormVolumes = nullptr;

TFormVolumes::TFormVolumes(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormVolumes"));
  setWindowTitle(QStringLiteral("Volumes"));
  DBGridVolumes = new QTableWidget(0, 5, this);
  DBGridVolumes->setObjectName(QStringLiteral("DBGridVolumes"));
  DBGridVolumes->setHorizontalHeaderLabels({QStringLiteral("Volume"), QStringLiteral("Backup Disks"), QStringLiteral("Date"),
                                            QStringLiteral("Last verified"), QStringLiteral("Outcome")});
  DBGridVolumes->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGridVolumes->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGridVolumes->setSelectionMode(QAbstractItemView::SingleSelection);
  DBGridVolumes->verticalHeader()->hide();
  DBGridVolumes->horizontalHeader()->setStretchLastSection(true);
  CmdUpdateDisks = new QPushButton(QStringLiteral("Update disks nb"), this);
  CmdUpdateDisks->setObjectName(QStringLiteral("CmdUpdateDisks"));
  CmdClose = new QPushButton(QStringLiteral("Close"), this);
  CmdClose->setObjectName(QStringLiteral("CmdClose"));
  // With auto-default off, pressing Enter does not click whichever button has focus.
  for (QPushButton* b : {CmdUpdateDisks, CmdClose}) b->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(CmdUpdateDisks);
  // Verification of an archived volume against its manifest.
  CmdVerifyVolume = qvo::makeVerifyVolumeButton(this, [this] { return selectedVolume(); });
  // Each lambda reads the selection when its button is clicked, not when the window is built.
  CmdCreateManifest = qvo::makeCreateManifestButton(this, [this] { return selectedVolume(); });
  buttons->addWidget(CmdVerifyVolume);
  buttons->addWidget(CmdCreateManifest);
  buttons->addStretch(1);
  buttons->addWidget(CmdClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(DBGridVolumes, 1);
  layout->addLayout(buttons);
  resize(640, 320);
  connect(CmdUpdateDisks, &QPushButton::clicked, this, qvo::command([this] { CmdUpdateDisksClick(); }));
  // Close only rejects the dialog; nothing is saved.
  connect(CmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormVolumes::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Shows that come from the window system, such as restoring a minimized window, are spontaneous
  // and leave the table as it is; only a show made by the program reloads it.
  if (!event->spontaneous()) qvo::guarded([this] { refresh(); });
}

void TFormVolumes::refresh(int selectVolume) {
  qvo::Statement& q = *DataModule1->req_volumes;
  q.Close();
  q.Open();
  // Clearing to zero rows first drops every old item, so no stale cell survives when the new row
  // count is set.
  DBGridVolumes->setRowCount(0);
  DBGridVolumes->setRowCount(q.RecordCount());
  // Falls back to the first row when no volume was asked for or the one asked for is not listed.
  int selectRow = 0;
  const qvo::ResultSet& rows = q.rows();
  const int volumeCol = rows.columnIndex(u"volume");
  const int disksCol = rows.columnIndex(u"Nb_Disques");
  const int dateCol = rows.columnIndex(u"date_creation");
  for (int i = 0; i < q.RecordCount(); ++i) {
    const QString volume = rows.text(i, volumeCol);
    DBGridVolumes->setItem(i, 0, new QTableWidgetItem(volume));
    DBGridVolumes->setItem(i, 1, new QTableWidgetItem(rows.text(i, disksCol)));
    DBGridVolumes->setItem(i, 2, new QTableWidgetItem(rows.text(i, dateCol)));
    // For example, refresh(12) over rows "14", "13", "12" selects row 2; text that is not a number
    // reads as 0 and can never match.
    if (selectVolume != 0 && volume.toInt() == selectVolume) selectRow = i;
  }
  qvo::fillVerificationColumns(DBGridVolumes, 0, 3);
  // An empty result leaves nothing selected.
  if (q.RecordCount() > 0) DBGridVolumes->selectRow(selectRow);
}

int TFormVolumes::selectedVolume() const {
  const int row = DBGridVolumes->currentRow();
  // Returns 0 with no current row or no item in its first cell; text that is not a number also
  // gives 0 through toInt.
  if (row < 0 || DBGridVolumes->item(row, 0) == nullptr) return 0;
  return DBGridVolumes->item(row, 0)->text().toInt();
}

void TFormVolumes::CmdUpdateDisksClick() {
  const int volume = selectedVolume();
  if (volume == 0) return;
  // The prompt starts from the disk count the row shows now.
  QString typed = DBGridVolumes->item(DBGridVolumes->currentRow(), 1)->text();
  int number = 0;
  // Each rejected entry is offered again as typed, so the user can correct it; only Cancel leaves
  // without storing.
  for (;;) {
    const std::optional<QString> answer = qvo::dialogs().input(
        {QStringLiteral("Update backup disks number"), QStringLiteral("Backup disks number :"), typed});
    if (!answer) return;
    typed = *answer;
    if (qvo::readDisksNumber(typed, &number)) break;
    qvo::ShowMessage(QStringLiteral("Invalid input !"));
  }
  qvo::UpdateVolumeDisks(volume, number);
  // Re-reads the list so the new count shows, keeping the same volume selected.
  refresh(volume);
}
