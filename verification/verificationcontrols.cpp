/*
 * Builds the verification controls of the archive check and Volumes windows and fills the Volumes
 * grid's verification columns. Each button closes its dialog with reject() before calling a
 * command of verifycommands, so the command's copy window opens with the dialog gone. The label
 * and the columns read the catalogue through DataModule1's connection and leave things as they are
 * while DataModule1 is null.
 */
#include "verification/verificationcontrols.h"

#include "platform/processguard.h"
#include "platform/uncaught.h"
#include "store/datamodule.h"
#include "verification/verificationstore.h"
#include "verification/verifycommands.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace qvo {

QPushButton* makeVerifyArchiveButton(QDialog* window) {
  auto* button = new QPushButton(QStringLiteral("Verify archive contents..."), window);
  button->setObjectName(QStringLiteral("CmdVerifyArchive"));
  button->setAutoDefault(false);
  // The window's reject() may keep it open while a scan runs; the check on isVisible() then starts
  // nothing. VerifyArchiveContents(0) means every archived volume.
  QObject::connect(button, &QPushButton::clicked, window, command([window] {
                     if (!NoProcessRunning()) return;
                     window->reject();
                     if (window->isVisible()) return;  // refused to close: a scan runs
                     VerifyArchiveContents(0);
                   }));
  return button;
}

QLabel* makeLastVerificationLabel(QDialog* window) {
  auto* label = new QLabel(window);
  label->setObjectName(QStringLiteral("LabelLastVerification"));
  label->setTextFormat(Qt::PlainText);
  return label;
}

void showLastVerification(QLabel* label) {
  // lastVerificationText catches catalogue errors itself and returns them as text, so this line
  // needs no try.
  if (DataModule1 != nullptr) label->setText(lastVerificationText(DataModule1->ADOConnection1));
}

QPushButton* makeVerifyVolumeButton(QDialog* window, std::function<int()> selectedVolume) {
  auto* button = new QPushButton(QStringLiteral("Verify contents..."), window);
  button->setObjectName(QStringLiteral("CmdVerifyVolume"));
  button->setAutoDefault(false);
  QObject::connect(button, &QPushButton::clicked, window, command([window, selectedVolume] {
                     const int volume = selectedVolume();
                     // A selection of 0 returns before reject(), so the window stays open and the
                     // user can pick a volume.
                     if (volume == 0 || !NoProcessRunning()) return;
                     window->reject();
                     VerifyArchiveContents(volume);
                   }));
  return button;
}

QPushButton* makeCreateManifestButton(QDialog* window, std::function<int()> selectedVolume) {
  auto* button = new QPushButton(QStringLiteral("Create manifest"), window);
  button->setObjectName(QStringLiteral("CmdCreateManifest"));
  button->setAutoDefault(false);
  QObject::connect(button, &QPushButton::clicked, window, command([window, selectedVolume] {
                     const int volume = selectedVolume();
                     if (volume == 0 || !NoProcessRunning()) return;
                     window->reject();
                     CreateVolumeManifest(volume);
                   }));
  return button;
}

void fillVerificationColumns(QTableWidget* grid, int volumeColumn, int firstColumn) {
  std::map<int, VerificationRecord> last;
  // lastVerifications throws DbError on a catalogue it cannot read; `last` then stays empty and
  // every row gets two empty cells.
  try {
    if (DataModule1 != nullptr) last = lastVerifications(DataModule1->ADOConnection1);
  } catch (...) {
    // The columns stay empty: the volumes themselves were read.
  }
  for (int r = 0; r < grid->rowCount(); ++r) {
    const QTableWidgetItem* v = grid->item(r, volumeColumn);
    // A row with no item in volumeColumn finds nothing; otherwise the cell's text is the key, e.g.
    // "1003" looks up volume 1003.
    const auto found = v ? last.find(v->text().toInt()) : last.end();
    const bool known = found != last.end();
    // Both cells of every row are replaced even when nothing is known, so values from an earlier
    // fill never linger; the table takes ownership of the new items.
    grid->setItem(r, firstColumn, new QTableWidgetItem(known ? found->second.date : QString()));
    grid->setItem(r, firstColumn + 1, new QTableWidgetItem(known ? found->second.outcome : QString()));
  }
}

}  // namespace qvo
