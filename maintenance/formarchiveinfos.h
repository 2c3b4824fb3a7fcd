// The archive check window: the archive base counted again beside the stored
// fingerprint, a picture telling match from mismatch at a glance, and the
// fresh counts stored as the new fingerprint when the user says so.
#pragma once

#include "maintenance/archiveinfos.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QStatusBar;

class TFormArchiveInfos : public QDialog, public qvo::ArchiveInfosView {
  Q_OBJECT
 public:
  explicit TFormArchiveInfos(QWidget* parent = nullptr);
  ~TFormArchiveInfos() override;

  // ArchiveInfosView
  void scanStarted() override;
  void showCounts(qint64 folders, qint64 files, qint64 size) override;
  void scanEnded(const qvo::ArchiveScanEnd& end) override;

  QLabel* LabelActualFolders;
  QLabel* LabelActualFiles;
  QLabel* LabelActualSize;
  QLabel* LabelLastFolders;
  QLabel* LabelLastFiles;
  QLabel* LabelLastSize;
  QLabel* Image1;  // match
  QLabel* Image2;  // mismatch
  QPushButton* CmdCheckAgain;
  QPushButton* CmdUpdateFingerPrint;
  QPushButton* CmdClose;
  QPushButton* CmdVerifyArchive;  // "Verify archive contents..."
  QLabel* LabelLastVerification;
  QStatusBar* StatusBar1;
  QLabel* StatusPanel;

 signals:
  // A scan's start and its end are on screen.
  void scanBegun();
  void scanShown();

 public slots:
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void CmdCheckAgainClick();
  void CmdUpdateFingerPrintClick();
  void CmdCloseClick();
  void showLastFingerprint();

  bool lastScanComplete_ = false;
};

extern TFormArchiveInfos* FormArchiveInfos;

// "Check Archive..." (menu Files > Archive Base, and its tool button): the
// archive check window, when no process runs and the archive base is there.
void CmdArchiveInfos();
