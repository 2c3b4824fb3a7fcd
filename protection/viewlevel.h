// The view levels: 3 (Free) at start; the two lower levels show private
// material and need the password.
#pragma once

namespace qvo {

// Whether the run may go from one view level to another: nothing to do for
// the same level; level 1 asks the password, level 2 asks it only from level
// 3; level 3 never asks. A wrong password gives false and shows nothing.
bool MayEnterViewLevel(int from, int to);

}  // namespace qvo
