// Engine benchmarks: the frame loop, the routine scheduler and scene loading.
// Run them from a release build; every one is deterministic (fixed frame
// time, seeded scene generation).
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
