// The volumes as the windows list them: the Volumes window's statement and
// the main window's volume filter. Whatever adds or changes a volume row
// calls VolumesChanged on the GUI thread.
#pragma once

#include <QString>
#include <functional>

namespace qvo {

// Re-reads req_volumes when it is open, then tells the windows (the handler
// the program sets). GUI thread.
void VolumesChanged();
void setVolumesChangedHandler(std::function<void()> handler);

// The number of backup disks typed in "Update disks nb": a whole number
// (blanks around it allowed). False for any other text, an empty one included.
[[nodiscard]] bool readDisksNumber(const QString& text, int* number);

// Stores the backup disk count of a volume (req_update_volume).
void UpdateVolumeDisks(int volume, int number);

}  // namespace qvo
