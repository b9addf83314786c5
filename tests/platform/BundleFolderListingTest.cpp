// The bundles of a folder: listed in name order whatever order the file system hands the entries
// out in, and the listing gets past entries it cannot look into (a symbolic-link loop, a dangling
// link, a FIFO, a folder it may not read) without raising, blocking or stopping early.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/CFPlatformTesting.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/FilePermissions.h"

using namespace platformtest;
namespace fs = std::filesystem;

namespace {

class BundleFolderListing : public ::testing::Test {
 protected:
  void SetUp() override {
    liveBefore_ = CFPlatformTestLiveObjectCount();
    folder_ = fs::temp_directory_path() / ("bundle-listing-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // What was made unreadable must be readable again before it can be removed; the folder
    // locked last may hold the others.
    std::error_code error;
    for (auto locked = locked_.rbegin(); locked != locked_.rend(); ++locked) {
      fs::permissions(*locked, fs::perms::owner_all, error);
    }
    fs::remove_all(folder_, error);
    EXPECT_EQ(CFPlatformTestLiveObjectCount(), liveBefore_);
  }

  // A bundle folder named `name` whose information gives it the identifier "org.test.<name>".
  fs::path AddBundle(const std::string& name) {
    const fs::path bundle = folder_ / name;
    fs::create_directories(bundle / "Contents");
    std::ofstream(bundle / "Contents" / "Info.plist")
        << "<?xml version=\"1.0\"?><plist><dict><key>CFBundleIdentifier</key><string>org.test."
        << name << "</string></dict></plist>";
    return bundle;
  }

  void Lock(const fs::path& path) {
    locked_.push_back(path);
    fs::permissions(path, fs::perms::none);
  }

  // The identifiers of the bundles the platform lists, in its order; "(none)" for a bundle
  // without information, and a single "(no array)" when it gives no array.
  std::vector<std::string> Listed() const {
    const Owned<CFURLRef> url = PosixURL(folder_.string(), true);
    const auto bundles = Adopt(CFBundleCreateBundlesFromDirectory(nullptr, url.get(), nullptr));
    if (!bundles) return {"(no array)"};
    std::vector<std::string> identifiers;
    for (CFIndex i = 0; i < CFArrayGetCount(bundles.get()); ++i) {
      auto bundle =
          static_cast<CFBundleRef>(const_cast<void*>(CFArrayGetValueAtIndex(bundles.get(), i)));
      const CFStringRef identifier = CFBundleGetIdentifier(bundle);
      identifiers.push_back(identifier ? Utf8Of(identifier) : "(none)");
    }
    return identifiers;
  }

  fs::path folder_;

 private:
  CFIndex liveBefore_ = 0;
  std::vector<fs::path> locked_;
};

// Enough bundles that a listing in the file system's own order is all but never sorted by luck.
TEST_F(BundleFolderListing, BundlesComeInNameOrder) {
  for (const char* name : {"m.bundle", "B.bundle", "z.bundle", "a.bundle", "k.bundle", "a b.bundle",
                           "Z.bundle", "q.bundle", "c.app", "a0.bundle"}) {
    AddBundle(name);
  }
  // Byte order: capitals before small letters, a space before letters and digits.
  EXPECT_EQ(Listed(),
            (std::vector<std::string>{
                "org.test.B.bundle", "org.test.Z.bundle", "org.test.a b.bundle",
                "org.test.a.bundle", "org.test.a0.bundle", "org.test.c.app", "org.test.k.bundle",
                "org.test.m.bundle", "org.test.q.bundle", "org.test.z.bundle"}));
}

TEST_F(BundleFolderListing, EntriesThatCannotBeLookedIntoAreSkipped) {
  AddBundle("first.bundle");
  AddBundle("last.bundle");
  fs::create_symlink("Self.bundle", folder_ / "Self.bundle");  // a link to itself
  fs::create_symlink("Ping.bundle", folder_ / "Pong.bundle");  // two links to each other
  fs::create_symlink("Pong.bundle", folder_ / "Ping.bundle");
  fs::create_directories(folder_ / "Inner.bundle");  // its Contents is a link to itself
  fs::create_symlink("Contents", folder_ / "Inner.bundle" / "Contents");
  fs::create_symlink("Missing.bundle", folder_ / "Dangling.bundle");
  ASSERT_EQ(::mkfifo((folder_ / "Pipe.bundle").c_str(), 0600), 0);
  // A bundle whose information is a FIFO is listed without information, not waited for.
  const fs::path waiting = AddBundle("middle.bundle");
  fs::remove(waiting / "Contents" / "Info.plist");
  ASSERT_EQ(::mkfifo((waiting / "Contents" / "Info.plist").c_str(), 0600), 0);

  EXPECT_EQ(Listed(),
            (std::vector<std::string>{"org.test.first.bundle", "org.test.last.bundle", "(none)"}));
}

// Permissions stop nothing for root, so the listings are made where they bind root too.
TEST_F(BundleFolderListing, UnreadableEntriesAreSkippedAndAnUnreadableFolderGivesNoArray) {
  AddBundle("first.bundle");
  Lock(AddBundle("locked.bundle"));                              // cannot be looked into
  Lock(AddBundle("noinfo.bundle") / "Contents" / "Info.plist");  // listed, without information
  AddBundle("last.bundle");
  fw::testing::WithFilePermissionsEnforced([this] {
    EXPECT_EQ(Listed(), (std::vector<std::string>{"org.test.first.bundle", "org.test.last.bundle",
                                                  "(none)"}));
  });
  Lock(folder_);
  fw::testing::WithFilePermissionsEnforced(
      [this] { EXPECT_EQ(Listed(), std::vector<std::string>{"(no array)"}); });
}

}  // namespace
