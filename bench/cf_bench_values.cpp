// Times making 100,000 platform numbers from integers and reading each back as a double, through
// the object layer and through the platform's C functions directly.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/Comparison.h"
#include "corefoundation/CFNumber.h"
#include "platform/CFPlatform.h"

namespace {

// The count of numbers made per iteration, which is also the items per iteration.
constexpr int kNumbers = 100000;

void NumberThroughObjectLayer(benchmark::State& state) {
  for (auto _ : state) {
    // Summing every value and passing the sum to DoNotOptimize keeps the reads from being
    // optimised away. The sum of 0 to 99,999 is 4,999,950,000, exact in a double.
    double sum = 0.0;
    for (int32_t i = 0; i < kNumbers; ++i) {
      sum += CoreFoundation::CFNumber::New(fw::Variant(i))->DoubleValue();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kNumbers);
}

void NumberThroughPlatformFunctions(benchmark::State& state) {
  for (auto _ : state) {
    double sum = 0.0;
    for (int32_t i = 0; i < kNumbers; ++i) {
      // The counter is int32_t because the SInt32 type reads four bytes from this address.
      CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &i);
      double value = 0.0;
      // Every 32-bit integer is exact as a double, so the conversion loses nothing.
      CFNumberGetValue(number, kCFNumberDoubleType, &value);
      CFRelease(number);
      sum += value;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kNumbers);
}

BENCHMARK(NumberThroughObjectLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(NumberThroughPlatformFunctions)->Unit(benchmark::kMillisecond);
// This pair prints the object layer's time divided by the direct calls' time.
const bench::Compare kNumberRoundTrip{
    {"Object layer overhead for 100000 numbers made from an integer and read as a double",
     "NumberThroughObjectLayer", "NumberThroughPlatformFunctions", "the direct platform calls"}};

}  // namespace
