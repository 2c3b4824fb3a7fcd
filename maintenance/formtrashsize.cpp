/*
 * Two size dialogs share one body: a caption, a right-aligned size and one button. makeScan()
 * picks the worker: the unshared trash folders here, or the common base path in
 * TFormCommonBaseSize. A show sent by Qt resets the shared flags, turns the button into Cancel and
 * starts the worker. scanFinished() either shows the total or closes the window, then emits
 * scanEnded. The button's text decides whether a click cancels or closes. reject() refuses while
 * SizeWindowMayClose is false.
 */
#include "maintenance/formtrashsize.h"

#include "maintenance/trash.h"
#include "platform/localeformat.h"
#include "platform/uncaught.h"
#include "platform/workerprocess.h"
#include "store/config.h"
#include "store/datamodule.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TFormTrashSize* FormTrashSize = nullptr;
TFormCommonBaseSize* FormCommonBaseSize = nullptr;

// Delegates to the protected constructor, which the common-base window also uses with its own
// name, caption and label.
TFormTrashSize::TFormTrashSize(QWidget* parent)
    : TFormTrashSize(QStringLiteral("FormTrashSize"), QStringLiteral("Quarvo - Trash size"),
                     QStringLiteral("Trash Size : "), parent) {}

TFormTrashSize::TFormTrashSize(const QString& name, const QString& caption, const QString& label, QWidget* parent)
    : QDialog(parent) {
  setObjectName(name);
  setWindowTitle(caption);
  LabelCaption = new QLabel(label, this);
  LabelCaption->setObjectName(QStringLiteral("LabelCaption"));
  LabelSize = new QLabel(this);
  LabelSize->setObjectName(QStringLiteral("LabelSize"));
  LabelSize->setMinimumWidth(200);
  LabelSize->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  CmdClose = new QPushButton(QStringLiteral("Close"), this);
  CmdClose->setObjectName(QStringLiteral("CmdClose"));
  CmdClose->setAutoDefault(false);
  auto* row = new QHBoxLayout;
  row->addWidget(LabelCaption);
  row->addWidget(LabelSize, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(CmdClose);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(CmdClose, &QPushButton::clicked, this, qvo::command([this] { CmdCloseClick(); }));
}

TFormTrashSize::~TFormTrashSize() {
  if (::FormTrashSize == this) ::FormTrashSize = nullptr;
}

TTrashSize* TFormTrashSize::makeScan() {
  auto* scan = new TTrashSize;
  // A folder kept for a subject in use is no space the trash would give back.
  for (const qvo::TrashFolder& f : qvo::CollectTrashFolders(*DataModule1))
    if (!f.shared) scan->TrashFolders << f.folder;
  return scan;
}

void TFormTrashSize::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  qvo::SizeWindowMayClose = false;
  qvo::SizeCancelRequested = false;
  CmdClose->setText(QStringLiteral("Cancel"));
  CmdClose->setEnabled(true);
  LabelSize->setText(QStringLiteral("Wait..."));
  qvo::guarded([this] {
    TTrashSize* scan = nullptr;
    // If the folders cannot be gathered, the window is made closable again and the failure is
    // rethrown to the surrounding guard.
    try {
      scan = makeScan();
    } catch (...) {
      // No scan: the window can be closed at once.
      qvo::SizeWindowMayClose = true;
      CmdClose->setText(QStringLiteral("Close"));
      throw;
    }
    const bool started = qvo::StartWorkerProcess(scan, [this, scan] {
      // A failed scan is treated like a cancelled one: the window closes and no partial total is
      // shown.
      scanFinished(scan->Cancelled() || scan->failed(), scan->TotalSize);
    });
    // The worker was refused. The close is queued so it runs after this show event has been
    // handled.
    if (!started) {
      qvo::SizeWindowMayClose = true;
      QMetaObject::invokeMethod(this, &QDialog::close, Qt::QueuedConnection);
    }
  });
}

void TFormTrashSize::scanFinished(bool cancelled, quint64 total) {
  qvo::SizeWindowMayClose = true;
  if (cancelled) {
    close();
  } else {
    // For example, a total of 1250 shows as "1,250 bytes" with the user's separator.
    LabelSize->setText(qvo::formatCount(qint64(total)) + QStringLiteral(" bytes"));
    CmdClose->setText(QStringLiteral("Close"));
    CmdClose->setEnabled(true);
  }
  emit scanEnded();
}

void TFormTrashSize::reject() {
  if (!qvo::SizeWindowMayClose) return;
  QDialog::reject();
}

void TFormTrashSize::CmdCloseClick() {
  // The button's text is the mode: "Cancel" from showEvent until scanFinished sets "Close".
  if (CmdClose->text() == u"Cancel") {
    qvo::SizeCancelRequested = true;
    CmdClose->setEnabled(false);
  } else {
    close();
  }
}

TFormCommonBaseSize::TFormCommonBaseSize(QWidget* parent)
    : TFormTrashSize(QStringLiteral("FormCommonBaseSize"), QStringLiteral("Quarvo - Common Base Size"),
                     QStringLiteral("Common Base size :"), parent) {}

TFormCommonBaseSize::~TFormCommonBaseSize() {
  if (::FormCommonBaseSize == this) ::FormCommonBaseSize = nullptr;
}

// Without a config the path is empty. AddFolderSize adds nothing for an empty path, so the total
// is 0.
TTrashSize* TFormCommonBaseSize::makeScan() { return new TCommonBaseSize(QvoConfig ? QvoConfig->commonBasePath : QString()); }
