// Fuzz target for the way bundles read their Info.plist: the input is written to a bundle
// folder's Contents/Info.plist and the bundle is made from the folder, so the bytes pass the
// file reader (its size check and its refusal of anything but a regular file) before the
// property-list reader's nesting and string checks. Any bytes must give a bundle with
// information or without it; an input that leaks a platform object or releases one twice is a
// crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/CFPlatform.h"
#include "platform/CFPlatformTesting.h"

namespace {

namespace fs = std::filesystem;

// One scratch bundle for the whole run, removed when the fuzzer ends.
class ScratchBundle {
 public:
  ScratchBundle()
      : folder_(fs::temp_directory_path() / ("bundle-info-fuzz-" + std::to_string(::getpid()))) {
    fs::create_directories(folder_ / "Contents");
  }
  ~ScratchBundle() {
    std::error_code error;
    fs::remove_all(folder_, error);
  }
  ScratchBundle(const ScratchBundle&) = delete;
  ScratchBundle& operator=(const ScratchBundle&) = delete;

  const fs::path& Folder() const { return folder_; }
  fs::path InfoPlist() const { return folder_ / "Contents" / "Info.plist"; }

 private:
  fs::path folder_;
};

const ScratchBundle& Scratch() {
  static const ScratchBundle scratch;
  return scratch;
}

void Release(CFTypeRef ref) {
  if (ref != nullptr) CFRelease(ref);
}

// Everything a bundle derives from its information.
void ReadBundle(CFBundleRef bundle) {
  if (bundle == nullptr) return;
  (void)CFBundleGetIdentifier(bundle);
  CFDictionaryRef info = CFBundleGetInfoDictionary(bundle);
  if (info != nullptr) {
    (void)CFHash(info);
    Release(CFCopyDescription(info));
  }
  CFStringRef key = CFStringCreateWithCString(nullptr, "CFBundleName", kCFStringEncodingUTF8);
  (void)CFBundleGetValueForInfoDictionaryKey(bundle, key);
  Release(key);
  for (CFURLRef url : {CFBundleCopyExecutableURL(bundle), CFBundleCopyResourcesDirectoryURL(bundle),
                       CFBundleCopyPrivateFrameworksURL(bundle)}) {
    Release(url);
  }
}

void RunOne(const uint8_t* data, size_t size) {
  {
    std::ofstream file(Scratch().InfoPlist(), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const std::string folder = Scratch().Folder().string();
  CFStringRef path =
      CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(folder.data()),
                              static_cast<CFIndex>(folder.size()), kCFStringEncodingUTF8, false);
  CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, true);
  CFBundleRef bundle = CFBundleCreate(nullptr, url);
  if (bundle == nullptr) std::abort();  // the folder has Contents: it is a bundle
  ReadBundle(bundle);
  Release(bundle);
  Release(url);
  Release(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Quarantine for one input at a time: it keeps the memory of what is freed until it ends.
  CFPlatformTestSetQuarantine(true);
  const CFIndex live = CFPlatformTestLiveObjectCount();
  RunOne(data, size);
  if (CFPlatformTestLiveObjectCount() != live || CFPlatformTestDoubleReleaseCount() != 0)
    std::abort();
  CFPlatformTestSetQuarantine(false);
  return 0;
}
