/*
 * Builds, from the release's generated tables, the ordered list of cabinet items with the header
 * size, and the set of items flagged as executable.
 */
#include "setup/release.h"

#include "setup/releasecabinet.h"

#include <iterator>

namespace qvo::setup {

// The two arrays run in parallel: the flag at index i belongs to the item at index i, so a length
// mismatch stops the build.
static_assert(std::size(release::kItems) == std::size(release::kExecutable));

ExpectedCabinet releaseCabinet() {
  ExpectedCabinet c;
  for (const char* item : release::kItems) c.items << QString::fromUtf8(item);
  c.size = release::kCabinetSize;
  return c;
}

QSet<QString> releaseExecutables() {
  QSet<QString> programs;
  for (std::size_t i = 0; i < std::size(release::kItems); ++i)
    if (release::kExecutable[i]) programs.insert(QString::fromUtf8(release::kItems[i]));
  return programs;
}

}  // namespace qvo::setup
