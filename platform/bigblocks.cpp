/*
 * Hands out memory blocks. Requests under one huge page come from malloc. Larger ones come from an
 * anonymous mapping one huge page larger than needed, so an aligned start exists inside it; the
 * mapping is trimmed at both ends and marked for huge pages. freeBigBlock chooses free or munmap
 * by the same capacity threshold, so a block must be freed with the capacity it was returned with.
 */
#include "platform/bigblocks.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace qvo {

namespace {

// 2 MiB.
constexpr std::size_t kHugePage = std::size_t(2) << 20;

// For example, roundUp(3 MiB, 2 MiB) is 4 MiB.
std::size_t roundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

}  // namespace

BigBlock allocateBigBlock(std::size_t size) {
  if (size < kHugePage) {
    auto* data = static_cast<char*>(std::malloc(size));
    if (data == nullptr) throw std::bad_alloc();
    return BigBlock{data, size};
  }
  const std::size_t capacity = roundUp(size, kHugePage);
  // One extra huge page guarantees an aligned start with capacity bytes after it, wherever mmap
  // places the mapping.
  const std::size_t mapped = capacity + kHugePage;
  void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  // Keep the aligned middle of the mapping, give back both ends.
  const auto start = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t aligned = roundUp(start, kHugePage);
  if (aligned > start) munmap(p, aligned - start);
  const std::uintptr_t end = aligned + capacity;
  if (start + mapped > end) munmap(reinterpret_cast<void*>(end), start + mapped - end);
#ifdef MADV_HUGEPAGE
  madvise(reinterpret_cast<void*>(aligned), capacity, MADV_HUGEPAGE);  // only a hint
#endif
  return BigBlock{reinterpret_cast<char*>(aligned), capacity};
}

void freeBigBlock(const BigBlock& block) {
  // A large block's capacity is a whole number of huge pages, never below the threshold, so this
  // test matches how it was allocated.
  if (block.capacity < kHugePage)
    std::free(block.data);
  else
    munmap(block.data, block.capacity);
}

}  // namespace qvo
