// Bundles whose Info.plist is as large as allowed (4 MiB of XML), made by a process whose address
// space is limited (the CTest wrapper runs it under `ulimit -v`). The property-list library ends
// the process when an allocation fails inside it, so the platform asks for the memory a read needs
// before the library reads: each bundle is made with its whole information, or not made at all,
// and the process goes on. Not a GoogleTest program: the sanitizers' runtime cannot start under
// such a limit, and this runs in the normal build only.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

std::string BigEndian(uint64_t value, int width) {
  std::string bytes;
  for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
    bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
  return bytes;
}

// The same dictionary in the binary format, its "Payload" array of dictionaries {a = i}, as many
// as fit in 4 MiB: written here, since the library's writer would need more memory than the limit.
std::string BinaryInfo(CFIndex& count) {
  constexpr uint64_t kPerDictionary = 9 + 5 + 2 * 4 + 4;  // dictionary, integer, offsets, ref
  count = static_cast<CFIndex>((kMostBytes - 100) / kPerDictionary);
  const auto n = static_cast<uint64_t>(count);
  std::string bytes = "bplist00";
  std::vector<uint64_t> offsets;
  auto add = [&](const std::string& object) {
    offsets.push_back(bytes.size());
    bytes += object;
  };
  // 0: the root {Payload = 1}, 1: the array, 2: "Payload", 3: "a", then each dictionary and its
  // integer.
  add(std::string("\xD1") + BigEndian(2, 4) + BigEndian(1, 4));
  std::string array = std::string("\xAF\x12") + BigEndian(n, 4);
  for (uint64_t i = 0; i < n; ++i) array += BigEndian(4 + 2 * i, 4);
  add(array);
  add("\x57Payload");
  add("\x51"
      "a");
  for (uint64_t i = 0; i < n; ++i) {
    add(std::string("\xD1") + BigEndian(3, 4) + BigEndian(5 + 2 * i, 4));
    add("\x12" + BigEndian(i, 4));
  }
  const uint64_t table = bytes.size();
  for (uint64_t offset : offsets) bytes += BigEndian(offset, 4);
  bytes += std::string(6, '\0') + "\x04\x04";
  bytes += BigEndian(offsets.size(), 8) + BigEndian(0, 8) + BigEndian(table, 8);
  return bytes;
}

struct Shape {
  const char* name;
  std::string element;  // XML: the payload's element; empty: the binary list of dictionaries
  bool mustBeRead;      // small enough that the limit leaves room to read it
};

// "read", "not made" or what went wrong.
std::string Make(const fs::path& folder, const Shape& shape) {
  CFIndex count = 0;
  fs::create_directories(folder / "Contents");
  {
    std::ofstream file(folder / "Contents" / "Info.plist", std::ios::binary | std::ios::trunc);
    file << (shape.element.empty() ? BinaryInfo(count) : InfoOf(shape.element, count));
  }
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
      {"many small dictionaries, binary", "", false},
      {"long strings", "<string>" + std::string(60000, 'x') + "</string>", true},
  };
  const fs::path top = fs::temp_directory_path() / ("info-under-limit-" + std::to_string(getpid()));
  int failures = 0;
  for (const Shape& shape : shapes) {
    const std::string outcome = Make(top / "Limited.bundle", shape);
    const bool sound = outcome == "read" || (outcome == "not made" && !shape.mustBeRead);
    std::printf("%s: %s%s\n", shape.name, outcome.c_str(), sound ? "" : " (wrong)");
    std::fflush(stdout);  // seen even when a later shape ends the process
    failures += sound ? 0 : 1;
  }
  std::error_code error;
  fs::remove_all(top, error);
  return failures == 0 ? 0 : 1;
}
