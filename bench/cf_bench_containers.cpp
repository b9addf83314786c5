// Times the platform's containers through the object layer, through the C functions and, for
// scale, the standard containers, on 100,000 string keys and 100,000 array elements.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/Comparison.h"
#include "corefoundation/CFMutableArray.h"
#include "corefoundation/CFMutableDictionary.h"
#include "corefoundation/CFString.h"
#include "platform/CFPlatform.h"

namespace {

// The count of keys, of array elements and of items per iteration in every benchmark here.
constexpr int kCount = 100000;

// Texts "key-0" to "key-99999", all distinct, so each set adds a new entry. Each call builds a
// fresh vector, which lets stored keys and probes come from separate calls.
std::vector<std::string> KeyTexts() {
  std::vector<std::string> texts;
  texts.reserve(kCount);
  for (int i = 0; i < kCount; ++i) texts.push_back("key-" + std::to_string(i));
  return texts;
}

// Platform strings for the keys; made twice, so that lookups use keys equal to, not identical
// with, the stored ones.
std::vector<CFStringRef> PlatformKeys() {
  // Each string comes back with a retain the caller owns; ReleaseAll gives those back.
  std::vector<CFStringRef> keys;
  for (const std::string& text : KeyTexts()) {
    keys.push_back(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                                           static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8,
                                           false));
  }
  return keys;
}

void ReleaseAll(const std::vector<CFStringRef>& refs) {
  for (CFStringRef ref : refs) CFRelease(ref);
}

// A number holding 1, owned by the caller. It is the one value stored under every key.
CFNumberRef One() {
  const int one = 1;
  return CFNumberCreate(nullptr, kCFNumberIntType, &one);
}

void DictionaryThroughObjectLayer(benchmark::State& state) {
  using namespace CoreFoundation;
  // Stored keys and probes are separate objects with equal text, as in the platform version, so
  // each lookup has to compare text.
  std::vector<std::shared_ptr<CFType>> stored, probes;
  for (const std::string& text : KeyTexts()) {
    stored.push_back(CFString::New(text));
    probes.push_back(CFString::New(text));
  }
  const CFNumberRef one = One();
  const std::shared_ptr<CFType> value = CFType::NewObject(one, true, 0);
  for (auto _ : state) {
    // Made anew in each iteration, so every pass inserts 100,000 keys into an empty dictionary
    // rather than overwriting earlier entries.
    auto dictionary = CFMutableDictionary::New();
    // The two-argument Value stores the pair; the one-argument Value on the next line reads it
    // back.
    for (const auto& key : stored) dictionary->Value(key, value);
    for (const auto& key : probes) benchmark::DoNotOptimize(dictionary->Value(key));
  }
  // Items count keys, each set once and looked up once: 5 iterations report 500,000 items.
  state.SetItemsProcessed(state.iterations() * kCount);
}

void DictionaryThroughPlatformFunctions(benchmark::State& state) {
  const std::vector<CFStringRef> stored = PlatformKeys();
  const std::vector<CFStringRef> probes = PlatformKeys();
  const CFNumberRef one = One();
  for (auto _ : state) {
    // Capacity 0 sets no limit. The type callbacks retain each key and value, so the dictionary
    // holds its own retains and gives them back when released below.
    CFMutableDictionaryRef dictionary = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    for (CFStringRef key : stored) CFDictionarySetValue(dictionary, key, one);
    for (CFStringRef key : probes) benchmark::DoNotOptimize(CFDictionaryGetValue(dictionary, key));
    CFRelease(dictionary);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
  // Released only after the timed loop, so the cleanup is not measured.
  ReleaseAll(stored);
  ReleaseAll(probes);
  CFRelease(one);
}

void DictionaryThroughStandardMap(benchmark::State& state) {
  const std::vector<std::string> stored = KeyTexts();
  const std::vector<std::string> probes = KeyTexts();
  for (auto _ : state) {
    // Rebuilt each iteration to match the platform versions; the probes are separate string
    // copies, so each find hashes and compares text.
    std::unordered_map<std::string, int> map;
    for (const std::string& key : stored) map[key] = 1;
    for (const std::string& key : probes) benchmark::DoNotOptimize(map.find(key));
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void ArrayThroughObjectLayer(benchmark::State& state) {
  using namespace CoreFoundation;
  // One element appended 100,000 times, so the array holds that many references to the same
  // object.
  const std::shared_ptr<CFType> element = CFString::New("element");
  for (auto _ : state) {
    auto array = CFMutableArray::New(0);
    for (int i = 0; i < kCount; ++i) array->Append(element);
    for (CFIndex i = 0; i < kCount; ++i) benchmark::DoNotOptimize(array->Value(i));
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void ArrayThroughPlatformFunctions(benchmark::State& state) {
  const CFStringRef element = CFSTR("element");
  for (auto _ : state) {
    // The type callbacks retain on every append, so releasing the array gives back 100,000 retains
    // of the constant string.
    CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (int i = 0; i < kCount; ++i) CFArrayAppendValue(array, element);
    for (CFIndex i = 0; i < kCount; ++i) {
      benchmark::DoNotOptimize(CFArrayGetValueAtIndex(array, i));
    }
    CFRelease(array);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void ArrayThroughStandardVector(benchmark::State& state) {
  // Stored with no retain at all, so this measures only the vector's own work.
  const void* element = CFSTR("element");
  for (auto _ : state) {
    std::vector<const void*> array;
    for (int i = 0; i < kCount; ++i) array.push_back(element);
    for (size_t i = 0; i < array.size(); ++i) benchmark::DoNotOptimize(array[i]);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

BENCHMARK(DictionaryThroughObjectLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(DictionaryThroughPlatformFunctions)->Unit(benchmark::kMillisecond);
BENCHMARK(DictionaryThroughStandardMap)->Unit(benchmark::kMillisecond);
BENCHMARK(ArrayThroughObjectLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(ArrayThroughPlatformFunctions)->Unit(benchmark::kMillisecond);
BENCHMARK(ArrayThroughStandardVector)->Unit(benchmark::kMillisecond);

// main prints measured time divided by reference time and skips a pair when a filter left either
// one out.
const bench::Compare kDictionaryLayer{
    {"Object layer overhead for 100000 dictionary keys set and looked up",
     "DictionaryThroughObjectLayer", "DictionaryThroughPlatformFunctions",
     "the direct platform calls"}};
const bench::Compare kDictionaryPlatform{
    {"Platform dictionary for 100000 string keys set and looked up",
     "DictionaryThroughPlatformFunctions", "DictionaryThroughStandardMap", "std::unordered_map"}};
const bench::Compare kArrayLayer{{"Object layer overhead for 100000 array appends and reads",
                                  "ArrayThroughObjectLayer", "ArrayThroughPlatformFunctions",
                                  "the direct platform calls"}};
const bench::Compare kArrayPlatform{{"Platform array for 100000 appends and reads",
                                     "ArrayThroughPlatformFunctions", "ArrayThroughStandardVector",
                                     "std::vector"}};

}  // namespace
