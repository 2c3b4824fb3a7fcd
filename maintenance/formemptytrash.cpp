/*
 * Runs the emptying of the trash behind a small dialog with a label, a bar and Cancel. A show sent
 * by Qt, not by the window system, resets the shared cancel and may-close flags and the last-run
 * results, then queues begin(). begin() collects the trash folders, checks the bases they touch,
 * and gives a TEmptyTrash worker the folders, the stored archive fingerprint and callbacks that
 * update the label, bar and button. When the worker ends, its results go into the Last fields and
 * a summary is shown. Every path then ends in finish(), which lets the window close, closes it and
 * emits runEnded.
 */
#include "maintenance/formemptytrash.h"

#include "maintenance/trash.h"
#include "platform/dialogs.h"
#include "platform/uncaught.h"
#include "platform/workerprocess.h"
#include "store/config.h"
#include "store/datamodule.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TFormEmptyTrash* FormEmptyTrash = nullptr;

TFormEmptyTrash::TFormEmptyTrash(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormEmptyTrash"));
  setWindowTitle(QStringLiteral("Quarvo - Empty Trash"));
  LabelFile = new QLabel(this);
  LabelFile->setObjectName(QStringLiteral("LabelFile"));
  LabelFile->setTextFormat(Qt::PlainText);
  LabelFile->setMinimumWidth(420);
  JvProgressBar_File = new QProgressBar(this);
  JvProgressBar_File->setObjectName(QStringLiteral("JvProgressBar_File"));
  CmdAnnuler = new QPushButton(QStringLiteral("Cancel"), this);
  CmdAnnuler->setObjectName(QStringLiteral("CmdAnnuler"));
  CmdAnnuler->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(CmdAnnuler);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(LabelFile);
  layout->addWidget(JvProgressBar_File);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // The worker reads the flag between folders. Disabling the button keeps a second press from
  // doing anything while the run winds down.
  connect(CmdAnnuler, &QPushButton::clicked, this, [this] {
    qvo::SizeCancelRequested = true;
    CmdAnnuler->setEnabled(false);
  });
}

TFormEmptyTrash::~TFormEmptyTrash() {
  // Clears the global only while it still names this window, so destroying some other instance
  // leaves it alone.
  if (::FormEmptyTrash == this) ::FormEmptyTrash = nullptr;
}

void TFormEmptyTrash::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous show comes from the window system, for example a restore from minimized, and
  // must not start a second run.
  if (event->spontaneous()) return;
  // Until finish(), reject() refuses, so neither Escape nor the title bar can close the window
  // mid-run.
  qvo::SizeWindowMayClose = false;
  qvo::SizeCancelRequested = false;
  LabelFile->clear();
  JvProgressBar_File->setValue(0);
  CmdAnnuler->setEnabled(true);
  LastEmptied.clear();
  LastKept.clear();
  LastFingerprintRenewed = false;
  // Once the window is on screen: the base checks speak over it.
  QMetaObject::invokeMethod(this, [this] { qvo::guarded([this] { begin(); }); }, Qt::QueuedConnection);
}

void TFormEmptyTrash::begin() {
  // Until it is disarmed, any return or exception out of begin() calls finish(). Without it, the
  // window would stay open and refuse to close.
  struct Closer {
    TFormEmptyTrash* form;
    bool armed = true;
    ~Closer() {
      if (armed) form->finish();
    }
  } closer{this};
  std::vector<qvo::TrashFolder> folders = qvo::CollectTrashFolders(*DataModule1);
  bool archiveAffected = false, commonAffected = false;
  // Marks which bases the run touches. For example, one archived folder and one current folder set
  // both flags, and both bases are checked.
  for (const qvo::TrashFolder& f : folders) (f.archived ? archiveAffected : commonAffected) = true;
  // One step per folder. ShowFolder sets the bar to the count of folders handled so far.
  JvProgressBar_File->setRange(0, int(folders.size()));
  if (folders.empty()) {
    qvo::ShowMessage(qvo::trashAlreadyEmptyText());
    return;
  }
  // A base that is missing or read-only: its warning, and nothing deleted.
  // Each base is checked, so that the user learns of both at once.
  bool ready = true;
  if (archiveAffected && !CheckArchiveBaseWritable()) ready = false;
  if (commonAffected && !CheckCommonBaseWritable()) ready = false;
  if (!ready) return;
  auto* run = new TEmptyTrash;
  run->TrashFolders = std::move(folders);
  run->ArchiveBase = QvoConfig->archiveBasePath;
  run->ArchiveAffected = archiveAffected;
  run->FingerprintFolders = QvoConfig->archiveFoldersCount;
  run->FingerprintFiles = QvoConfig->archiveFilesCount;
  run->FingerprintSize = QvoConfig->archiveSize;
  run->ShowFolder = [this](const QString& folder, int done) {
    LabelFile->setText(folder);
    JvProgressBar_File->setValue(done);
  };
  run->ShowCounting = [this](qint64 files) { LabelFile->setText(qvo::countingArchiveText(files)); };
  run->ShowFingerprintStep = [this] {
    LabelFile->setText(QStringLiteral("Updating archive fingerprint, please wait..."));
    CmdAnnuler->setEnabled(false);
  };
  // Reads QvoConfig when called, not when set, and does nothing if it is gone by then.
  run->UpdateFingerprint = [](qint64 size, qint64 files, qint64 folders) {
    if (QvoConfig) QvoConfig->UpdateFingerprint(size, files, folders);
  };
  // From here on, the completion callback or the refusal branch calls finish(), so the guard must
  // not call it a second time.
  closer.armed = false;
  const bool started = qvo::StartWorkerProcess(run, [this, run] {
    // Copied before finish() emits runEnded, so listeners read this run's results.
    LastEmptied = run->Emptied;
    LastKept = run->Kept;
    LastFingerprintRenewed = run->FingerprintRenewed;
    // What was emptied, also after a cancel or a folder that could not be deleted.
    if (!run->Emptied.isEmpty()) qvo::ShowMessage(qvo::emptiedTrashText(run->Emptied.size(), run->FreedBytes));
    finish();
  });
  // Refused (another process runs): the window closes at once.
  if (!started) finish();
}

// QDialog's close event goes through reject(), which refuses while the flag is false. The flag
// must therefore be set before close(), or the close would be ignored.
void TFormEmptyTrash::finish() {
  qvo::SizeWindowMayClose = true;
  close();
  emit runEnded();
}

void TFormEmptyTrash::reject() {
  if (!qvo::SizeWindowMayClose) return;
  QDialog::reject();
}
