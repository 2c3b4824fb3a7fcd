// The paths dialog: the common base, archive base and database backup folders.
#pragma once

#include "store/config.h"

#include <QDialog>
#include <QPoint>
#include <optional>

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

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void browse(QLineEdit* box, const QString& caption);
  // Where the user left the dialog: a refusal shows it again right there.
  std::optional<QPoint> lastPosition_;
};
