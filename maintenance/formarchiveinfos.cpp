/*
 * Builds the archive check window and drives it through one scan at a time. Showing the window, or
 * pressing Check again, takes the process guard and starts a TArchiveInfos worker. The worker
 * calls back scanStarted, showCounts and scanEnded, which fill the actual counts, lock and unlock
 * the buttons and pick the match or mismatch picture. Updating the fingerprint stores the config's
 * scanned counts, and is allowed only after a complete scan.
 */
#include "maintenance/formarchiveinfos.h"

#include "platform/dialogs.h"
#include "platform/localeformat.h"
#include "platform/processguard.h"
#include "platform/services.h"
#include "platform/uncaught.h"
#include "store/config.h"
#include "verification/verificationcontrols.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>

// The destructor clears this when it points at the window being destroyed, so CmdArchiveInfos then
// opens nothing.
TFormArchiveInfos* FormArchiveInfos = nullptr;

namespace {

// Side of both pictures in pixels. The disc is inset 2 px, so it is 44 px across, and both labels
// are fixed to this size.
constexpr int kPicture = 48;

// The two pictures: a green disc with a tick, a red disc with a cross.
QPixmap statePicture(bool match) {
  QPixmap pixmap(kPicture, kPicture);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(match ? QColor(0x2E, 0xA0, 0x43) : QColor(0xD3, 0x2F, 0x2F));
  p.drawEllipse(QRectF(2, 2, kPicture - 4, kPicture - 4));
  QPen pen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  if (match) {
    QPainterPath tick;
    tick.moveTo(13, 25);
    tick.lineTo(21, 33);
    tick.lineTo(35, 16);
    p.drawPath(tick);
  } else {
    p.drawLine(QPointF(16, 16), QPointF(32, 32));
    p.drawLine(QPointF(32, 16), QPointF(16, 32));
  }
  return pixmap;
}

QLabel* countLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Right-aligned and at least 150 px wide, so the counts line up under their right-aligned column
  // headings.
  label->setMinimumWidth(150);
  return label;
}

QString sizeText(qint64 size) { return qvo::formatCount(size) + QStringLiteral(" bytes"); }

}  // namespace

TFormArchiveInfos::TFormArchiveInfos(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormArchiveInfos"));
  setWindowTitle(QStringLiteral("Quarvo - Check Archive Base"));

  LabelActualFolders = countLabel(this, "LabelActualFolders");
  LabelActualFiles = countLabel(this, "LabelActualFiles");
  LabelActualSize = countLabel(this, "LabelActualSize");
  LabelLastFolders = countLabel(this, "LabelLastFolders");
  LabelLastFiles = countLabel(this, "LabelLastFiles");
  LabelLastSize = countLabel(this, "LabelLastSize");
  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(statePicture(true));
  Image1->setToolTip(QStringLiteral("The archive base matches its fingerprint"));
  Image2 = new QLabel(this);
  Image2->setObjectName(QStringLiteral("Image2"));
  Image2->setPixmap(statePicture(false));
  Image2->setToolTip(QStringLiteral("The archive base differs from its fingerprint"));
  // Both pictures start hidden; only a scan's end or a fingerprint update shows one.
  for (QLabel* image : {Image1, Image2}) {
    image->setFixedSize(kPicture, kPicture);
    image->hide();
  }

  auto* grid = new QGridLayout;
  auto* actual = new QLabel(QStringLiteral("Actual Archive Infos"), this);
  auto* last = new QLabel(QStringLiteral("Last Fingerprint"), this);
  QFont bold = actual->font();
  bold.setBold(true);
  actual->setFont(bold);
  last->setFont(bold);
  actual->setAlignment(Qt::AlignRight);
  last->setAlignment(Qt::AlignRight);
  grid->addWidget(actual, 0, 1);
  grid->addWidget(last, 0, 2);
  const QString rows[] = {QStringLiteral("Folders :"), QStringLiteral("Files :"), QStringLiteral("Size :")};
  QLabel* actuals[] = {LabelActualFolders, LabelActualFiles, LabelActualSize};
  QLabel* lasts[] = {LabelLastFolders, LabelLastFiles, LabelLastSize};
  // Row 0 holds the headings in columns 1 and 2. Rows 1 to 3 put each caption in column 0, with
  // its actual and last count beside it.
  for (int r = 0; r < 3; ++r) {
    grid->addWidget(new QLabel(rows[r], this), r + 1, 0);
    grid->addWidget(actuals[r], r + 1, 1);
    grid->addWidget(lasts[r], r + 1, 2);
  }
  auto* pictures = new QVBoxLayout;
  pictures->addWidget(Image1);
  pictures->addWidget(Image2);
  pictures->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addLayout(grid, 1);
  top->addSpacing(16);
  top->addLayout(pictures);

  CmdCheckAgain = new QPushButton(QStringLiteral("Check again"), this);
  CmdCheckAgain->setObjectName(QStringLiteral("CmdCheckAgain"));
  CmdUpdateFingerPrint = new QPushButton(QStringLiteral("Update fingerprint..."), this);
  CmdUpdateFingerPrint->setObjectName(QStringLiteral("CmdUpdateFingerPrint"));
  CmdClose = new QPushButton(QStringLiteral("Close"), this);
  CmdClose->setObjectName(QStringLiteral("CmdClose"));
  for (QPushButton* b : {CmdCheckAgain, CmdUpdateFingerPrint, CmdClose}) b->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(CmdCheckAgain);
  buttons->addWidget(CmdUpdateFingerPrint);
  // Verification of the contents against the manifests.
  CmdVerifyArchive = qvo::makeVerifyArchiveButton(this);
  LabelLastVerification = qvo::makeLastVerificationLabel(this);
  buttons->addWidget(CmdVerifyArchive);
  buttons->addStretch(1);
  buttons->addWidget(CmdClose);

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(false);
  StatusPanel = new QLabel(StatusBar1);
  StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
  StatusBar1->addWidget(StatusPanel, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(LabelLastVerification);
  layout->addSpacing(8);
  layout->addLayout(buttons);
  layout->addWidget(StatusBar1);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(CmdCheckAgain, &QPushButton::clicked, this, qvo::command([this] { CmdCheckAgainClick(); }));
  connect(CmdUpdateFingerPrint, &QPushButton::clicked, this, qvo::command([this] { CmdUpdateFingerPrintClick(); }));
  connect(CmdClose, &QPushButton::clicked, this, qvo::command([this] { CmdCloseClick(); }));
  // From here on, a scan reports to this window.
  qvo::setArchiveInfosView(this);
}

TFormArchiveInfos::~TFormArchiveInfos() {
  // Cleared only when this window is still the one registered, so a view registered later is not
  // dropped.
  if (qvo::archiveInfosView() == this) qvo::setArchiveInfosView(nullptr);
  if (::FormArchiveInfos == this) ::FormArchiveInfos = nullptr;
}

void TFormArchiveInfos::showLastFingerprint() {
  if (!QvoConfig) return;
  LabelLastFolders->setText(qvo::formatCount(QvoConfig->archiveFoldersCount));
  LabelLastFiles->setText(qvo::formatCount(QvoConfig->archiveFilesCount));
  LabelLastSize->setText(sizeText(QvoConfig->archiveSize));
}

void TFormArchiveInfos::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A show that comes from the window system, such as restoring after minimising, starts no new
  // scan. Only a show made by the program resets the pictures, reloads the fingerprint and checks
  // again.
  if (event->spontaneous()) return;
  Image1->hide();
  Image2->hide();
  showLastFingerprint();
  qvo::showLastVerification(LabelLastVerification);
  qvo::guarded([this] { CmdCheckAgainClick(); });
}

void TFormArchiveInfos::reject() {
  // No closing while a scan runs.
  if (!qvo::ArchiveInfosMayClose) return;
  Image1->hide();
  Image2->hide();
  QDialog::reject();
}

void TFormArchiveInfos::CmdCheckAgainClick() {
  StatusPanel->clear();
  // The scan is a process of its own: no Exit and no other long command
  // until it has ended.
  if (!qvo::ProcessGuard::tryAcquire()) {
    qvo::ShowMessage(qvo::processRunningText());
    return;
  }
  // With no config the base path is empty, and the scan then reports that base as unreadable.
  auto* scan = new TArchiveInfos(QvoConfig ? QvoConfig->archiveBasePath : QString());
  // The cleanup is tied to the application, not the window, so the worker is freed and the guard
  // released even if the window is gone by then.
  connect(scan, &QThread::finished, QCoreApplication::instance(), [scan] {
    scan->deleteLater();
    qvo::ProcessGuard::release();
  });
  // Returns at once; the worker's callbacks update the window later.
  scan->start();
}

void TFormArchiveInfos::CmdUpdateFingerPrintClick() {
  if (!qvo::AskYesNo(QStringLiteral("Update Fingerprint ?"), QStringLiteral("Quarvo - Archive Infos"))) return;
  StatusPanel->clear();
  // Only the counts of a scan that read every folder may become the fingerprint.
  if (!lastScanComplete_ || !QvoConfig) {
    qvo::ShowMessage(QStringLiteral("The Archive Base could not be read entirely, the fingerprint is not updated !"));
    return;
  }
  // The scanned counts come from the config, which the scan fills only when it is complete. The
  // arguments go in the order size, files, folders.
  QvoConfig->UpdateFingerprint(QvoConfig->ScannedSize, QvoConfig->ScannedFiles, QvoConfig->ScannedFolders);
  showLastFingerprint();
  // The new fingerprint equals the last scan, so the match picture is shown without scanning
  // again.
  Image1->show();
  Image2->hide();
  StatusPanel->setText(QStringLiteral("Fingerprint Successfully Created !"));
}

void TFormArchiveInfos::CmdCloseClick() { close(); }

void TFormArchiveInfos::scanStarted() {
  // Update fingerprint is disabled and lastScanComplete_ is cleared for the length of the scan, so
  // a half-finished count cannot be stored.
  for (QLabel* label : {LabelActualFolders, LabelActualFiles, LabelActualSize}) label->setText(QStringLiteral("Wait..."));
  for (QPushButton* b : {CmdClose, CmdUpdateFingerPrint, CmdCheckAgain}) b->setEnabled(false);
  Image1->hide();
  Image2->hide();
  lastScanComplete_ = false;
  // Paints at once instead of queuing an update, before scanBegun is emitted.
  repaint();
  emit scanBegun();
}

void TFormArchiveInfos::showCounts(qint64 folders, qint64 files, qint64 size) {
  LabelActualFolders->setText(qvo::formatCount(folders));
  LabelActualFiles->setText(qvo::formatCount(files));
  LabelActualSize->setText(sizeText(size));
}

void TFormArchiveInfos::scanEnded(const qvo::ArchiveScanEnd& end) {
  for (QPushButton* b : {CmdClose, CmdUpdateFingerPrint, CmdCheckAgain}) b->setEnabled(true);
  lastScanComplete_ = end.complete;
  // An incomplete scan has matches false, so it shows the mismatch picture.
  Image1->setVisible(end.matches);
  Image2->setVisible(!end.matches);
  // A scan without a problem leaves the status as Check again cleared it.
  if (!end.problem.isEmpty()) StatusPanel->setText(end.problem);
  emit scanShown();
}

void CmdArchiveInfos() {
  // Nothing opens while another process holds the guard or the archive base is missing; the window
  // starts its own scan when shown.
  if (!qvo::NoProcessRunning()) return;
  if (!CheckArchiveBasePresent()) return;
  if (FormArchiveInfos) qvo::dialogs().execForm(FormArchiveInfos);
}
