// The Volumes window: every volume, newest first, with the number of backup
// disks made of it and its creation date; "Update disks nb" records the
// number of disks of the selected volume.
#pragma once

#include <QDialog>

class QPushButton;
class QTableWidget;

class TFormVolumes : public QDialog {
  Q_OBJECT
 public:
  explicit TFormVolumes(QWidget* parent = nullptr);

  // Reads req_volumes again and lists it, the given volume (or the first
  // row) selected.
  void refresh(int selectVolume = 0);
  // The volume of the selected row; 0 when none.
  int selectedVolume() const;

  QTableWidget* DBGridVolumes;
  QPushButton* CmdUpdateDisks;
  QPushButton* CmdVerifyVolume;    // "Verify contents..."
  QPushButton* CmdCreateManifest;  // "Create manifest"
  QPushButton* CmdClose;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void CmdUpdateDisksClick();
};

extern TFormVolumes* FormVolumes;
