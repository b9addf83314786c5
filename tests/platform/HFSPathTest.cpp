// HFS paths as file URLs. In an HFS path "::" climbs one folder; the URL says where that leads
// without a "..", which the kernel would resolve after following a symbolic link (or not at all
// through a missing folder).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/platform/PlatformTestSupport.h"

using namespace platformtest;
namespace fs = std::filesystem;

namespace {

Owned<CFURLRef> HFSURL(const std::string& path, bool isDirectory) {
  return Adopt(CFURLCreateWithFileSystemPath(nullptr, MakeString(path).get(), kCFURLHFSPathStyle,
                                             isDirectory));
}

struct HFSCase {
  const char* name;
  const char* hfs;
  bool isDirectory;
  const char* text;  // CFURLGetString: relative to the working folder for a relative path
  friend void PrintTo(const HFSCase& c, std::ostream* os) { *os << c.name; }
};

class PlatformHFSPaths : public ::testing::TestWithParam<HFSCase> {};

TEST_P(PlatformHFSPaths, EmptyComponentsClimbInTheText) {
  const HFSCase& c = GetParam();
  Owned<CFURLRef> url = HFSURL(c.hfs, c.isDirectory);
  ASSERT_NE(url, nullptr);
  EXPECT_EQ(Utf8Of(CFURLGetString(url.get())), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PlatformHFSPaths,
    ::testing::Values(HFSCase{"OneClimb", "Disk:a:b::c:d", false, "file:///a/c/d"},
                      HFSCase{"TwoClimbsInARow", "Disk:a:b:::c", false, "file:///c"},
                      HFSCase{"ClimbsApart", "Disk:a::b:x::c", false, "file:///b/c"},
                      HFSCase{"ClimbPastTheRoot", "Disk::a", false, "file:///a"},
                      HFSCase{"ClimbsFarPastTheRoot", "Disk:a:::::b", false, "file:///b"},
                      HFSCase{"TrailingColonIsAFolder", "Disk:a:b:", false, "file:///a/b/"},
                      HFSCase{"TrailingClimb", "Disk:a:b::", false, "file:///a/"},
                      HFSCase{"TrailingClimbToTheRoot", "Disk:a::", false, "file:///"},
                      HFSCase{"SlashInANameThenClimb", "Disk:a/b:c::d", true, "file:///a%3Ab/d/"},
                      HFSCase{"RelativeClimbInside", ":a:b::c", false, "a/c"},
                      HFSCase{"RelativeClimbBackToTheStart", ":a::b", false, "b"},
                      HFSCase{"RelativeClimbAboveTheStart", ":a:::b", false, "../b"},
                      HFSCase{"RelativeParent", "::", false, "../"},
                      HFSCase{"RelativeTwoUpThenDown", ":::a:", false, "../../a/"},
                      HFSCase{"RelativeBackToTheStartFolder", ":a::", false, "./"}),
    [](const auto& info) { return std::string(info.param.name); });

// Through a symbolic link the kernel's ".." would lead into the link's target's parent; the HFS
// path means the folder that holds the link.
TEST(PlatformHFSPathsOnDisk, ClimbFromASymbolicLinkStaysBesideIt) {
  const fs::path scratch = fs::temp_directory_path() / ("hfs-" + std::to_string(getpid()));
  fs::remove_all(scratch);
  fs::create_directories(scratch / "here" / "c");
  fs::create_directories(scratch / "elsewhere" / "target");
  fs::create_directory_symlink(scratch / "elsewhere" / "target", scratch / "here" / "link");
  std::string hfs = "Disk";
  for (const fs::path& part : fs::relative(scratch / "here", "/")) hfs += ":" + part.string();
  Owned<CFURLRef> url = HFSURL(hfs + ":link::c", true);
  EXPECT_EQ(FileSystemPathOf(url.get()), (scratch / "here" / "c").string());
  EXPECT_TRUE(fs::is_directory(FileSystemPathOf(url.get())));
  // A missing folder on the way does not matter either.
  url = HFSURL(hfs + ":missing::c", true);
  EXPECT_EQ(FileSystemPathOf(url.get()), (scratch / "here" / "c").string());
  fs::remove_all(scratch);
}

}  // namespace
