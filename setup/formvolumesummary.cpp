/*
 * Holds two pages of a new installation: one takes the first volume's name, the other shows the
 * summary and makes the folders. The volume page defaults to the current year and stores a checked
 * four-digit name in the setup state's FirstVolume. The summary page rebuilds its text from the
 * setup state on each show, so changes made on earlier pages appear. Install makes each folder
 * new, under the common base and on the other partitions, and removes what it made if a later one
 * fails. On success it moves to the progress window.
 */
#include "setup/formvolumesummary.h"

#include "setup/formselectpartitions.h"
#include "setup/formsetupprogress.h"
#include "setup/setupstate.h"
#include "setup/setuputils.h"
#include "setup/setupwizard.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace qvo::setup {

TFormDefineFirstVolume::TFormDefineFirstVolume(SetupWizard* wizard)
    : SetupPage(wizard, QStringLiteral("FormDefineFirstVolume")) {
  EditVolume = new QLineEdit(QDate::currentDate().toString(QStringLiteral("yyyy")), this);
  EditVolume->setObjectName(QStringLiteral("EditVolume"));
  // The length limit stops a fifth character, but letters can still be typed; CmdNextClick checks
  // for digits.
  EditVolume->setMaxLength(4);
  LabelVolume = new QLabel(QStringLiteral("Volume is a directory created in the Common Base Directory (CBD). It is the "
                                          "default folder where Quarvo stores new added files. It should be named by the "
                                          "four digits number corresponding to the current year."),
                           this);
  LabelVolume->setWordWrap(true);
  // The box says what it takes.
  auto* row = new QHBoxLayout;
  auto* caption = new QLabel(QStringLiteral("First volume :"), this);
  caption->setBuddy(EditVolume);
  row->addWidget(caption);
  row->addWidget(EditVolume, 1);
  body()->addLayout(row);
  body()->addWidget(LabelVolume);
  CmdPrevious = addButton(QStringLiteral("< Previous"), QStringLiteral("CmdPrevious"));
  CmdNext = addButton(QStringLiteral("Next >"), QStringLiteral("CmdNext"));
  // Next is disabled only while the box is empty; the year filled in at start keeps it enabled at
  // first.
  connect(EditVolume, &QLineEdit::textChanged, this, [this](const QString& t) { CmdNext->setEnabled(!t.isEmpty()); });
  connect(CmdPrevious, &QPushButton::clicked, this, [this] { wizard_->moveTo(this, wizard_->FormSelectPartitions); });
  connect(CmdNext, &QPushButton::clicked, this, &TFormDefineFirstVolume::CmdNextClick);
}

void TFormDefineFirstVolume::CmdNextClick() {
  // Anchored at both ends, so "2024" passes while "24", "20245" and "20a4" do not.
  static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
  if (!fourDigits.match(EditVolume->text()).hasMatch())
    return SetupMessage(QStringLiteral("The volume must be a four digit number !"));
  setupState().FirstVolume = EditVolume->text();
  wizard_->moveTo(this, wizard_->FormSetupSummary);
}

TFormSetupSummary::TFormSetupSummary(SetupWizard* wizard) : SetupPage(wizard, QStringLiteral("FormSetupSummary")) {
  body()->addWidget(new QLabel(QStringLiteral("Your input summary"), this));
  LabelSummary = new QLabel(this);
  LabelSummary->setTextFormat(Qt::PlainText);
  body()->addWidget(LabelSummary);
  CmdPrevious = addButton(QStringLiteral("< Previous"), QStringLiteral("CmdPrevious"));
  CmdInstall = addButton(QStringLiteral("Install now"), QStringLiteral("CmdInstall"));
  connect(CmdPrevious, &QPushButton::clicked, this, [this] { wizard_->moveTo(this, wizard_->FormDefineFirstVolume); });
  connect(CmdInstall, &QPushButton::clicked, this, &TFormSetupSummary::CmdInstallClick);
}

void TFormSetupSummary::showEvent(QShowEvent* event) {
  SetupPage::showEvent(event);
  const SetupState& s = setupState();
  // Plain text shows each path exactly as stored, even one holding "<".
  LabelSummary->setText(QStringLiteral("Setup type : %1\nRWP : %2\nCBD : %3\nROP : %4\nABD : %5\nDBBP : %6\nDBBD : %7\n"
                                       "First volume : %8")
                            .arg(s.SetupMode, s.RWPRoot, s.CBDPath, s.ROPRoot, s.ABDPath, s.DBBPRoot, s.DBBDPath,
                                 s.FirstVolume));
}

void TFormSetupSummary::CmdInstallClick() {
  SetupState& s = setupState();
  // With a trailing separator, CBDPath + a name below names an entry inside the folder, as
  // InstallDir and the first volume need.
  s.CBDPath = withSeparator(s.CBDPath);
  s.ABDPath = withSeparator(s.ABDPath);
  s.DBBDPath = withSeparator(s.DBBDPath);
  s.InstallDir = s.CBDPath + QString::fromUtf16(kProgramName) + u'/';
  // Each folder is made new, never taken over: undoing removes only folders
  // this run made.
  QStringList made;
  // Removes the folders made so far, newest first.
  const auto undo = [&made] {
    for (auto it = made.crbegin(); it != made.crend(); ++it) DeleteDirectoryTree(*it);
  };
  const auto create = [&made](const QString& path) {
    if (!createFolderExclusive(path)) return false;
    made << path;
    return true;
  };
  // Nothing has been made when the CBD fails, so there is nothing to undo.
  if (!create(s.CBDPath))
    return SetupMessage(QStringLiteral("Unable to create CBD !\r\nPlease, check your RWP partition !"));
  if (!create(s.ABDPath)) {
    SetupMessage(QStringLiteral("Unable to create ABD !\r\nPlease, check your ROP partition !"));
    return undo();
  }
  if (!create(s.DBBDPath)) {
    SetupMessage(QStringLiteral("Unable to create DBBD !\r\nPlease, check your DBBP partition !"));
    return undo();
  }
  // The first volume and install folders are not added to made: they lie inside the CBD, whose
  // whole tree undo removes.
  if (!createFolderExclusive(s.CBDPath + s.FirstVolume)) {
    SetupMessage(QStringLiteral("Unable to create first volume directory <%1> in CBD ! \r\nPlease, check your RWP partition !")
                     .arg(s.FirstVolume));
    return undo();
  }
  if (!createFolderExclusive(s.InstallDir)) {
    SetupMessage(QStringLiteral("Unable to create install directory <Quarvo> in CBD ! \r\nPlease, check your RWP partition !"));
    return undo();
  }
  // The label is set before the move, so the progress window shows the version when it appears.
  wizard_->FormSetupProgress->LabelProgress->setText(
      QStringLiteral("Installing Quarvo %1, please wait...").arg(currentVersion()));
  wizard_->moveTo(this, wizard_->FormSetupProgress);
}

}  // namespace qvo::setup
