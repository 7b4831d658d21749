// Engine benchmarks: the frame loop, the routine scheduler and scene loading.
// Run them from a release build; every one is deterministic (fixed frame
// time, seeded scene generation).
//
// On the console, a bench that stops with an error (SkipWithError: a budget
// missed, a scene that does not load) makes the run exit with 1, so scripts
// and the bench_smoke test see it.
#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

namespace {

class ErrorCountingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& reports) override {
    for (const Run& run : reports)
      if (run.error_occurred) ++errors;
    ConsoleReporter::ReportRuns(reports);
  }
  int errors = 0;
};

// Another --benchmark_format than the console's keeps Google Benchmark's own reporter.
bool OnConsole(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("--benchmark_format=") && arg != "--benchmark_format=console") return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool onConsole = OnConsole(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!onConsole) {
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
  }
  ErrorCountingReporter console;
  benchmark::RunSpecifiedBenchmarks(&console);
  benchmark::Shutdown();
  return console.errors == 0 ? 0 : 1;
}
