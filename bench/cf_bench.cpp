// Times making and giving back 100,000 platform strings through the object layer and through
// the platform's C functions directly, and prints what the layer costs on top as a ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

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

  const auto layer = reporter.seconds.find("ThroughObjectLayer");
  const auto direct = reporter.seconds.find("ThroughPlatformFunctions");
  if (layer == reporter.seconds.end() || direct == reporter.seconds.end() ||
      direct->second <= 0.0) {
    return 0;  // a filter left one of them out: no ratio to print
  }
  std::printf("Object layer overhead for %d strings: %.2fx the direct platform calls\n", kStrings,
              layer->second / direct->second);
  return 0;
}
