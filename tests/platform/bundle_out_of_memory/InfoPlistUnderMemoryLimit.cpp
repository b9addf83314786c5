// Bundles whose Info.plist is as large as allowed (4 MiB of XML), made by a process whose address
// space is limited (the CTest wrapper runs it under `ulimit -v`). The property-list library ends
// the process when an allocation fails inside it, so the platform asks for the memory a read needs
// before the library reads: each bundle is made with its whole information, or not made at all,
// and the process goes on. Not a GoogleTest program: the sanitizers' runtime cannot start under
// such a limit, and this runs in the normal build only.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/CFPlatform.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kMostBytes = size_t{4} << 20;

// An information dictionary whose "Payload" array repeats `element` until the file is 4 MiB.
std::string InfoOf(const std::string& element, CFIndex& count) {
  const std::string head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
      "<key>Payload</key><array>";
  const std::string tail = "</array></dict></plist>\n";
  std::string xml = head;
  count = 0;
  while (xml.size() + element.size() + tail.size() <= kMostBytes) {
    xml += element;
    ++count;
  }
  return xml + tail;
}

struct Shape {
  const char* name;
  std::string element;
  bool mustBeRead;  // small enough that the limit leaves room to read it
};

// "read", "not made" or what went wrong.
std::string Make(const fs::path& folder, const Shape& shape) {
  CFIndex count = 0;
  fs::create_directories(folder / "Contents");
  std::ofstream(folder / "Contents" / "Info.plist", std::ios::binary)
      << InfoOf(shape.element, count);
  const std::string path = folder.string();
  CFStringRef text = CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
  CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, text, kCFURLPOSIXPathStyle, true);
  CFRelease(text);
  CFBundleRef bundle = CFBundleCreate(nullptr, url);
  CFRelease(url);
  if (bundle == nullptr) return "not made";
  auto payload =
      static_cast<CFArrayRef>(CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("Payload")));
  const bool whole =
      CFGetTypeID(payload) == CFArrayGetTypeID() && CFArrayGetCount(payload) == count;
  CFRelease(bundle);
  return whole ? "read" : "made without its whole information";
}

}  // namespace

int main() {
  const Shape shapes[] = {
      {"many small nodes", "<true/>", false},
      {"many small dictionaries", "<dict><key>a</key><integer>1</integer></dict>", false},
      {"long strings", "<string>" + std::string(60000, 'x') + "</string>", true},
  };
  const fs::path top = fs::temp_directory_path() / ("info-under-limit-" + std::to_string(getpid()));
  int failures = 0;
  for (const Shape& shape : shapes) {
    const std::string outcome = Make(top / "Limited.bundle", shape);
    const bool sound = outcome == "read" || (outcome == "not made" && !shape.mustBeRead);
    std::printf("%s: %s%s\n", shape.name, outcome.c_str(), sound ? "" : " (wrong)");
    failures += sound ? 0 : 1;
  }
  std::error_code error;
  fs::remove_all(top, error);
  return failures == 0 ? 0 : 1;
}
