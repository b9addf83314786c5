// Times the operations of the object layer that each make a by-name platform lookup against the
// platform's C functions called directly, 100,000 operations a run: the ratio is what the
// layer's binding, wrappers and conversions cost on top of the platform's own work.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "bench/Comparison.h"
#include "corefoundation/CFBundle.h"
#include "corefoundation/CFString.h"
#include "platform/CFPlatform.h"

namespace {

using CoreFoundation::CFBundle;
using CoreFoundation::CFString;

constexpr int kOperations = 100000;
constexpr const char* kText = "Talvenor UTC 12:34";
constexpr const char* kConstantName = "kCFAbsoluteTimeIntervalSince1904";

CFStringRef NewPlatformString(const char* utf8) {
  return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(utf8),
                                 static_cast<CFIndex>(std::strlen(utf8)), kCFStringEncodingUTF8,
                                 false);
}

// The text of a platform string as UTF-8, read the way the framework reads it.
std::string TextOf(CFStringRef string) {
  const CFRange whole = CFRangeMake(0, CFStringGetLength(string));
  CFIndex size = 0;
  CFStringGetBytes(string, whole, kCFStringEncodingUTF8, '?', false, nullptr, 0, &size);
  std::string bytes(static_cast<size_t>(size), '\0');
  CFIndex used = 0;
  CFStringGetBytes(string, whole, kCFStringEncodingUTF8, '?', false,
                   reinterpret_cast<UInt8*>(bytes.data()), size, &used);
  bytes.resize(static_cast<size_t>(used));
  return bytes;
}

template <class Operation>
void Repeat(benchmark::State& state, Operation&& operation) {
  for (auto _ : state) {
    for (int i = 0; i < kOperations; ++i) operation();
  }
  state.SetItemsProcessed(state.iterations() * kOperations);
}

// Equals and Hash of two distinct strings with the same text.

void EqualsAndHashThroughObjectLayer(benchmark::State& state) {
  auto a = CFString::New(kText);
  auto b = CFString::New(kText);
  Repeat(state, [&] {
    benchmark::DoNotOptimize(a->Equals(b));
    benchmark::DoNotOptimize(a->Hash());
    benchmark::DoNotOptimize(b->Hash());
  });
}

void EqualsAndHashThroughPlatformFunctions(benchmark::State& state) {
  CFStringRef a = NewPlatformString(kText);
  CFStringRef b = NewPlatformString(kText);
  Repeat(state, [&] {
    benchmark::DoNotOptimize(CFEqual(a, b));
    benchmark::DoNotOptimize(CFHash(a));
    benchmark::DoNotOptimize(CFHash(b));
  });
  CFRelease(a);
  CFRelease(b);
}

// Description: the platform's description of a string, read as text and given back.

void DescriptionThroughObjectLayer(benchmark::State& state) {
  auto text = CFString::New(kText);
  Repeat(state, [&] { benchmark::DoNotOptimize(text->Description()); });
}

void DescriptionThroughPlatformFunctions(benchmark::State& state) {
  CFStringRef text = NewPlatformString(kText);
  Repeat(state, [&] {
    CFStringRef description = CFCopyDescription(text);
    benchmark::DoNotOptimize(TextOf(description));
    CFRelease(description);
  });
  CFRelease(text);
}

// A platform constant by name from the Carbon bundle. The layer makes a platform string of the
// name at every call, so the direct calls do the same.

void DataPointerThroughObjectLayer(benchmark::State& state) {
  auto carbon = CFBundle::CarbonFramework();
  const fw::String name(kConstantName);
  Repeat(state, [&] { benchmark::DoNotOptimize(carbon->DataPointerNotRetained(name)); });
}

void DataPointerThroughPlatformFunctions(benchmark::State& state) {
  CFBundleRef carbon = CFBundleGetBundleWithIdentifier(CFSTR("com.apple.Carbon"));
  Repeat(state, [&] {
    CFStringRef name = NewPlatformString(kConstantName);
    benchmark::DoNotOptimize(CFBundleGetDataPointerForName(carbon, name));
    CFRelease(name);
  });
}

BENCHMARK(EqualsAndHashThroughObjectLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(EqualsAndHashThroughPlatformFunctions)->Unit(benchmark::kMillisecond);
BENCHMARK(DescriptionThroughObjectLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(DescriptionThroughPlatformFunctions)->Unit(benchmark::kMillisecond);
BENCHMARK(DataPointerThroughObjectLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(DataPointerThroughPlatformFunctions)->Unit(benchmark::kMillisecond);

const bench::Compare kEqualsAndHash{
    {"Object layer overhead for Equals and Hash of two strings", "EqualsAndHashThroughObjectLayer",
     "EqualsAndHashThroughPlatformFunctions", "the direct platform calls"}};
const bench::Compare kDescription{
    {"Object layer overhead for Description", "DescriptionThroughObjectLayer",
     "DescriptionThroughPlatformFunctions", "the direct platform calls"}};
const bench::Compare kDataPointer{
    {"Object layer overhead for a bundle's DataPointerNotRetained", "DataPointerThroughObjectLayer",
     "DataPointerThroughPlatformFunctions", "the direct platform calls"}};

}  // namespace
