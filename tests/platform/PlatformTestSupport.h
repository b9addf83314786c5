// Helpers shared by the platform tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>

#include "platform/CFPlatform.h"
#include "platform/CFPlatformTesting.h"

namespace platformtest {

struct Releaser {
  void operator()(const void* ref) const { CFRelease(ref); }
};

// Owns the one retain of a Create or Copy result.
template <class Ref>
using Owned = std::unique_ptr<std::remove_pointer_t<Ref>, Releaser>;

template <class Ref>
Owned<Ref> Adopt(Ref ref) {
  return Owned<Ref>(ref);
}

// The text of a platform string as UTF-8.
inline std::string Utf8Of(CFStringRef string) {
  const CFRange all = CFRangeMake(0, CFStringGetLength(string));
  CFIndex used = 0;
  CFStringGetBytes(string, all, kCFStringEncodingUTF8, 0, false, nullptr, 0, &used);
  std::string text(static_cast<size_t>(used), '\0');
  CFStringGetBytes(string, all, kCFStringEncodingUTF8, 0, false,
                   reinterpret_cast<UInt8*>(text.data()), used, &used);
  return text;
}

inline Owned<CFStringRef> MakeString(const std::string& utf8) {
  return Adopt(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(utf8.data()),
                                       static_cast<CFIndex>(utf8.size()), kCFStringEncodingUTF8,
                                       false));
}

inline Owned<CFMutableStringRef> MakeMutableString(const std::string& utf8, CFIndex maxLength = 0) {
  Owned<CFMutableStringRef> string = Adopt(CFStringCreateMutable(nullptr, maxLength));
  CFStringAppend(string.get(), MakeString(utf8).get());
  return string;
}

// A file URL for a POSIX path.
inline Owned<CFURLRef> PosixURL(const std::string& path, bool isDirectory) {
  return Adopt(CFURLCreateWithFileSystemPath(nullptr, MakeString(path).get(), kCFURLPOSIXPathStyle,
                                             isDirectory));
}

// The URL's path as the file system takes it, byte for byte; "" when the URL gives none.
inline std::string FileSystemPathOf(CFURLRef url) {
  char buffer[4096] = {};
  if (!CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(buffer),
                                        sizeof buffer)) {
    return "";
  }
  return buffer;
}

// A fixture whose every test must give back every platform object it made.
class GivesBackEveryObject : public ::testing::Test {
 protected:
  void SetUp() override { liveBefore_ = CFPlatformTestLiveObjectCount(); }
  void TearDown() override { EXPECT_EQ(CFPlatformTestLiveObjectCount(), liveBefore_); }

 private:
  CFIndex liveBefore_ = 0;
};

}  // namespace platformtest
