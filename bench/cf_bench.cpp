// Times making and giving back 100,000 platform strings through the object layer and through
// the platform's C functions directly, and prints what the layer costs on top as a ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/Comparison.h"
#include "corefoundation/CFString.h"
#include "platform/CFPlatform.h"

namespace {

constexpr int kStrings = 100000;
constexpr const char* kText = "Talvenor UTC 12:34";

void ThroughObjectLayer(benchmark::State& state) {
  const fw::String text(kText);
  for (auto _ : state) {
    for (int i = 0; i < kStrings; ++i) {
      auto s = CoreFoundation::CFString::New(text);
      benchmark::DoNotOptimize(s->Reference());
    }
  }
  state.SetItemsProcessed(state.iterations() * kStrings);
}

void ThroughPlatformFunctions(benchmark::State& state) {
  const auto* bytes = reinterpret_cast<const UInt8*>(kText);
  const auto length = static_cast<CFIndex>(std::strlen(kText));
  for (auto _ : state) {
    for (int i = 0; i < kStrings; ++i) {
      CFStringRef s = CFStringCreateWithBytes(nullptr, bytes, length, kCFStringEncodingUTF8, false);
      benchmark::DoNotOptimize(s);
      CFRelease(s);
    }
  }
  state.SetItemsProcessed(state.iterations() * kStrings);
}

BENCHMARK(ThroughObjectLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(ThroughPlatformFunctions)->Unit(benchmark::kMillisecond);
const bench::Compare kStringCreation{{"Object layer overhead for 100000 strings",
                                      "ThroughObjectLayer", "ThroughPlatformFunctions",
                                      "the direct platform calls"}};

// Prints as usual and keeps each run's time per iteration for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
      }
    }
  }
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  for (const bench::Comparison& c : bench::Comparisons()) {
    const auto measured = reporter.seconds.find(c.measured);
    const auto reference = reporter.seconds.find(c.reference);
    if (measured == reporter.seconds.end() || reference == reporter.seconds.end() ||
        reference->second <= 0.0) {
      continue;  // a filter left one of them out: no ratio to print
    }
    std::printf("%s: %.2fx %s\n", c.label.c_str(), measured->second / reference->second,
                c.unit.c_str());
  }
  return 0;
}

namespace bench {
std::vector<Comparison>& Comparisons() {
  static std::vector<Comparison> all;
  return all;
}
}  // namespace bench
