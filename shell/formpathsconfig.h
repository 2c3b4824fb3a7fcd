// The paths dialog: the common base, archive base and database backup folders.
#pragma once

#include "store/config.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

class TFormPathsConfig : public QDialog, public PathsForm {
  Q_OBJECT
 public:
  explicit TFormPathsConfig(QWidget* parent = nullptr);

  void setPaths(const QString& common, const QString& archive, const QString& backup) override;
  QString commonPath() const override;
  QString archivePath() const override;
  QString backupPath() const override;
  bool showModal() override;

  QLineEdit* EditCommonBase;
  QLineEdit* EditArchiveBase;
  QLineEdit* EditDBBackup;
  QPushButton* BrowseCommonBase;
  QPushButton* BrowseArchiveBase;
  QPushButton* BrowseDBBackup;
  QPushButton* ButtonOK;
  QPushButton* ButtonCancel;

 private:
  void browse(QLineEdit* box, const QString& caption);
};
