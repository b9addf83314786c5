/*
 * Checks how GetFolderItem turns paths and URLs into items and how URLPath turns items back into
 * URLs. The URL table sets which forms give an item: only file URLs with no host or with localhost
 * and an absolute path, percent-decoded, with the query and fragment dropped. The round-trip tests
 * go from native path to URL and back, and resolve relative shell paths against the working
 * folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <optional>
#include <string>

#include "framework/core/FolderItem.h"
#include "tests/support/PrintableText.h"

namespace {

using fw::GetFolderItem;

struct URLCase {
  const char* url;
  std::optional<std::string> path;  // nothing: no item
  friend void PrintTo(const URLCase& c, std::ostream* os) { testtext::Print(c.url, os); }
};

class FolderItemFromURL : public ::testing::TestWithParam<URLCase> {};

TEST_P(FolderItemFromURL, OnlyLocalFileURLsGiveItems) {
  auto item = GetFolderItem(GetParam().url, fw::kPathTypeURL);
  ASSERT_EQ(item != nullptr, GetParam().path.has_value());
  if (item) {
    EXPECT_EQ(item->NativePath(), *GetParam().path);
  }
}

INSTANTIATE_TEST_SUITE_P(
    URLs, FolderItemFromURL,
    ::testing::Values(URLCase{"file:///tmp/Users%20Manual.pdf", "/tmp/Users Manual.pdf"},
                      URLCase{"file://localhost/tmp/x?q#f", "/tmp/x"},
                      URLCase{"FILE:/tmp/%C3%A4", "/tmp/\xC3\xA4"}, URLCase{"file:///", "/"},
                      URLCase{"mailto:someone@example.com", std::nullopt},
                      URLCase{"urn:isbn:0451450523", std::nullopt},
                      URLCase{"http://example.com/tmp/x", std::nullopt},
                      URLCase{"file://elsewhere/tmp/x", std::nullopt},
                      URLCase{"file:relative", std::nullopt},
                      URLCase{"file:///tmp/..%2Fetc", std::nullopt},
                      URLCase{"file:///tmp/a%00", std::nullopt},
                      URLCase{"file:///tmp/a b", std::nullopt}, URLCase{"/tmp/x", std::nullopt},
                      URLCase{"", std::nullopt}));

TEST(FolderItem, URLPathEscapesEachSegmentAndComesBack) {
  for (const char* path : {"/tmp/Users Manual.pdf", "/tmp/100%?#\xC3\xA4:x", "/"}) {
    auto item = GetFolderItem(path, fw::kPathTypeNative);
    ASSERT_TRUE(item);
    auto back = GetFolderItem(item->URLPath(), fw::kPathTypeURL);
    ASSERT_TRUE(back) << item->URLPath();
    EXPECT_EQ(back->NativePath(), path);
  }
  // The space becomes %20 and # becomes %23, while the slashes between segments stay as they are.
  EXPECT_EQ(GetFolderItem("/tmp/a b#c")->URLPath(), "file:///tmp/a%20b%23c");
}

TEST(FolderItem, RelativePathsGiveURLsOfTheWorkingFolder) {
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  auto item = GetFolderItem("x", fw::kPathTypeShell);
  auto back = GetFolderItem(item->URLPath(), fw::kPathTypeURL);
  ASSERT_TRUE(back);
  // getcwd gives the folder that the relative name "x" is resolved against.
  EXPECT_EQ(back->NativePath(), std::string(cwd) + "/x");
}

TEST(FolderItem, PathTypesAndTheOneArgumentForm) {
  EXPECT_EQ(GetFolderItem("/tmp", fw::kPathTypeAbsolute)->NativePath(), "/tmp");
  // Path type code 9 gives no item.
  EXPECT_EQ(GetFolderItem("/tmp", 9), nullptr);
  EXPECT_EQ(GetFolderItem("/tmp", fw::kPathTypeNative)->NativePath(), "/tmp");
  // With no type given, a file URL is still decoded as a URL, while other schemes and empty text
  // give no item.
  EXPECT_EQ(GetFolderItem("file:///tmp/a%20b")->NativePath(), "/tmp/a b");
  EXPECT_EQ(GetFolderItem("http://example.com/"), nullptr);
  EXPECT_EQ(GetFolderItem(""), nullptr);
}

}  // namespace
