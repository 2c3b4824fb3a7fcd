/*
 * Builds the About dialog: a 64-pixel icon at the left, then the name, version and description
 * stacked beside it, with OK at the bottom right. LabelName starts empty here and is filled by
 * whoever creates the dialog; LabelVersion takes the version text when the dialog is built.
 */
#include "shell/formaboutqvo.h"

#include "shell/firstuse.h"
#include "shell/appicon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFormAboutQVO::TFormAboutQVO(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormAboutQVO"));
  setWindowTitle(QStringLiteral("About Quarvo"));
  auto* icon = new QLabel(this);
  icon->setPixmap(quarvoIcon().pixmap(64, 64));
  LabelName = new QLabel(this);
  LabelName->setObjectName(QStringLiteral("LabelName"));
  // Plain text, so whatever title is set later is shown literally rather than read as rich text.
  LabelName->setTextFormat(Qt::PlainText);
  QFont big = LabelName->font();
  // The name is drawn at 1.6 times the default point size, in bold.
  big.setPointSizeF(big.pointSizeF() * 1.6);
  big.setBold(true);
  LabelName->setFont(big);
  LabelVersion = new QLabel(QStringLiteral("Version ") + VersionText(), this);
  LabelVersion->setObjectName(QStringLiteral("LabelVersion"));
  auto* description = new QLabel(QStringLiteral("Personal archive organizer"), this);
  ButtonOK = new QPushButton(QStringLiteral("OK"), this);
  ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
  // As the default button, OK also accepts the dialog when Enter is pressed.
  ButtonOK->setDefault(true);
  connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);

  auto* texts = new QVBoxLayout;
  texts->addWidget(LabelName);
  texts->addWidget(LabelVersion);
  texts->addWidget(description);
  auto* top = new QHBoxLayout;
  // The icon stays at the top instead of being centred against the text column.
  top->addWidget(icon, 0, Qt::AlignTop);
  top->addLayout(texts, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ButtonOK);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(buttons);
}
