// The scanning window: the scanners found, their resolution, colour mode and
// source, the pages scanned so far as thumbnails (reordered, turned, deleted
// before saving), and "Save", which writes them as one PDF into the folder
// the files panel shows. Listing, opening, scanning and saving run in worker
// threads; the window stays alive to every click meanwhile.
#pragma once

#include "scanning/scanpages.h"

#include <QDialog>
#include <QHash>
#include <atomic>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

class TFormScan : public QDialog {
  Q_OBJECT
 public:
  explicit TFormScan(const QString& folder, QWidget* parent = nullptr);
  ~TFormScan() override;

  // Told on the GUI thread with the path of each PDF saved.
  std::function<void(const QString&)> onSaved;

  // The pages in the list's order.
  QList<qvo::scan::ScanPage> pages() const;
  // A worker (listing, opening, scanning, saving) is running.
  bool busy() const { return work_ != Work::None; }
  // The open scanner, none while none is open: its other options, for tools
  // and tests.
  std::shared_ptr<qvo::scan::Device> device() const { return device_; }

  QComboBox* ComboScanners;
  QPushButton* CmdFindScanners;
  QComboBox* ComboResolution;
  QComboBox* ComboMode;
  QComboBox* ComboSource;
  QListWidget* ListPages;
  QPushButton* CmdMoveLeft;
  QPushButton* CmdMoveRight;
  QPushButton* CmdRotateLeft;
  QPushButton* CmdRotateRight;
  QPushButton* CmdDeletePage;
  QProgressBar* ProgressScan;
  QLabel* LabelStatus;
  QPushButton* CmdScanPage;
  QPushButton* CmdCancelScan;
  QPushButton* CmdSave;
  QPushButton* CmdClose;

 public slots:
  // Closing (Close, Escape, the title bar) asks first when pages are unsaved.
  void reject() override;

 private:
  enum class Work { None, Listing, Opening, Scanning, Saving };
  struct Settings;

  void findScanners();
  void openScanner(int index);
  void scanPage();
  void save();
  void addPage(const qvo::scan::ScanPage& page);
  void turnSelected(int quarterTurns);
  void moveSelected(int by);
  void deleteSelected();
  void remember(const QString& key, const QVariant& value);
  void showSettings(const Settings& settings);
  void setWork(Work work);
  void updateButtons();
  bool mayClose();
  void tell(const QString& text);

  QString folder_;
  Work work_ = Work::None;
  std::shared_ptr<qvo::scan::Device> device_;
  std::shared_ptr<std::atomic_bool> cancel_;
  // The pages' pictures by the number each list item carries: the list
  // moves its items about (drag and drop), the pictures stay here.
  QHash<int, qvo::scan::ScanPage> store_;
  int lastNumber_ = 0;
  bool filling_ = false;
};
