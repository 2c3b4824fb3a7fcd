// The cataloguer's progress window: borderless, centred on the main window,
// the subject being processed and a bar. While it is shown the cataloguing
// window takes no input, and it refuses to close until the cataloguer lets it.
#pragma once

#include "transfer/cataloguer.h"

#include <QDialog>
#include <QPointer>
#include <functional>

class QLabel;
class QProgressBar;

class TFormProgressCataloguage : public QDialog, public qvo::CatalogProgressView {
  Q_OBJECT
 public:
  explicit TFormProgressCataloguage(QWidget* parent = nullptr);
  ~TFormProgressCataloguage() override;

  // The cataloguing window, disabled while this one is shown.
  void setCatalogWindow(QWidget* window) { catalogWindow_ = window; }
  // Run once the window has closed: the main window's year filter list is
  // rebuilt, as the new subjects may bring a year.
  std::function<void()> subjectsRecorded;

  // CatalogProgressView
  void showCatalogProgress(int count) override;
  void showCatalogStep(const QString& name) override;
  void closeCatalogProgress() override;

  QLabel* LabelWait;
  QLabel* LabelSujet;
  QProgressBar* ProgressBar1;

 signals:
  // A subject was put on screen; observers act before the cataloguer goes on.
  void stepShown(const QString& name);

 public slots:
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QPointer<QWidget> catalogWindow_;
  QPointer<QWidget> disabled_;
};

extern TFormProgressCataloguage* FormProgressCataloguage;
