// The game's one seedable random source.
//
// Draws are defined here bit for bit (not by the standard library's
// distributions), so a seed replays the same level on every platform.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class RandomSource {
 public:
  explicit RandomSource(uint32_t seed = 1) : gen_(seed) {}
  void Seed(uint32_t seed) { gen_.seed(seed); }

  uint32_t NextU32() { return static_cast<uint32_t>(gen_()); }
  // Uniform in [lo, hi): the upper bound is excluded. Returns lo when hi <= lo.
  int Range(int lo, int hi);
  // Uniform in [lo, hi]: both bounds included.
  float Range(float lo, float hi);
  // Uniform in [0, 1].
  float Value() { return Range(0.0f, 1.0f); }

 private:
  std::mt19937 gen_;
};

}  // namespace engine
