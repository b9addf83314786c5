// Fuzz target for the platform's URL reader: the input is URL text (and, after a line feed, a
// reference to resolve against it). Every function that reads a URL runs over the result, and
// an input that leaks a platform object or releases one twice is a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/CFPlatform.h"
#include "platform/CFPlatformTesting.h"

namespace {

CFStringRef NewString(std::string_view text) {
  return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                                 static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8, false);
}

void Release(CFTypeRef ref) {
  if (ref != nullptr) CFRelease(ref);
}

void ReadEverything(CFURLRef url) {
  if (url == nullptr) return;
  CFStringRef leaveEscaped = NewString("&=");
  for (CFStringRef part :
       {CFURLCopyHostName(url), CFURLCopyNetLocation(url), CFURLCopyPassword(url),
        CFURLCopyQueryString(url, nullptr), CFURLCopyQueryString(url, leaveEscaped),
        CFURLCopyScheme(url), CFURLCopyUserName(url), CFCopyDescription(url)}) {
    Release(part);
  }
  Release(leaveEscaped);
  (void)CFURLGetString(url);
  (void)CFURLGetBaseURL(url);
  (void)CFURLCanBeDecomposed(url);
  (void)CFURLGetPortNumber(url);
  (void)CFHash(url);
  UInt8 buffer[64];
  (void)CFURLGetFileSystemRepresentation(url, true, buffer, sizeof buffer);
  (void)CFURLGetFileSystemRepresentation(url, false, buffer, sizeof buffer);
  CFURLRef absolute = CFURLCopyAbsoluteURL(url);
  if (absolute != nullptr && CFEqual(absolute, url) != CFEqual(url, absolute)) std::abort();
  Release(absolute);
}

void RunOne(std::string_view input) {
  const size_t newline = input.find('\n');
  const std::string_view first = input.substr(0, newline);
  CFStringRef text = NewString(first);
  if (text == nullptr) return;
  CFURLRef url = CFURLCreateWithString(nullptr, text, nullptr);
  ReadEverything(url);
  if (newline != std::string_view::npos) {
    CFStringRef reference = NewString(input.substr(newline + 1));
    CFURLRef relative = CFURLCreateWithString(nullptr, reference, url);
    ReadEverything(relative);
    Release(relative);
    Release(reference);
  }
  for (CFURLPathStyle style : {kCFURLPOSIXPathStyle, kCFURLHFSPathStyle}) {
    CFURLRef file = CFURLCreateWithFileSystemPath(nullptr, text, style, first.size() % 2 == 0);
    ReadEverything(file);
    Release(file);
  }
  Release(url);
  Release(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Quarantine for one input at a time: it keeps the memory of what is freed until it ends.
  CFPlatformTestSetQuarantine(true);
  const CFIndex live = CFPlatformTestLiveObjectCount();
  RunOne(std::string_view(reinterpret_cast<const char*>(data), size));
  if (CFPlatformTestLiveObjectCount() != live || CFPlatformTestDoubleReleaseCount() != 0)
    std::abort();
  CFPlatformTestSetQuarantine(false);
  return 0;
}
