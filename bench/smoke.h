// The benches' quick pass (the bench_smoke test): with KNK_BENCH_SMOKE set in
// the environment every bench does its least work (one iteration, its
// smallest size, a few frames where it would play hundreds) and its timing
// budgets are left out, since a loaded test machine's timings prove nothing.
// What still fails the pass is a crash or a bench that stops with an error
// (its scene does not load, its checks of what it built fail).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>

namespace bench {

inline bool Smoke() {
  static const bool smoke = std::getenv("KNK_BENCH_SMOKE") != nullptr;
  return smoke;
}

// `n` iterations, or one in the quick pass.
inline benchmark::IterationCount Iterations(benchmark::IterationCount n) { return Smoke() ? 1 : n; }

// `n` frames or steps, or `few` in the quick pass.
inline int Steps(int n, int few) { return Smoke() ? few : n; }

// A bench's sizes, or its first (the smallest) alone in the quick pass.
inline void Sizes(benchmark::internal::Benchmark* b, std::initializer_list<int64_t> sizes) {
  for (int64_t n : sizes) {
    b->Arg(n);
    if (Smoke()) return;
  }
}

}  // namespace bench
