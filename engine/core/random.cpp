/*
 * Maps raw 32-bit draws onto a caller's range, integers by rejection and remainder, floats by
 * scaling.
 */
#include "engine/core/random.h"

namespace engine {

int RandomSource::Range(int lo, int hi) {
  // An empty range takes no draw from the sequence.
  if (hi <= lo) return lo;
  // Widened first, since hi - lo can overflow int.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
  // Rejection keeps every value equally likely.
  uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
  uint64_t v;
  do v = NextU32();
  while (v >= limit);
  return static_cast<int>(lo + static_cast<int64_t>(v % span));
}

float RandomSource::Range(float lo, float hi) {
  double u = static_cast<double>(NextU32()) / 4294967295.0;
  return static_cast<float>(lo + (static_cast<double>(hi) - lo) * u);
}

}  // namespace engine
