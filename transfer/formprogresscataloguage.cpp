/*
 * Implements the cataloguing progress dialog behind CatalogProgressView. showCatalogProgress sets
 * the bar's range and, when hidden, shows the window centred on FormMain; each showCatalogStep
 * names a subject and advances the bar by one. closeCatalogProgress sets CatalogProgressMayClose,
 * closes the window and then runs subjectsRecorded. Until that flag is set, reject and closeEvent
 * refuse every close, and while the window is shown the cataloguing window is disabled.
 */
#include "transfer/formprogresscataloguage.h"

#include "shell/formmain.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QShowEvent>
#include <QVBoxLayout>

TFormProgressCataloguage* FormProgressCataloguage = nullptr;

TFormProgressCataloguage::TFormProgressCataloguage(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("FormProgressCataloguage"));
  setWindowTitle(QStringLiteral("Recording subjects"));
  LabelWait = new QLabel(QStringLiteral("Cataloging subjects, please wait..."), this);
  LabelWait->setObjectName(QStringLiteral("LabelWait"));
  auto* processing = new QLabel(QStringLiteral("Processing Subject : "), this);
  LabelSujet = new QLabel(this);
  LabelSujet->setObjectName(QStringLiteral("LabelSujet"));
  LabelSujet->setTextFormat(Qt::PlainText);
  // A long name never widens the window.
  LabelSujet->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  LabelSujet->setMinimumWidth(1);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setTextVisible(false);
  auto* subject = new QHBoxLayout;
  subject->addWidget(processing);
  subject->addWidget(LabelSujet, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 14, 18, 14);
  layout->addWidget(LabelWait);
  layout->addLayout(subject);
  layout->addWidget(ProgressBar1);
  // The window is frameless, so a one-pixel border in the palette's dark colour marks its edge.
  setStyleSheet(QStringLiteral("TFormProgressCataloguage { border: 1px solid palette(dark); }"));
  resize(460, 110);
  // Registered as the catalog progress view last, once every widget exists.
  qvo::setCatalogProgressView(this);
}

TFormProgressCataloguage::~TFormProgressCataloguage() {
  if (qvo::catalogProgressView() == this) qvo::setCatalogProgressView(nullptr);
  if (::FormProgressCataloguage == this) ::FormProgressCataloguage = nullptr;
  if (disabled_) disabled_->setEnabled(true);
}

void TFormProgressCataloguage::showCatalogProgress(int count) {
  // A negative count clamps to 0, which makes the bar show a busy indicator.
  ProgressBar1->setRange(0, qMax(count, 0));
  ProgressBar1->setValue(0);
  LabelSujet->clear();
  if (!isVisible()) {
    // Shown over the cataloguing window, itself modal: the progress window
    // must be the one that takes input, without a modal loop of its own.
    setWindowModality(Qt::ApplicationModal);
    // Moves the window so its centre meets the main window's centre; this is done only before the
    // first show, so a window already visible is never moved.
    const QWidget* main = ::FormMain;
    if (main) move(main->geometry().center() - rect().center());
    show();
  }
  raise();
  repaint();
}

void TFormProgressCataloguage::showCatalogStep(const QString& name) {
  LabelSujet->setText(name);
  // Advances by one per step, clamped, so more steps than the count keep the bar full.
  ProgressBar1->setValue(qMin(ProgressBar1->value() + 1, ProgressBar1->maximum()));
  repaint();
  emit stepShown(name);
}

void TFormProgressCataloguage::closeCatalogProgress() {
  // The flag is set before close() so that closeEvent lets it through; the callback runs after the
  // window is hidden.
  qvo::CatalogProgressMayClose = true;
  close();
  if (subjectsRecorded) subjectsRecorded();
}

void TFormProgressCataloguage::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  // Only a visible cataloguing window other than this one is disabled, and it is remembered so
  // hideEvent re-enables exactly it.
  if (catalogWindow_ && catalogWindow_->isVisible() && catalogWindow_ != this) {
    catalogWindow_->setEnabled(false);
    disabled_ = catalogWindow_;
  }
}

void TFormProgressCataloguage::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  if (event->spontaneous()) return;
  if (disabled_) disabled_->setEnabled(true);
  disabled_ = nullptr;
}

void TFormProgressCataloguage::reject() {
  // Escape and other rejects do nothing until the cataloguer has allowed closing.
  if (qvo::CatalogProgressMayClose) QDialog::reject();
}

void TFormProgressCataloguage::closeEvent(QCloseEvent* event) {
  // Window-system closes are ignored the same way until the flag is set.
  if (!qvo::CatalogProgressMayClose) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}
