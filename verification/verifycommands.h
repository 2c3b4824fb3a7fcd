// The commands of archive verification, as the windows call them. Each checks
// that no process runs and that the archive base is there, then starts its
// worker as the program's one process; `ended` runs on the GUI thread once it
// has ended (to show the fresh outcome).
#pragma once

#include <functional>

namespace qvo {

// "Verify archive contents...": every archived volume, or one (volume != 0).
bool VerifyArchiveContents(int volume, std::function<void()> ended = {});

// "Create manifest": for an archived volume without one.
bool CreateVolumeManifest(int volume, std::function<void()> ended = {});

}  // namespace qvo
