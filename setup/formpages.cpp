/*
 * Builds the wizard's first three pages: welcome, licence agreement and setup type. Each page puts
 * its widgets in the body that SetupPage provides and gets a Next button from addButton; a click
 * asks the wizard to move from this page to the next one. The licence page keeps Next disabled
 * until the acceptance box is ticked. The setup type page keeps it disabled until a choice is
 * made, then records the mode in the shared setup state and goes to the partitions page for a new
 * installation or to the existing base page for a migration.
 */
#include "setup/formpages.h"

#include "setup/formselectpartitions.h"
#include "setup/formselectyourcbd.h"
#include "setup/setupstate.h"
#include "setup/setupwizard.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qvo::setup {

TFormMain::TFormMain(SetupWizard* wizard) : SetupPage(wizard, QStringLiteral("FormMain")) {
  LabelWelcome = new QLabel(QStringLiteral("Welcome to Quarvo Setup"), this);
  QFont heading = LabelWelcome->font();
  // The heading is one and a half times the label's default size, so 9 pt becomes 13.5 pt.
  heading.setPointSizeF(heading.pointSizeF() * 1.5);
  heading.setBold(true);
  LabelWelcome->setFont(heading);
  LabelIntro = new QLabel(QStringLiteral("This setup program will install Quarvo %1 or upgrade a previous version. "
                                         "The installation is standalone and portable.")
                              .arg(currentVersion()),
                          this);
  LabelIntro->setWordWrap(true);
  // This label is left empty here and filled by setVersionText.
  LabelVersion = new QLabel(this);
  body()->addWidget(LabelWelcome);
  body()->addWidget(LabelIntro);
  body()->addWidget(LabelVersion);
  CmdNext = addButton(QStringLiteral("Next >"), QStringLiteral("CmdNext"));
  connect(CmdNext, &QPushButton::clicked, this, [this] { wizard_->moveTo(this, wizard_->FormEULA); });
}

void TFormMain::setVersionText(const QString& text) { LabelVersion->setText(QStringLiteral("Quarvo Version : ") + text); }

TFormEULA::TFormEULA(SetupWizard* wizard) : SetupPage(wizard, QStringLiteral("FormEULA")) {
  MemoEULA = new QPlainTextEdit(this);
  MemoEULA->setReadOnly(true);
  QFile text(QStringLiteral(":/setup/EULA.txt"));
  // When the resource cannot be opened the box stays empty, but ticking the acceptance box still
  // enables Next.
  if (text.open(QIODevice::ReadOnly)) MemoEULA->setPlainText(QString::fromUtf8(text.readAll()));
  MemoEULA->setMinimumHeight(260);
  CheckBoxAccept = new QCheckBox(QStringLiteral("I accept the terms of this End User License Agreement"), this);
  body()->addWidget(MemoEULA);
  body()->addWidget(CheckBoxAccept);
  CmdNext = addButton(QStringLiteral("Next >"), QStringLiteral("CmdNext"));
  CmdNext->setEnabled(false);
  // toggled passes the new checked state straight to setEnabled, so unticking disables Next again.
  connect(CheckBoxAccept, &QCheckBox::toggled, CmdNext, &QPushButton::setEnabled);
  connect(CmdNext, &QPushButton::clicked, this, [this] { wizard_->moveTo(this, wizard_->FormSetupType); });
}

TFormSetupType::TFormSetupType(SetupWizard* wizard) : SetupPage(wizard, QStringLiteral("FormSetupType")) {
  body()->addWidget(new QLabel(QStringLiteral("Choose setup type :"), this));
  RadioInstall = new QRadioButton(QStringLiteral("New installation"), this);
  RadioMigrate = new QRadioButton(QStringLiteral("Migrate a previous version"), this);
  // The group makes the two buttons exclusive. Neither starts checked, so nothing is chosen until
  // the user clicks one.
  auto* choices = new QButtonGroup(this);
  choices->addButton(RadioInstall);
  choices->addButton(RadioMigrate);
  LabelMigrate = new QLabel(QStringLiteral("This option upgrades a previous installed version to the current version. "
                                           "The previous version will be backed up in a zip file created in your CBD "
                                           "(Common Base Directory)."),
                            this);
  LabelMigrate->setWordWrap(true);
  body()->addWidget(RadioInstall);
  body()->addWidget(RadioMigrate);
  body()->addWidget(LabelMigrate);
  CmdNext = addButton(QStringLiteral("Next >"), QStringLiteral("CmdNext"));
  CmdNext->setEnabled(false);
  // Any toggle enables Next. In an exclusive group a checked button cannot go back to none, so
  // Next stays enabled.
  connect(choices, &QButtonGroup::buttonToggled, this, [this] { CmdNext->setEnabled(true); });
  connect(CmdNext, &QPushButton::clicked, this, &TFormSetupType::CmdNextClick);
}

// With neither button checked the click does nothing, but Next is disabled in that case anyway.
void TFormSetupType::CmdNextClick() {
  SetupState& state = setupState();
  if (RadioInstall->isChecked()) {
    state.SetupMode = QString::fromUtf16(kModeInstall);
    wizard_->moveTo(this, wizard_->FormSelectPartitions);
  } else if (RadioMigrate->isChecked()) {
    state.SetupMode = QString::fromUtf16(kModeMigrate);
    wizard_->moveTo(this, wizard_->FormSelectYourCBD);
  }
}

}  // namespace qvo::setup
