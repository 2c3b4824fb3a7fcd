// Large blocks of memory for data written once from end to end (the rows of a
// big result): small ones from the heap, large ones mapped on a huge-page
// boundary and marked for huge pages, so filling them costs a few dozen page
// faults instead of one per 4 KiB.
#pragma once

#include <cstddef>

namespace qvo {

struct BigBlock {
  char* data = nullptr;
  std::size_t capacity = 0;
};

// At least the size asked for; throws std::bad_alloc when there is no memory.
BigBlock allocateBigBlock(std::size_t size);
void freeBigBlock(const BigBlock& block);

}  // namespace qvo
