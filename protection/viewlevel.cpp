/*
 * Decides whether a change of view level may happen, asking for the password before the protected
 * levels.
 */
#include "protection/viewlevel.h"

#include "protection/password.h"

namespace qvo {

bool MayEnterViewLevel(int from, int to) {
  if (to == from || to < 1 || to > 3) return false;
  if (to == 1 || (to == 2 && from == 3)) return AskPassword();
  return true;
}

}  // namespace qvo
