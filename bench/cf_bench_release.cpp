// Times giving back what containers hold: an array of 100,000 numbers, and 100,000 arrays nested
// one in the other, against standard containers of as many heap objects. Only the release is
// timed; the objects are made with the clock paused.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/Comparison.h"
#include "platform/CFPlatform.h"

namespace {

constexpr int kCount = 100000;

CFArrayRef ArrayOfNumbers() {
  std::vector<CFNumberRef> numbers;
  numbers.reserve(kCount);
  for (int i = 0; i < kCount; ++i) numbers.push_back(CFNumberCreate(nullptr, kCFNumberIntType, &i));
  CFArrayRef array = CFArrayCreate(nullptr, reinterpret_cast<const void**>(numbers.data()), kCount,
                                   &kCFTypeArrayCallBacks);
  for (CFNumberRef number : numbers) CFRelease(number);
  return array;
}

// Each array holds the only retain of the next; the innermost holds a number.
CFArrayRef NestedArrays() {
  const int zero = 0;
  CFTypeRef inner = CFNumberCreate(nullptr, kCFNumberIntType, &zero);
  for (int level = 0; level < kCount; ++level) {
    CFTypeRef outer = CFArrayCreate(nullptr, &inner, 1, &kCFTypeArrayCallBacks);
    CFRelease(inner);
    inner = outer;
  }
  return static_cast<CFArrayRef>(inner);
}

void ReleaseArrayOfNumbers(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    CFArrayRef array = ArrayOfNumbers();
    state.ResumeTiming();
    CFRelease(array);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void ReleaseVectorOfNumbers(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::unique_ptr<int>> numbers;
    numbers.reserve(kCount);
    for (int i = 0; i < kCount; ++i) numbers.push_back(std::make_unique<int>(i));
    state.ResumeTiming();
    std::vector<std::unique_ptr<int>>().swap(numbers);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void ReleaseNestedArrays(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    CFArrayRef nest = NestedArrays();
    state.ResumeTiming();
    CFRelease(nest);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

// The standard counterpart of a nest: a chain of one-element vectors, taken apart from the top
// so that its depth takes no stack either.
struct Link {
  std::vector<std::unique_ptr<Link>> next;
};

void ReleaseNestedVectors(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto top = std::make_unique<Link>();
    Link* bottom = top.get();
    for (int level = 0; level < kCount; ++level) {
      bottom->next.push_back(std::make_unique<Link>());
      bottom = bottom->next.back().get();
    }
    state.ResumeTiming();
    while (top != nullptr) {
      std::unique_ptr<Link> next = top->next.empty() ? nullptr : std::move(top->next.front());
      top = std::move(next);
    }
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

BENCHMARK(ReleaseArrayOfNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(ReleaseVectorOfNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(ReleaseNestedArrays)->Unit(benchmark::kMillisecond);
BENCHMARK(ReleaseNestedVectors)->Unit(benchmark::kMillisecond);
const bench::Compare kArrayRelease{{"Releasing an array of 100000 numbers", "ReleaseArrayOfNumbers",
                                    "ReleaseVectorOfNumbers",
                                    "a std::vector of as many heap integers"}};
const bench::Compare kNestRelease{{"Releasing 100000 nested arrays", "ReleaseNestedArrays",
                                   "ReleaseNestedVectors", "a chain of as many std::vectors"}};

}  // namespace
