// What the archive check window and the Volumes window show and offer of
// archive verification: the buttons that start it (each closes its window
// first, so that the copy window with the report stands over the main
// window), the last outcomes, and the volumes' verification columns.
#pragma once

#include <QString>
#include <functional>

class QDialog;
class QLabel;
class QPushButton;
class QTableWidget;

namespace qvo {

// "Verify archive contents..." for the archive check window: every archived volume.
QPushButton* makeVerifyArchiveButton(QDialog* window);
// The label under the archive check's counts: the last verification.
QLabel* makeLastVerificationLabel(QDialog* window);
void showLastVerification(QLabel* label);

// "Verify contents..." and "Create manifest" for the Volumes window, on the
// volume selectedVolume gives.
QPushButton* makeVerifyVolumeButton(QDialog* window, std::function<int()> selectedVolume);
QPushButton* makeCreateManifestButton(QDialog* window, std::function<int()> selectedVolume);

// The Volumes window's two columns "Last verified" and "Outcome", filled from
// the catalogue for the volumes listed in volumeColumn.
void fillVerificationColumns(QTableWidget* grid, int volumeColumn, int firstColumn);

}  // namespace qvo
