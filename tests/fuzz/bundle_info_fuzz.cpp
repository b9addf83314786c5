// Fuzz target for a bundle's Info.plist as bundles read it: the input is written to the
// Contents/Info.plist of a scratch bundle folder, and the bundle made from that folder reads it
// through the file reader (its size, nesting and string checks) and uses what it found (the
// identifier, the executable's name). Whatever the bytes, the bundle is made; its information
// is the same as the in-memory reader gives for the same bytes; and nothing leaks or is released
// twice.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/CFPlatform.h"
#include "platform/CFPlatformTesting.h"

namespace {

void Release(CFTypeRef ref) {
  if (ref != nullptr) CFRelease(ref);
}

// <tmp>/bundle-info-fuzz-XXXXXX/Fuzzed.bundle/Contents/, made once and removed at exit.
class ScratchBundle {
 public:
  ScratchBundle() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bundle-info-fuzz-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    top_ = pattern;
    folder_ = top_ / "Fuzzed.bundle";
    std::filesystem::create_directories(folder_ / "Contents" / "MacOS");
  }
  ~ScratchBundle() {
    std::error_code error;
    std::filesystem::remove_all(top_, error);
  }
  ScratchBundle(const ScratchBundle&) = delete;
  ScratchBundle& operator=(const ScratchBundle&) = delete;

  std::string Folder() const { return folder_.string(); }
  std::string InfoPlist() const { return (folder_ / "Contents" / "Info.plist").string(); }

  void Write(const uint8_t* data, size_t size) const {
    const int fd = ::open(InfoPlist().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) std::abort();
    for (size_t done = 0; done < size;) {
      const ssize_t wrote = ::write(fd, data + done, size - done);
      if (wrote <= 0) std::abort();
      done += static_cast<size_t>(wrote);
    }
    ::close(fd);
  }

 private:
  std::filesystem::path top_;
  std::filesystem::path folder_;
};

void RunOne(const ScratchBundle& scratch, const uint8_t* data, size_t size) {
  scratch.Write(data, size);
  const std::string folder = scratch.Folder();
  CFStringRef path =
      CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(folder.data()),
                              static_cast<CFIndex>(folder.size()), kCFStringEncodingUTF8, false);
  CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, true);
  CFBundleRef bundle = CFBundleCreate(nullptr, url);
  if (bundle == nullptr) std::abort();  // the folder is a bundle, whatever its Info.plist says

  // The file reader and the in-memory reader agree.
  CFDictionaryRef info = CFBundleGetInfoDictionary(bundle);
  CFTypeRef fromMemory = CFPlatformTestCreatePropertyList(data, static_cast<CFIndex>(size));
  const bool memoryGaveDictionary = CFGetTypeID(fromMemory) == CFDictionaryGetTypeID();
  if ((info != nullptr) != memoryGaveDictionary) std::abort();
  if (info != nullptr && !CFEqual(info, fromMemory)) std::abort();
  Release(fromMemory);

  CFStringRef identifier = CFBundleGetIdentifier(bundle);
  if (identifier != nullptr && CFGetTypeID(identifier) != CFStringGetTypeID()) std::abort();
  Release(CFBundleCopyExecutableURL(bundle));
  Release(CFBundleCopyResourcesDirectoryURL(bundle));
  Release(CFBundleCopyBundleURL(bundle));
  Release(bundle);
  Release(url);
  Release(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ScratchBundle scratch;
  // Quarantine for one input at a time: it keeps the memory of what is freed until it ends.
  CFPlatformTestSetQuarantine(true);
  const CFIndex live = CFPlatformTestLiveObjectCount();
  RunOne(scratch, data, size);
  if (CFPlatformTestLiveObjectCount() != live || CFPlatformTestDoubleReleaseCount() != 0)
    std::abort();
  CFPlatformTestSetQuarantine(false);
  return 0;
}
