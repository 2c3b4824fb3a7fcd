/*
 * Scans paper into a PDF in a folder. Finding scanners, opening one, scanning and saving each run
 * in a self-deleting QThread. Their results come back as queued calls on the GUI thread, guarded
 * by a QPointer so that a closed window drops them. work_ holds the job in progress and decides
 * which controls are enabled. filling_ marks combo changes the window makes itself. Page images
 * live in store_ under numbers that are never reused, and each list item carries its page's
 * number, so the list's order is the page order.
 */
#include "scanning/formscan.h"

#include "platform/dialogs.h"

#include <sane/sane.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

using namespace qvo::scan;

namespace {

const QString kCaption = QStringLiteral("Quarvo - Scan");
constexpr int kThumbnail = 128;
// Item data role that holds the page's number in store_ rather than its row, so reordering the
// list never moves images.
constexpr int kPageRole = Qt::UserRole + 1;

// Runs body in a thread of its own, which frees itself when it ends.
template <class Body>
void runInWorker(Body body) {
  QThread* thread = QThread::create(std::move(body));
  QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
  thread->start();
}

// Runs f on the GUI thread, later.
template <class F>
void onGui(F f) {
  // Queued to qApp, so f runs in the GUI thread's event loop even when posted from a worker. Calls
  // posted from one thread run in the order they were posted.
  QMetaObject::invokeMethod(qApp, std::move(f), Qt::QueuedConnection);
}

QSettings settings() { return QSettings(QStringLiteral("Quarvo"), QStringLiteral("Quarvo")); }

// The settings key of a device's remembered value.
QString deviceKey(const QString& device, const QString& what) {
  // Percent-encoded so that a '/' in a device name cannot add a level to the settings key.
  return QStringLiteral("Scanning/") + QString::fromLatin1(QUrl::toPercentEncoding(device)) + u'/' + what;
}

// A feeder takes a stack of sheets: one click scans them all.
bool isFeeder(const QString& source) {
  // Case-insensitive substring match. For example, "ADF Duplex" or "Automatic Document Feeder"
  // count as feeders, and "Flatbed" does not.
  const QString s = source.toLower();
  return s.contains(u"feeder") || s.contains(u"adf") || s.contains(u"duplex");
}

// The resolutions offered for a range: the usual steps the range holds.
QList<double> resolutionsOf(const OptionChoices& o) {
  QList<double> out;
  switch (o.kind) {
    case OptionChoices::Kind::Numbers:
      out = o.numbers;
      break;
    case OptionChoices::Kind::Range:
      // Example: for a range of 50 to 600 with step 50, 75 fails the step (remainder 25) and 240
      // fails it too (remainder -10). That leaves 100, 150, 200, 300, 400 and 600; 800 and above
      // are out of range.
      for (double v : {75.0, 100.0, 150.0, 200.0, 240.0, 300.0, 400.0, 600.0, 800.0, 1200.0, 2400.0}) {
        if (v < o.min || v > o.max) continue;
        if (o.quant > 0 && std::fabs(std::remainder(v - o.min, o.quant)) > 1e-6) continue;
        out << v;
      }
      // When no usual step fits the range, its two ends are offered instead.
      if (out.isEmpty()) out << o.min << o.max;
      break;
    default:
      break;
  }
  const double current = o.current.toDouble();
  // The device's current value is always offered, so the combo can select it even when it is off
  // the usual steps.
  if (o.current.isValid() && current > 0 && !out.contains(current)) out << current;
  std::sort(out.begin(), out.end());
  // Sorting puts an added current value in its place, and unique removes it if it was already
  // there.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

QPixmap thumbnailOf(const ScanPage& page) {
  return QPixmap::fromImage(page.image.scaled(kThumbnail, kThumbnail, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

}  // namespace

struct TFormScan::Settings {
  std::optional<OptionChoices> resolution, mode, source;
};

TFormScan::TFormScan(const QString& folder, QWidget* parent) : QDialog(parent), folder_(folder) {
  setObjectName(QStringLiteral("FormScan"));
  setWindowTitle(QStringLiteral("Scan into ") + QDir::toNativeSeparators(folder));
  auto named = [](QWidget* w, const char* name) {
    w->setObjectName(QString::fromUtf8(name));
    return w;
  };
  auto button = [this, &named](const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    named(b, name);
    b->setAutoDefault(false);
    return b;
  };

  ComboScanners = new QComboBox(this);
  named(ComboScanners, "ComboScanners");
  ComboScanners->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  ComboScanners->setMinimumContentsLength(30);
  CmdFindScanners = button("CmdFindScanners", "Look again");
  ComboResolution = new QComboBox(this);
  named(ComboResolution, "ComboResolution");
  ComboMode = new QComboBox(this);
  named(ComboMode, "ComboMode");
  ComboSource = new QComboBox(this);
  named(ComboSource, "ComboSource");

  ListPages = new QListWidget(this);
  named(ListPages, "ListPages");
  ListPages->setViewMode(QListView::IconMode);
  ListPages->setIconSize(QSize(kThumbnail, kThumbnail));
  ListPages->setGridSize(QSize(kThumbnail + 24, kThumbnail + 32));
  ListPages->setResizeMode(QListView::Adjust);
  // Laid out in the list's order, always: the order shown is the order saved.
  ListPages->setMovement(QListView::Static);
  ListPages->setDragDropMode(QAbstractItemView::InternalMove);
  ListPages->setDefaultDropAction(Qt::MoveAction);
  ListPages->setSelectionMode(QAbstractItemView::SingleSelection);
  ListPages->setMinimumSize(4 * (kThumbnail + 24) + 8, kThumbnail + 48);
  CmdMoveLeft = button("CmdMoveLeft", "Move left");
  CmdMoveRight = button("CmdMoveRight", "Move right");
  CmdRotateLeft = button("CmdRotateLeft", "Turn left");
  CmdRotateRight = button("CmdRotateRight", "Turn right");
  CmdDeletePage = button("CmdDeletePage", "Delete page");

  ProgressScan = new QProgressBar(this);
  named(ProgressScan, "ProgressScan");
  ProgressScan->setRange(0, 100);
  LabelStatus = new QLabel(this);
  named(LabelStatus, "LabelStatus");
  LabelStatus->setTextFormat(Qt::PlainText);
  LabelStatus->setWordWrap(true);
  CmdScanPage = button("CmdScanPage", "Scan page");
  CmdCancelScan = button("CmdCancelScan", "Cancel");
  CmdSave = button("CmdSave", "Save");
  CmdClose = button("CmdClose", "Close");

  auto* scannerRow = new QHBoxLayout;
  scannerRow->addWidget(ComboScanners, 1);
  scannerRow->addWidget(CmdFindScanners);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Scanner:"), scannerRow);
  form->addRow(QStringLiteral("Resolution:"), ComboResolution);
  form->addRow(QStringLiteral("Colour mode:"), ComboMode);
  form->addRow(QStringLiteral("Source:"), ComboSource);
  auto* pageTools = new QHBoxLayout;
  for (QPushButton* b : {CmdMoveLeft, CmdMoveRight, CmdRotateLeft, CmdRotateRight, CmdDeletePage}) pageTools->addWidget(b);
  pageTools->addStretch(1);
  auto* progressRow = new QHBoxLayout;
  progressRow->addWidget(ProgressScan, 1);
  progressRow->addWidget(CmdCancelScan);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(CmdScanPage);
  bottom->addStretch(1);
  bottom->addWidget(CmdSave);
  bottom->addWidget(CmdClose);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(ListPages, 1);
  layout->addLayout(pageTools);
  layout->addLayout(progressRow);
  layout->addWidget(LabelStatus);
  layout->addLayout(bottom);

  connect(CmdFindScanners, &QPushButton::clicked, this, [this] { findScanners(); });
  connect(ComboScanners, &QComboBox::currentIndexChanged, this, [this](int index) {
    // Changes the window makes itself are wrapped in filling_, so only the user's choice opens a
    // scanner here. findScanners opens its chosen scanner itself.
    if (!filling_) openScanner(index);
  });
  // Only the user's choices are remembered, never the window's own filling.
  connect(ComboResolution, &QComboBox::activated, this, [this] { remember(QStringLiteral("resolution"), ComboResolution->currentData()); });
  connect(ComboMode, &QComboBox::activated, this, [this] { remember(QStringLiteral("mode"), ComboMode->currentText()); });
  connect(ComboSource, &QComboBox::activated, this, [this] { remember(QStringLiteral("source"), ComboSource->currentText()); });
  connect(CmdScanPage, &QPushButton::clicked, this, [this] { scanPage(); });
  connect(CmdCancelScan, &QPushButton::clicked, this, [this] {
    // Sets the flag the running scan was given. The label reads "Cancelling..." until the scan's
    // result comes back.
    if (cancel_) cancel_->store(true);
    tell(QStringLiteral("Cancelling..."));
  });
  connect(CmdSave, &QPushButton::clicked, this, [this] { save(); });
  connect(CmdClose, &QPushButton::clicked, this, &TFormScan::reject);
  connect(CmdMoveLeft, &QPushButton::clicked, this, [this] { moveSelected(-1); });
  connect(CmdMoveRight, &QPushButton::clicked, this, [this] { moveSelected(1); });
  connect(CmdRotateLeft, &QPushButton::clicked, this, [this] { turnSelected(-1); });
  connect(CmdRotateRight, &QPushButton::clicked, this, [this] { turnSelected(1); });
  connect(CmdDeletePage, &QPushButton::clicked, this, [this] { deleteSelected(); });
  connect(ListPages, &QListWidget::currentRowChanged, this, [this] { updateButtons(); });
  // A drag within the list changes the order: the page numbers follow.
  connect(ListPages->model(), &QAbstractItemModel::rowsMoved, this, [this] {
    for (int i = 0; i < ListPages->count(); ++i) ListPages->item(i)->setText(QStringLiteral("Page %1").arg(i + 1));
  });

  findScanners();
}

TFormScan::~TFormScan() {
  // A scan still running stops; its pages have nowhere to go.
  if (cancel_) cancel_->store(true);
}

QList<ScanPage> TFormScan::pages() const {
  QList<ScanPage> out;
  // Pages are returned in the list's order, each looked up in store_ by its item's number.
  for (int i = 0; i < ListPages->count(); ++i) out << store_.value(ListPages->item(i)->data(kPageRole).toInt());
  return out;
}

void TFormScan::tell(const QString& text) { LabelStatus->setText(text); }

void TFormScan::setWork(Work work) {
  work_ = work;
  // The progress bar and Cancel appear only while scanning. Listing, opening and saving only
  // disable controls.
  ProgressScan->setVisible(work == Work::Scanning);
  CmdCancelScan->setVisible(work == Work::Scanning);
  updateButtons();
}

void TFormScan::updateButtons() {
  const bool idle = work_ == Work::None;
  CmdFindScanners->setEnabled(idle);
  ComboScanners->setEnabled(idle && ComboScanners->count() > 0);
  for (QComboBox* c : {ComboResolution, ComboMode, ComboSource})
    c->setEnabled(idle && device_ && c->count() > 0 && c->property("settable").toBool());
  CmdScanPage->setEnabled(idle && device_ != nullptr);
  CmdCancelScan->setEnabled(work_ == Work::Scanning);
  CmdSave->setEnabled(idle && ListPages->count() > 0);
  const int row = ListPages->currentRow();
  // The page tools and dragging stay usable while listing, opening or scanning. Only saving locks
  // the page list.
  const bool page = work_ != Work::Saving && row >= 0;
  CmdMoveLeft->setEnabled(page && row > 0);
  CmdMoveRight->setEnabled(page && row < ListPages->count() - 1);
  for (QPushButton* b : {CmdRotateLeft, CmdRotateRight, CmdDeletePage}) b->setEnabled(page);
  ListPages->setDragEnabled(work_ != Work::Saving);
}

void TFormScan::findScanners() {
  if (busy()) return;
  filling_ = true;
  // Clearing the combo emits an index change of -1, and filling_ keeps that change away from
  // openScanner.
  ComboScanners->clear();
  filling_ = false;
  // Drops the window's share of the device. A scan worker still holding a copy keeps the device
  // alive.
  device_.reset();
  showSettings({});
  setWork(Work::Listing);
  tell(QStringLiteral("Looking for scanners..."));
  QPointer<TFormScan> self(this);
  runInWorker([self] {
    const DeviceList list = listDevices();
    onGui([self, list] {
      if (!self) return;
      self->setWork(Work::None);
      if (!list.error.isEmpty()) {
        self->tell(list.error);
        qvo::ShowMessage(list.error, kCaption, qvo::MsgIcon::Warning);
        return;
      }
      if (list.devices.isEmpty()) {
        self->tell(QStringLiteral("No scanner was found. Check that it is plugged in and switched on, then click \"Look again\"."));
        return;
      }
      // The last scanner used is chosen again if it is still listed; otherwise the first scanner
      // is chosen.
      const QString last = settings().value(QStringLiteral("Scanning/LastScanner")).toString();
      self->filling_ = true;
      int chosen = 0;
      for (const DeviceInfo& d : list.devices) {
        if (d.name == last) chosen = self->ComboScanners->count();
        self->ComboScanners->addItem(d.label(), d.name);
      }
      self->ComboScanners->setCurrentIndex(chosen);
      self->filling_ = false;
      // Called directly because the index change above was masked by filling_.
      self->openScanner(chosen);
    });
  });
}

void TFormScan::openScanner(int index) {
  if (index < 0 || busy()) return;
  const QString name = ComboScanners->itemData(index).toString();
  device_.reset();
  showSettings({});
  setWork(Work::Opening);
  tell(QStringLiteral("Opening ") + ComboScanners->itemText(index) + QStringLiteral("..."));
  // What the user chose last time on this scanner, set again if it still offers it.
  QList<QPair<QString, QVariant>> remembered;
  const QSettings s = settings();
  // The order is source, then mode, then resolution, since the resolutions a device offers may
  // depend on the source or mode.
  for (const char* what : {"source", "mode", "resolution"}) {
    const QString key = QString::fromLatin1(what);
    const QVariant v = s.value(deviceKey(name, key));
    if (v.isValid()) remembered.append({key, v});
  }
  QPointer<TFormScan> self(this);
  runInWorker([self, name, remembered] {
    QString error;
    // A shared pointer, so the window and a scan worker can each hold the device.
    std::shared_ptr<Device> device(Device::open(name, &error).release());
    Settings found;
    if (device) {
      // Failures are ignored: a remembered value the scanner no longer accepts simply leaves the
      // device's own value in place.
      for (const auto& [key, value] : remembered) (void)device->setOption(key, value, nullptr);
      // Read after the remembered values were set, so the combos show what the device actually
      // holds.
      found.resolution = device->option(QStringLiteral("resolution"));
      found.mode = device->option(QStringLiteral("mode"));
      found.source = device->option(QStringLiteral("source"));
    }
    onGui([self, name, device, found, error] {
      if (!self) return;
      self->setWork(Work::None);
      if (!device) {
        self->tell(error);
        qvo::ShowMessage(error, kCaption, qvo::MsgIcon::Warning);
        return;
      }
      self->device_ = device;
      self->showSettings(found);
      // The scanner is remembered only once it has opened.
      settings().setValue(QStringLiteral("Scanning/LastScanner"), name);
      self->tell(QStringLiteral("Ready."));
      self->updateButtons();
    });
  });
}

void TFormScan::showSettings(const Settings& found) {
  filling_ = true;
  ComboResolution->clear();
  // The settable property is what updateButtons reads when it enables the combo.
  ComboResolution->setProperty("settable", found.resolution && found.resolution->settable);
  if (found.resolution) {
    for (double v : resolutionsOf(*found.resolution)) ComboResolution->addItem(QString::number(v) + QStringLiteral(" dpi"), v);
    // Selects the device's current resolution. If it is not in the list, the first entry added
    // stays selected.
    const int at = ComboResolution->findData(found.resolution->current.toDouble());
    if (at >= 0) ComboResolution->setCurrentIndex(at);
  }
  auto texts = [](QComboBox* combo, const std::optional<OptionChoices>& o) {
    combo->clear();
    combo->setProperty("settable", o && o->settable);
    if (!o) return;
    QStringList offered = o->texts;
    const QString current = o->current.toString();
    // A current value missing from the offered texts is added, so the combo shows what the device
    // holds.
    if (!current.isEmpty() && !offered.contains(current)) offered << current;
    combo->addItems(offered);
    combo->setCurrentIndex(std::max<qsizetype>(0, offered.indexOf(current)));
  };
  texts(ComboMode, found.mode);
  texts(ComboSource, found.source);
  filling_ = false;
  updateButtons();
}

void TFormScan::remember(const QString& key, const QVariant& value) {
  // Kept per device name, so another scanner does not take over this one's values.
  if (device_) settings().setValue(deviceKey(device_->name(), key), value);
}

void TFormScan::scanPage() {
  if (busy() || !device_) return;
  QList<QPair<QString, QVariant>> chosen;
  // Only enabled combos are sent. A disabled combo means the device did not offer that option as
  // settable.
  if (ComboSource->isEnabled()) chosen.append({QStringLiteral("source"), ComboSource->currentText()});
  if (ComboMode->isEnabled()) chosen.append({QStringLiteral("mode"), ComboMode->currentText()});
  if (ComboResolution->isEnabled()) chosen.append({QStringLiteral("resolution"), ComboResolution->currentData()});
  const bool feeder = isFeeder(ComboSource->currentText());
  // A fresh flag for each scan, so a cancel of an earlier scan cannot stop this one.
  cancel_ = std::make_shared<std::atomic_bool>(false);
  setWork(Work::Scanning);
  ProgressScan->setRange(0, 100);
  ProgressScan->setValue(0);
  tell(QStringLiteral("Scanning..."));
  QPointer<TFormScan> self(this);
  // The worker captures its own copies of the device and the flag, so opening another scanner or
  // closing the window frees neither while it runs.
  runInWorker([self, device = device_, cancel = cancel_, chosen, feeder] {
    QString error;
    for (const auto& [key, value] : chosen) {
      const std::optional<OptionChoices> now = device->option(key);
      // Options already at the chosen value are not set again. For example, choosing 300 dpi on a
      // device already at 300 sends nothing.
      if (!now || now->current == value) continue;
      // The first failed setting stops the loop with its message in error. A success clears any
      // message setOption left behind.
      if (!device->setOption(key, value, &error)) break;
      error.clear();
    }
    int scanned = 0;
    ScanOutcome outcome;
    if (error.isEmpty()) {
      // Starts at -2 so that the first report gets through, even -1. A report equal to the last
      // one posts nothing.
      auto shown = std::make_shared<int>(-2);
      const auto progress = [self, shown](int percent) {
        if (percent == *shown) return;
        *shown = percent;
        onGui([self, percent] {
          if (!self) return;
          if (percent < 0) {
            // A negative percent means the total is unknown, and a range of 0 to 0 turns the bar
            // into a busy indicator.
            self->ProgressScan->setRange(0, 0);
          } else {
            self->ProgressScan->setRange(0, 100);
            self->ProgressScan->setValue(percent);
          }
        });
      };
      for (;;) {
        Frame frame;
        outcome = device->scanPage(&frame, progress, cancel.get());
        // Any result other than a page ends the loop: cancelled, failed or no more sheets.
        if (outcome.result != ScanOutcome::Result::Page) break;
        const ScanPage page = pageOfFrame(frame);
        // A frame that gives no image is reported as out of memory.
        if (page.image.isNull()) {
          outcome.result = ScanOutcome::Result::Failed;
          outcome.message = statusText(SANE_STATUS_NO_MEM);
          break;
        }
        ++scanned;
        // Each page is added as it arrives, so a feeder stack appears sheet by sheet.
        onGui([self, page] {
          if (self) self->addPage(page);
        });
        // Without a feeder, one click gives one page. With a feeder, the loop runs until the
        // device stops giving pages.
        if (!feeder) break;
      }
      // Ends the device's scan whether the loop stopped on a cancel, a failure or an empty feeder.
      device->endScan();
    }
    onGui([self, scanned, outcome, error, feeder] {
      if (!self) return;
      self->setWork(Work::None);
      if (!error.isEmpty()) {
        self->tell(error);
        qvo::ShowMessage(error, kCaption, qvo::MsgIcon::Warning);
        return;
      }
      // Counted after this scan's pages were added, because their queued additions were posted
      // earlier and run first.
      const QString kept = self->ListPages->count() > 0
                               ? QStringLiteral(" The pages scanned before are kept.")
                               : QString();
      switch (outcome.result) {
        case ScanOutcome::Result::Page:
          // Page only comes back without a feeder, after one page. The list's length is therefore
          // the number of the thumbnail just added.
          self->tell(QStringLiteral("Page %1 scanned.").arg(self->ListPages->count()));
          break;
        case ScanOutcome::Result::Cancelled:
          self->tell(QStringLiteral("The scan was cancelled.") + kept);
          break;
        case ScanOutcome::Result::NoMorePages:
          // An empty feeder after at least one sheet is a normal end. With no sheet scanned, it
          // falls through and is reported like a failure.
          if (feeder && scanned > 0) {
            self->tell(QStringLiteral("%1 page(s) scanned from the feeder.").arg(scanned));
            break;
          }
          [[fallthrough]];
        case ScanOutcome::Result::Failed:
          self->tell(outcome.message + kept);
          qvo::ShowMessage(outcome.message, kCaption, qvo::MsgIcon::Warning);
          break;
      }
    });
  });
}

void TFormScan::addPage(const ScanPage& page) {
  // Numbers only grow, so a new page never takes the number of a deleted one.
  const int number = ++lastNumber_;
  store_.insert(number, page);
  // The label is the number of the new last row. The store number is kept apart, in kPageRole.
  auto* item = new QListWidgetItem(QIcon(thumbnailOf(page)), QStringLiteral("Page %1").arg(ListPages->count() + 1));
  item->setData(kPageRole, number);
  // There is no ItemIsDropEnabled, so a dragged page lands between items and never onto one.
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
  ListPages->addItem(item);
  ListPages->setCurrentItem(item);
  updateButtons();
}

void TFormScan::turnSelected(int quarterTurns) {
  QListWidgetItem* item = ListPages->currentItem();
  if (item == nullptr || work_ == Work::Saving) return;
  const int number = item->data(kPageRole).toInt();
  // The turned copy replaces the stored page, and only the icon changes in the list.
  const ScanPage page = rotated(store_.value(number), quarterTurns);
  store_.insert(number, page);
  item->setIcon(QIcon(thumbnailOf(page)));
}

void TFormScan::moveSelected(int by) {
  const int row = ListPages->currentRow();
  const int to = row + by;
  if (row < 0 || to < 0 || to >= ListPages->count() || work_ == Work::Saving) return;
  // Taking the item out and inserting it again keeps its page number; only its row and label
  // change.
  QListWidgetItem* item = ListPages->takeItem(row);
  ListPages->insertItem(to, item);
  for (int i = 0; i < ListPages->count(); ++i) ListPages->item(i)->setText(QStringLiteral("Page %1").arg(i + 1));
  ListPages->setCurrentRow(to);
  updateButtons();
}

void TFormScan::deleteSelected() {
  const int row = ListPages->currentRow();
  if (row < 0 || work_ == Work::Saving) return;
  QListWidgetItem* item = ListPages->takeItem(row);
  store_.remove(item->data(kPageRole).toInt());
  delete item;
  for (int i = 0; i < ListPages->count(); ++i) ListPages->item(i)->setText(QStringLiteral("Page %1").arg(i + 1));
  updateButtons();
}

void TFormScan::save() {
  if (busy() || ListPages->count() == 0) return;
  // The pages are copied in list order before the worker starts, so the PDF has the order shown
  // when Save was clicked.
  const QList<ScanPage> all = pages();
  setWork(Work::Saving);
  tell(QStringLiteral("Saving..."));
  QPointer<TFormScan> self(this);
  const QString folder = folder_;
  // Taken once and given both to savePdf and to scanFileName, so the message names the file name
  // that was first tried.
  const QDateTime when = QDateTime::currentDateTime();
  runInWorker([self, all, folder, when] {
    const SaveOutcome outcome = savePdf(all, folder, when);
    onGui([self, outcome, when] {
      if (!self) return;
      self->setWork(Work::None);
      if (!outcome.saved) {
        self->tell(outcome.message);
        qvo::ShowMessage(outcome.message, kCaption, qvo::MsgIcon::Warning);
        return;
      }
      const QString name = QFileInfo(outcome.path).fileName();
      // nameTaken means the name built from the time already existed, so the PDF was written under
      // the name in outcome.path.
      self->tell(outcome.nameTaken ? QStringLiteral("Saved as ") + name + QStringLiteral(", because ") + scanFileName(when) +
                                         QStringLiteral(" already exists.")
                                   : QStringLiteral("Saved as ") + name + u'.');
      // Saved pages leave both the list and the store, so the window is ready for the next
      // document.
      while (self->ListPages->count() > 0) {
        QListWidgetItem* item = self->ListPages->takeItem(0);
        self->store_.remove(item->data(kPageRole).toInt());
        delete item;
      }
      self->updateButtons();
      if (self->onSaved) self->onSaved(outcome.path);
    });
  });
}

bool TFormScan::mayClose() {
  if (work_ == Work::Saving) {
    tell(QStringLiteral("Wait until the PDF is saved."));
    return false;
  }
  if (ListPages->count() > 0 &&
      !qvo::AskYesNo(QStringLiteral("The scanned pages are not saved. Close the window and lose them?"), kCaption))
    return false;
  // A running scan is told to stop before the window goes.
  if (cancel_) cancel_->store(true);
  return true;
}

void TFormScan::reject() {
  // Escape and the Close button both come here, so each gets the unsaved-pages check.
  if (mayClose()) QDialog::reject();
}
