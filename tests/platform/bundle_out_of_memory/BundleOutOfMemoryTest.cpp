// Bundles reading their Info.plist while memory runs out. This program replaces the C++ allocation
// functions, for the platform library as for itself, so that exactly the n-th allocation of a call
// fails and the others succeed, for n = 0, 1, 2, ... until the call gets through without a failure.
// A reader that left out what it failed to make would then give a list lacking a piece, which
// failing every allocation from the n-th on cannot show (the containers around the piece fail too).
// Whatever n, a bundle gets the whole information or none is made; a permanent bundle whose first
// making failed is made whole at its next use.
#include <gtest/gtest.h>
#include <plist/plist.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <tuple>

#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/allocation/Allocation.h"

using namespace platformtest;
namespace fs = std::filesystem;

namespace {

// The n-th allocation of the program (counted from 0) fails, and it alone; StopFailing answers
// whether it did.
void FailAllocation(long n) { allocation::StartFailing(allocation::Failing::OnlyNth, n); }
using allocation::StopFailing;

// An information dictionary of a few keys, one of them "Payload", an array of `count` small
// dictionaries.
std::string InfoXml(int count) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
      "<key>CFBundleIdentifier</key><string>org.talvenor.out-of-memory</string>"
      "<key>CFBundleName</key><string>Out of memory</string><key>Payload</key><array>";
  for (int i = 0; i < count; ++i) {
    xml += "<dict><key>index</key><integer>" + std::to_string(i) + "</integer><key>name</key>" +
           "<string>item " + std::to_string(i) + "</string></dict>";
  }
  return xml + "</array></dict></plist>\n";
}

// The same list in the binary format, as the property-list library writes it.
std::string InfoBinary(int count) {
  const std::string xml = InfoXml(count);
  plist_t root = nullptr;
  plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &root);
  char* bytes = nullptr;
  uint32_t length = 0;
  plist_to_bin(root, &bytes, &length);
  std::string binary(bytes, length);
  std::free(bytes);
  plist_free(root);
  return binary;
}

// Written whole under a name of its own, then renamed: a reader in another test process sees the
// old file or the new one.
void WriteFile(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  const fs::path scratch = file.string() + "." + std::to_string(getpid());
  std::ofstream(scratch, std::ios::binary) << bytes;
  fs::rename(scratch, file);
}

Owned<CFTypeRef> ReadWhole(const fs::path& file) {
  return Adopt(CFPlatformTestCreatePropertyListFromFile(file.c_str()));
}

struct InfoCase {
  const char* name;
  std::string (*bytes)(int count);
};

const InfoCase kFormats[] = {{"Xml", InfoXml}, {"Binary", InfoBinary}};

// The failure points of one making are shared out among this many tests, so that each stays far
// within CTest's time limit under the sanitizers: test k fails allocations k, k + kShares, ...
constexpr int kShares = 10;

class BundleInfoOutOfMemory : public ::testing::TestWithParam<std::tuple<int, int>> {
 protected:
  void TearDown() override { fs::remove_all(top_); }
  const InfoCase& Format() const { return kFormats[std::get<0>(GetParam())]; }
  int Share() const { return std::get<1>(GetParam()); }
  fs::path top_ = fs::temp_directory_path() / ("bundle-oom-" + std::to_string(getpid()));
};

// Every failure point of one bundle's making: each gives no bundle, or a bundle with the whole
// information, never one whose information lacks a key or an element.
TEST_P(BundleInfoOutOfMemory, GivesNoBundleOrTheWholeInformation) {
  const fs::path folder = top_ / "Payload.bundle";
  const fs::path info = folder / "Contents" / "Info.plist";
  WriteFile(info, Format().bytes(300));
  const Owned<CFTypeRef> whole = ReadWhole(info);
  ASSERT_EQ(CFGetTypeID(whole.get()), CFDictionaryGetTypeID());
  const Owned<CFURLRef> url = PosixURL(folder.string(), true);
  const CFIndex liveBefore = CFPlatformTestLiveObjectCount();
  int withoutBundle = 0;
  for (long n = Share();; n += kShares) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " failing");
    FailAllocation(n);
    Owned<CFBundleRef> bundle = Adopt(CFBundleCreate(nullptr, url.get()));
    const bool failed = StopFailing();
    if (bundle == nullptr) {
      ASSERT_TRUE(failed) << "no bundle, though memory sufficed";
      ++withoutBundle;
    } else {
      ASSERT_TRUE(CFEqual(CFBundleGetInfoDictionary(bundle.get()), whole.get()))
          << "the bundle's information lacks a key or an element";
      EXPECT_STREQ(Utf8Of(CFBundleGetIdentifier(bundle.get())).c_str(),
                   "org.talvenor.out-of-memory");
    }
    bundle.reset();
    ASSERT_EQ(CFPlatformTestLiveObjectCount(), liveBefore) << "objects were left behind";
    if (!failed) break;
  }
  EXPECT_GT(withoutBundle, 100) << "the read failed at too few points to show anything";
}

INSTANTIATE_TEST_SUITE_P(Formats, BundleInfoOutOfMemory,
                         ::testing::Combine(::testing::Range(0, 2), ::testing::Range(0, kShares)),
                         [](const auto& info) {
                           return std::string(kFormats[std::get<0>(info.param)].name) + "_" +
                                  std::to_string(std::get<1>(info.param));
                         });

// ---------------------------------------------------------------------------------------------
// The permanent bundles, made at their first use: the first use runs in a child process of its
// own for each failure point.

enum Outcome { kWholeAfterFailure = 0, kWholeWithoutFailure = 1, kPartial = 2, kMissing = 3 };

// Runs `check` in a child with the n-th allocation failing during `firstUse`; the child's outcome.
template <class FirstUse, class Check>
int InChild(long n, FirstUse firstUse, Check check) {
  const pid_t child = fork();
  if (child == 0) {
    FailAllocation(n);
    CFBundleRef bundle = firstUse();
    const bool failed = StopFailing();
    // A bundle not made at the first use is made at the next.
    if (bundle == nullptr) bundle = firstUse();
    int outcome = kMissing;
    if (bundle != nullptr)
      outcome = !check(bundle) ? kPartial : failed ? kWholeAfterFailure : kWholeWithoutFailure;
    _exit(outcome);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

template <class FirstUse, class Check>
void EveryFailurePointOfTheFirstUse(FirstUse firstUse, Check check) {
  for (long n = 0;; ++n) {
    const int outcome = InChild(n, firstUse, check);
    ASSERT_TRUE(outcome == kWholeAfterFailure || outcome == kWholeWithoutFailure)
        << "allocation " << n << " failing at the first use: outcome " << outcome;
    if (outcome == kWholeWithoutFailure) {
      EXPECT_GT(n, 0);
      return;
    }
  }
}

// This program's own Info.plist, where the main bundle looks for it: <root>/share/<program>/.
fs::path OwnInfoPlist() {
  const fs::path program = fs::read_symlink("/proc/self/exe");
  return program.parent_path().parent_path() / "share" / program.filename() / "Info.plist";
}

TEST(PermanentBundleOutOfMemory, MainBundleIsMadeWholeAtTheNextUse) {
  const fs::path info = OwnInfoPlist();
  WriteFile(info, InfoXml(20));
  EveryFailurePointOfTheFirstUse([] { return CFBundleGetMainBundle(); },
                                 [&](CFBundleRef bundle) {
                                   const Owned<CFTypeRef> whole = ReadWhole(info);
                                   return whole != nullptr &&
                                          CFEqual(CFBundleGetInfoDictionary(bundle), whole.get());
                                 });
}

TEST(PermanentBundleOutOfMemory, CarbonBundleIsMadeWholeAtTheNextUse) {
  const CFStringRef carbon = CFSTR("com.apple.Carbon");
  EveryFailurePointOfTheFirstUse([=] { return CFBundleGetBundleWithIdentifier(carbon); },
                                 [=](CFBundleRef bundle) {
                                   CFTypeRef name = CFBundleGetValueForInfoDictionaryKey(
                                       bundle, CFSTR("CFBundleName"));
                                   return CFEqual(CFBundleGetIdentifier(bundle), carbon) &&
                                          name != nullptr && CFEqual(name, CFSTR("Carbon"));
                                 });
}

}  // namespace
