/*
 * Lays out a dialog's content with a right-aligned default "Close" button under it; the content
 * gets all the spare height.
 */
#include "platform/closablewindow.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

namespace qvo {

QPushButton* layOutWithCloseButton(QDialog* dialog, QWidget* content) {
  auto* close = new QPushButton(QStringLiteral("Close"), dialog);
  close->setObjectName(QStringLiteral("ButtonClose"));
  close->setDefault(true);
  // Closing accepts rather than rejects, so a modal run of the dialog reports the accepted result.
  QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(content, 1);
  layout->addLayout(buttons);
  return close;
}

}  // namespace qvo
