// Times making a URL from text and reading its host name, through the object layer and through
// the platform's C functions directly.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/Comparison.h"
#include "corefoundation/CFURL.h"
#include "framework/core/CFStringRef.h"
#include "platform/CFPlatform.h"

namespace {

constexpr int kURLs = 10000;
constexpr const char* kURLText = "https://user@www.example.com:8443/space/weather?zone=UTC#now";

void URLHostThroughObjectLayer(benchmark::State& state) {
  const fw::String text(kURLText);
  for (auto _ : state) {
    for (int i = 0; i < kURLs; ++i) {
      auto url = CoreFoundation::CFURL::New(text);
      benchmark::DoNotOptimize(url->HostName());
    }
  }
  state.SetItemsProcessed(state.iterations() * kURLs);
}

// What the layer does underneath, by hand: the text to a platform string, the URL, the host
// back to text.
void URLHostThroughPlatformFunctions(benchmark::State& state) {
  const auto* bytes = reinterpret_cast<const UInt8*>(kURLText);
  const auto length = static_cast<CFIndex>(std::strlen(kURLText));
  for (auto _ : state) {
    for (int i = 0; i < kURLs; ++i) {
      CFStringRef string =
          CFStringCreateWithBytes(nullptr, bytes, length, kCFStringEncodingUTF8, false);
      CFURLRef url = CFURLCreateWithString(nullptr, string, nullptr);
      CFRelease(string);
      CFStringRef host = CFURLCopyHostName(url);
      char buffer[256];
      CFStringGetCString(host, buffer, sizeof buffer, kCFStringEncodingUTF8);
      benchmark::DoNotOptimize(buffer);
      CFRelease(host);
      CFRelease(url);
    }
  }
  state.SetItemsProcessed(state.iterations() * kURLs);
}

BENCHMARK(URLHostThroughObjectLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(URLHostThroughPlatformFunctions)->Unit(benchmark::kMillisecond);
const bench::Compare kURLHost{
    {"Object layer overhead for 10000 URLs made from text and asked for their host",
     "URLHostThroughObjectLayer", "URLHostThroughPlatformFunctions", "the direct platform calls"}};

}  // namespace
