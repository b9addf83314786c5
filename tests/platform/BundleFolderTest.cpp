/*
 * Tests how the platform makes bundles from folders. It covers a fixture bundle's information of
 * every property-list type and the locations derived from it, which folders count as bundles, and
 * listing a folder's bundles with and without an extension filter. Scratch bundles whose
 * Info.plist is hostile, a FIFO or names an executable outside the bundle come next, then the main
 * bundle's installed layout. The fixture records the live-object count before each test and
 * expects it back after, so every object a test copies or creates must be released.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/CFPlatformTesting.h"
#include "tests/platform/PlatformTestSupport.h"

using namespace platformtest;
namespace fs = std::filesystem;

namespace {

// The tests below expect this folder to hold exactly one bundle, Sample.bundle, beside a folder
// named Plain that is not one.
const fs::path kBundles = fs::path(PLATFORM_TEST_FIXTURES) / "Bundles";

Owned<CFURLRef> FileURL(const fs::path& path) { return PosixURL(path.string(), true); }

// Adopt owns the created bundle and releases it at scope end; a folder that is not a bundle gives
// an empty result that compares equal to nullptr.
Owned<CFBundleRef> BundleAt(const fs::path& folder) {
  return Adopt(CFBundleCreate(nullptr, FileURL(folder).get()));
}

// The value belongs to the bundle and is not released here, while the key string from MakeString
// lives only until the lookup ends.
CFTypeRef Info(CFBundleRef bundle, const char* key) {
  return CFBundleGetValueForInfoDictionaryKey(bundle, MakeString(key).get());
}

class PlatformBundleFolders : public ::testing::Test {
 protected:
  void SetUp() override { liveBefore_ = CFPlatformTestLiveObjectCount(); }
  void TearDown() override { EXPECT_EQ(CFPlatformTestLiveObjectCount(), liveBefore_); }

  // A scratch bundle folder whose Info.plist holds `bytes`.
  fs::path ScratchBundle(const std::string& bytes) {
    // Named by process ID so that test processes running at once do not share a folder; a second
    // call in one test overwrites the same folder.
    scratch_ = fs::temp_directory_path() / ("bundle-test-" + std::to_string(getpid()));
    fs::create_directories(scratch_ / "Contents");
    std::ofstream(scratch_ / "Contents" / "Info.plist", std::ios::binary) << bytes;
    return scratch_;
  }
  // Removal runs in the destructor, after TearDown's live-count check, and the error_code keeps a
  // failed removal from throwing out of it.
  ~PlatformBundleFolders() override {
    std::error_code error;
    if (!scratch_.empty()) fs::remove_all(scratch_, error);
  }

 private:
  CFIndex liveBefore_ = 0;
  fs::path scratch_;
};

TEST_F(PlatformBundleFolders, FolderBundleReadsEveryInformationType) {
  auto bundle = BundleAt(kBundles / "Sample.bundle");
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(CFGetTypeID(bundle.get()), CFBundleGetTypeID());
  EXPECT_EQ(Utf8Of(CFBundleGetIdentifier(bundle.get())), "org.talvenor.sample");
  // A non-ASCII name, so the value must come through decoded as UTF-8.
  EXPECT_EQ(Utf8Of(static_cast<CFStringRef>(Info(bundle.get(), "CFBundleName"))), "Sämple");
  int64_t count = 0;
  CFNumberGetValue(static_cast<CFNumberRef>(Info(bundle.get(), "Count")), kCFNumberSInt64Type,
                   &count);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(CFGetTypeID(Info(bundle.get(), "Ratio")), CFNumberGetTypeID());
  EXPECT_EQ(Info(bundle.get(), "Enabled"), kCFBooleanTrue);
  EXPECT_EQ(CFGetTypeID(Info(bundle.get(), "Released")), CFDateGetTypeID());
  EXPECT_EQ(CFDataGetLength(static_cast<CFDataRef>(Info(bundle.get(), "Blob"))), 3);
  EXPECT_EQ(CFArrayGetCount(static_cast<CFArrayRef>(Info(bundle.get(), "Languages"))), 2);
  EXPECT_EQ(CFGetTypeID(Info(bundle.get(), "Nested")), CFDictionaryGetTypeID());
  EXPECT_EQ(Info(bundle.get(), "Missing"), nullptr);
  // The dictionary handed out is the bundle's own, the same at every call.
  CFDictionaryRef info = CFBundleGetInfoDictionary(bundle.get());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(CFBundleGetInfoDictionary(bundle.get()), info);
  // Pins the fixture at ten keys, so a key dropped while reading shows up here even if it is not
  // read above.
  EXPECT_EQ(CFDictionaryGetCount(info), 10);
  // A folder's bundle has no loaded code.
  EXPECT_FALSE(CFBundleLoadExecutable(bundle.get()));
  // Even a name the platform itself defines gives null, since the bundle has loaded no code.
  EXPECT_EQ(CFBundleGetFunctionPointerForName(bundle.get(), CFSTR("CFRetain")), nullptr);
}

TEST_F(PlatformBundleFolders, FolderBundleLocations) {
  const fs::path folder = kBundles / "Sample.bundle";
  auto bundle = BundleAt(folder);
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(FileSystemPathOf(Adopt(CFBundleCopyBundleURL(bundle.get())).get()), folder.string());
  EXPECT_EQ(FileSystemPathOf(Adopt(CFBundleCopyExecutableURL(bundle.get())).get()),
            (folder / "Contents" / "MacOS" / "sample").string());
  EXPECT_EQ(FileSystemPathOf(Adopt(CFBundleCopyResourcesDirectoryURL(bundle.get())).get()),
            (folder / "Contents" / "Resources").string());
  // The fixture has no Contents/Frameworks.
  EXPECT_EQ(CFBundleCopyPrivateFrameworksURL(bundle.get()), nullptr);
  // Each location function also gives null for a null bundle rather than failing.
  for (auto copy : {CFBundleCopyBundleURL, CFBundleCopyExecutableURL,
                    CFBundleCopyResourcesDirectoryURL, CFBundleCopyPrivateFrameworksURL}) {
    EXPECT_EQ(copy(nullptr), nullptr);
  }
}

TEST_F(PlatformBundleFolders, OnlyFoldersWithContentsAreBundles) {
  // None of these is a bundle: a folder without Contents, a path that does not exist, a null URL
  // and a URL that is not a file.
  EXPECT_EQ(BundleAt(kBundles / "Plain"), nullptr);
  EXPECT_EQ(BundleAt(kBundles / "Missing.bundle"), nullptr);
  EXPECT_EQ(CFBundleCreate(nullptr, nullptr), nullptr);
  auto web = Adopt(CFURLCreateWithString(nullptr, CFSTR("https://example.com/x.bundle"), nullptr));
  EXPECT_EQ(CFBundleCreate(nullptr, web.get()), nullptr);
}

TEST_F(PlatformBundleFolders, BundlesFromAFolderInNameOrder) {
  // A null type lists every bundle, "bundle" filters by extension, and "app" must give an empty
  // array rather than null; only a missing folder gives null.
  auto all = Adopt(CFBundleCreateBundlesFromDirectory(nullptr, FileURL(kBundles).get(), nullptr));
  ASSERT_NE(all, nullptr);
  ASSERT_EQ(CFArrayGetCount(all.get()), 1);
  auto sample = static_cast<CFBundleRef>(const_cast<void*>(CFArrayGetValueAtIndex(all.get(), 0)));
  EXPECT_EQ(Utf8Of(CFBundleGetIdentifier(sample)), "org.talvenor.sample");
  auto typed =
      Adopt(CFBundleCreateBundlesFromDirectory(nullptr, FileURL(kBundles).get(), CFSTR("bundle")));
  EXPECT_EQ(CFArrayGetCount(typed.get()), 1);
  auto none =
      Adopt(CFBundleCreateBundlesFromDirectory(nullptr, FileURL(kBundles).get(), CFSTR("app")));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(CFArrayGetCount(none.get()), 0);
  EXPECT_EQ(
      CFBundleCreateBundlesFromDirectory(nullptr, FileURL(kBundles / "Missing").get(), nullptr),
      nullptr);
}

// An Info.plist nested 100,000 levels deep once overflowed the stack of the property-list
// library; now the bundle is made, without information.
TEST_F(PlatformBundleFolders, HostileInfoPlistGivesBundleWithoutInformation) {
  std::string deep = "<?xml version=\"1.0\"?><plist>";
  // The tags are never closed, so the document is malformed as well as deep.
  for (int i = 0; i < 100000; ++i) deep += "<array>";
  auto bundle = BundleAt(ScratchBundle(deep));
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(CFBundleGetInfoDictionary(bundle.get()), nullptr);
  EXPECT_EQ(CFBundleGetIdentifier(bundle.get()), nullptr);
  // With no information there is no identifier and no executable URL either, yet the bundle itself
  // is still made.
  EXPECT_EQ(CFBundleCopyExecutableURL(bundle.get()), nullptr);
}

TEST_F(PlatformBundleFolders, InfoPlistThatIsAFifoIsNotWaitedFor) {
  const fs::path folder = ScratchBundle("");
  const fs::path info = folder / "Contents" / "Info.plist";
  fs::remove(info);
  // Reading a FIFO with no writer would block, so the test hangs if the platform opens it instead
  // of refusing it.
  ASSERT_EQ(mkfifo(info.c_str(), 0600), 0);
  auto bundle = BundleAt(folder);
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(CFBundleGetInfoDictionary(bundle.get()), nullptr);
}

// The executable a bundle names is a file inside its MacOS folder, never a path out of it.
TEST_F(PlatformBundleFolders, ExecutableNameCannotLeaveTheBundle) {
  const fs::path folder = ScratchBundle(
      "<?xml version=\"1.0\"?><plist><dict><key>CFBundleExecutable</key>"
      "<string>../Info.plist</string></dict></plist>");
  auto bundle = BundleAt(folder);
  ASSERT_NE(bundle, nullptr);
  // The information must have been read, so the null URL below comes from the name climbing out of
  // MacOS and not from missing information.
  ASSERT_NE(CFBundleGetInfoDictionary(bundle.get()), nullptr);
  EXPECT_EQ(CFBundleCopyExecutableURL(bundle.get()), nullptr);
}

// The program's own bundle keeps its installed layout: resources in share/<program>/ beside bin/.
TEST_F(PlatformBundleFolders, MainBundleLocations) {
  CFBundleRef main = CFBundleGetMainBundle();
  const fs::path executable = fs::read_symlink("/proc/self/exe");
  // The test program is expected in bin/, so the bundle's root is two levels above the executable.
  const fs::path root = executable.parent_path().parent_path();
  EXPECT_EQ(FileSystemPathOf(Adopt(CFBundleCopyExecutableURL(main)).get()), executable.string());
  EXPECT_EQ(FileSystemPathOf(Adopt(CFBundleCopyBundleURL(main)).get()), root.string());
  EXPECT_EQ(FileSystemPathOf(Adopt(CFBundleCopyResourcesDirectoryURL(main)).get()),
            (root / "share" / "platform_tests").string());
  CFDictionaryRef info = CFBundleGetInfoDictionary(main);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(CFBundleGetInfoDictionary(main), info);
}

}  // namespace
