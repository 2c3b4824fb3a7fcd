// The samples' random numbers: SplitMix64 with our own range reduction, so a
// seed gives the same archive on every machine and with every standard library.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qvo::sample {

class SampleRandom {
 public:
  explicit SampleRandom(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. n-1; n must be positive.
  int below(int n) { return int(((next() >> 32) * std::uint64_t(n)) >> 32); }
  int between(int low, int high) { return low + below(high - low + 1); }
  bool chance(int percent) { return below(100) < percent; }
  template <class T, std::size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(int(N))];
  }

 private:
  std::uint64_t state_;
};

}  // namespace qvo::sample
