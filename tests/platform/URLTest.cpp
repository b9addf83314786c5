#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/PrintableText.h"

using namespace platformtest;

namespace {

Owned<CFURLRef> URL(const std::string& text, CFURLRef base = nullptr) {
  return Adopt(CFURLCreateWithString(nullptr, MakeString(text).get(), base));
}

Owned<CFURLRef> FileURL(const std::string& path, CFURLPathStyle style, bool isDirectory) {
  return Adopt(CFURLCreateWithFileSystemPath(nullptr, MakeString(path).get(), style, isDirectory));
}

// The text of a Copy result, nothing for NULL.
std::optional<std::string> Taken(CFStringRef copied) {
  Owned<CFStringRef> owned = Adopt(copied);
  if (!owned) return std::nullopt;
  return Utf8Of(owned.get());
}

std::optional<std::string> FileSystemPath(CFURLRef url, bool resolve) {
  std::vector<UInt8> buffer(PATH_MAX, 0xAA);
  if (!CFURLGetFileSystemRepresentation(url, resolve, buffer.data(),
                                        static_cast<CFIndex>(buffer.size()))) {
    EXPECT_EQ(buffer[0], 0) << "a failed call leaves an empty text";
    return std::nullopt;
  }
  return std::string(reinterpret_cast<const char*>(buffer.data()));
}

const std::nullopt_t none = std::nullopt;

struct TextCase {
  const char* text;
  bool valid;
  friend void PrintTo(const TextCase& c, std::ostream* os) { testtext::Print(c.text, os); }
};

class URLText : public ::testing::TestWithParam<TextCase> {};

TEST_P(URLText, ValidReferencesMakeURLsAndOthersNull) {
  Owned<CFURLRef> url = URL(GetParam().text);
  EXPECT_EQ(url != nullptr, GetParam().valid);
  if (url) {
    EXPECT_EQ(Utf8Of(CFURLGetString(url.get())), GetParam().text);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, URLText,
    ::testing::Values(TextCase{"http://example.com/a?b#c", true}, TextCase{"", true},
                      TextCase{"relative/path", true}, TextCase{"mailto:someone@example.com", true},
                      TextCase{"http://[::1]:80/", true}, TextCase{"http://a b/", false},
                      TextCase{"http://example.com/%zz", false}, TextCase{"http://[::1/", false},
                      TextCase{"http://example.com/\xC3\xA4", false}, TextCase{"1http:x", false},
                      TextCase{"http://h/a b", false}));

TEST(PlatformURL, TextBeyondTheLimitIsRefusedBeforeParsing) {
  const std::string path(size_t{8} << 20, 'a');
  EXPECT_TRUE(URL("http://h/" + path.substr(9)));
  EXPECT_FALSE(URL("http://h/" + path.substr(8)));
}

struct PartsCase {
  const char* text;
  std::optional<std::string> scheme, netLocation, user, password, host;
  SInt32 port;
  std::optional<std::string> query;
  bool decomposable;
  friend void PrintTo(const PartsCase& c, std::ostream* os) { testtext::Print(c.text, os); }
};

class URLParts : public ::testing::TestWithParam<PartsCase> {};

TEST_P(URLParts, EachPartOrNullWhenMissing) {
  const PartsCase& c = GetParam();
  Owned<CFURLRef> url = URL(c.text);
  ASSERT_TRUE(url);
  EXPECT_EQ(Taken(CFURLCopyScheme(url.get())), c.scheme);
  EXPECT_EQ(Taken(CFURLCopyNetLocation(url.get())), c.netLocation);
  EXPECT_EQ(Taken(CFURLCopyUserName(url.get())), c.user);
  EXPECT_EQ(Taken(CFURLCopyPassword(url.get())), c.password);
  EXPECT_EQ(Taken(CFURLCopyHostName(url.get())), c.host);
  EXPECT_EQ(CFURLGetPortNumber(url.get()), c.port);
  EXPECT_EQ(Taken(CFURLCopyQueryString(url.get(), nullptr)), c.query);
  EXPECT_EQ(CFURLCanBeDecomposed(url.get()) != 0, c.decomposable);
}

INSTANTIATE_TEST_SUITE_P(
    URLs, URLParts,
    ::testing::Values(
        PartsCase{"http://user:secret@www.example.com:8080/a/b?x=1&y=%20#frag", "http",
                  "user:secret@www.example.com:8080", "user", "secret", "www.example.com", 8080,
                  "x=1&y=%20", true},
        PartsCase{"file:///tmp/x", "file", "", none, none, "", -1, none, true},
        PartsCase{"http://h:/p?", "http", "h:", none, none, "h", -1, "", true},
        PartsCase{"http://u%20v:p%40q@h%41/", "http", "u%20v:p%40q@h%41", "u v", "p@q", "hA", -1,
                  none, true},
        PartsCase{"http://user@h", "http", "user@h", "user", none, "h", -1, none, true},
        PartsCase{"http://[::1]:99999999999/", "http", "[::1]:99999999999", none, none, "::1", -1,
                  none, true},
        PartsCase{"mailto:someone@example.com?subject=hi", "mailto", none, none, none, none, -1,
                  none, false},
        PartsCase{"urn:isbn:0451450523", "urn", none, none, none, none, -1, none, false},
        PartsCase{"a/b?q", none, none, none, none, none, -1, "q", true}));

struct QueryCase {
  const char* leaveEscaped;  // nullptr: NULL
  std::optional<std::string> query;
  friend void PrintTo(const QueryCase& c, std::ostream* os) {
    *os << "leaving escaped ";
    testtext::Print(c.leaveEscaped, os);
  }
};

class URLQuery : public ::testing::TestWithParam<QueryCase> {};

TEST_P(URLQuery, EscapesStayOnlyForTheCharactersAskedFor) {
  Owned<CFURLRef> url = URL("http://h/?a%20b%26c%C3%A4");
  Owned<CFStringRef> leave;
  if (GetParam().leaveEscaped != nullptr) leave = MakeString(GetParam().leaveEscaped);
  EXPECT_EQ(Taken(CFURLCopyQueryString(url.get(), leave.get())), GetParam().query);
}

INSTANTIATE_TEST_SUITE_P(Queries, URLQuery,
                         ::testing::Values(QueryCase{nullptr, "a%20b%26c%C3%A4"},
                                           QueryCase{"", "a b&c\xC3\xA4"},
                                           QueryCase{"&", "a b%26c\xC3\xA4"},
                                           QueryCase{"\xC3\xA4 ", "a%20b&c%C3%A4"}));

TEST(PlatformURL, QueryThatIsNotUTF8WhenDecodedGivesNull) {
  Owned<CFURLRef> url = URL("http://h/?%FF");
  EXPECT_EQ(Taken(CFURLCopyQueryString(url.get(), MakeString("").get())), none);
  EXPECT_EQ(Taken(CFURLCopyQueryString(url.get(), nullptr)), "%FF");
}

TEST(PlatformURL, RelativeURLKeepsItsTextAndBaseAndTakesTheBasesNetLocation) {
  Owned<CFURLRef> base = URL("http://user@h:81/a/b?q");
  Owned<CFURLRef> url = URL("../c?r", base.get());
  ASSERT_TRUE(url);
  EXPECT_EQ(Utf8Of(CFURLGetString(url.get())), "../c?r");
  EXPECT_EQ(CFURLGetBaseURL(url.get()), base.get());
  Owned<CFURLRef> absolute = Adopt(CFURLCopyAbsoluteURL(url.get()));
  EXPECT_EQ(Utf8Of(CFURLGetString(absolute.get())), "http://user@h:81/c?r");
  EXPECT_EQ(CFURLGetBaseURL(absolute.get()), nullptr);
  EXPECT_EQ(Taken(CFURLCopyScheme(url.get())), "http");
  EXPECT_EQ(Taken(CFURLCopyHostName(url.get())), "h");
  EXPECT_EQ(Taken(CFURLCopyUserName(url.get())), "user");
  EXPECT_EQ(CFURLGetPortNumber(url.get()), 81);
  EXPECT_EQ(Taken(CFURLCopyQueryString(url.get(), nullptr)), "r");
}

// Each URL holds its base: freeing the last of a long chain must not take one stack frame per
// link.
TEST(PlatformURL, LongBaseChainIsFreedWithoutDeepRecursion) {
  CFURLRef url = CFURLCreateWithString(nullptr, MakeString("http://h/").get(), nullptr);
  Owned<CFStringRef> step = MakeString(".");
  for (int i = 0; i < 200000; ++i) {
    CFURLRef next = CFURLCreateWithString(nullptr, step.get(), url);
    CFRelease(url);
    url = next;
  }
  EXPECT_NE(CFURLGetBaseURL(url), nullptr);
  CFRelease(url);
}

TEST(PlatformURL, AbsoluteTextKeepsNoBase) {
  Owned<CFURLRef> base = URL("http://h/a/");
  Owned<CFURLRef> url = URL("ftp://other/x", base.get());
  EXPECT_EQ(CFURLGetBaseURL(url.get()), nullptr);
}

TEST(PlatformURL, BaseWithoutSchemeLeavesNoAbsoluteForm) {
  Owned<CFURLRef> base = URL("a/b");
  Owned<CFURLRef> url = URL("c", base.get());
  ASSERT_TRUE(url);
  EXPECT_EQ(CFURLCopyAbsoluteURL(url.get()), nullptr);
  EXPECT_EQ(FileSystemPath(url.get(), true), none);
  EXPECT_EQ(FileSystemPath(url.get(), false), "c");
}

// The URL keeps its base and its text alive: what the Get functions hand out is the owner's.
TEST(PlatformURL, GetResultsAreKeptByTheURL) {
  Owned<CFURLRef> base = URL("http://h/");
  CFURLRef url = CFURLCreateWithString(nullptr, MakeString("x").get(), base.get());
  base.reset();
  CFStringRef text = CFURLGetString(url);
  EXPECT_EQ(CFURLGetString(url), text);
  EXPECT_EQ(CFGetRetainCount(text), 1);
  EXPECT_EQ(Utf8Of(CFURLGetString(CFURLGetBaseURL(url))), "http://h/");
  CFRelease(url);
}

TEST(PlatformURL, AbsoluteURLOfAURLWithoutBaseIsItselfRetained) {
  Owned<CFURLRef> url = URL("http://h/");
  CFURLRef absolute = CFURLCopyAbsoluteURL(url.get());
  EXPECT_EQ(absolute, url.get());
  EXPECT_EQ(CFGetRetainCount(url.get()), 2);
  CFRelease(absolute);
}

TEST(PlatformURL, EqualityHashAndDescription) {
  Owned<CFURLRef> base = URL("http://h/");
  Owned<CFURLRef> otherBase = URL("http://g/");
  Owned<CFURLRef> a = URL("x", base.get());
  Owned<CFURLRef> b = URL("x", URL("http://h/").get());
  Owned<CFURLRef> c = URL("x", otherBase.get());
  Owned<CFURLRef> d = URL("x");
  EXPECT_TRUE(CFEqual(a.get(), b.get()));
  EXPECT_EQ(CFHash(a.get()), CFHash(b.get()));
  EXPECT_FALSE(CFEqual(a.get(), c.get()));
  EXPECT_FALSE(CFEqual(a.get(), d.get()));
  EXPECT_FALSE(CFEqual(d.get(), MakeString("x").get()));
  EXPECT_EQ(Taken(CFCopyDescription(a.get())), "x -- http://h/");
  EXPECT_EQ(Taken(CFCopyTypeIDDescription(CFURLGetTypeID())), "CFURL");
}

const char* StyleName(CFURLPathStyle style) {
  switch (style) {
    case kCFURLPOSIXPathStyle:
      return "POSIX";
    case kCFURLHFSPathStyle:
      return "HFS";
    case kCFURLWindowsPathStyle:
      return "Windows";
    default:
      return "unknown style";
  }
}

struct PathCase {
  CFURLPathStyle style;
  const char* path;
  bool isDirectory;
  std::optional<std::string> text;            // CFURLGetString
  std::optional<std::string> fileSystemPath;  // resolved against the base
  friend void PrintTo(const PathCase& c, std::ostream* os) {
    *os << StyleName(c.style) << ' ';
    testtext::Print(c.path, os);
    if (c.isDirectory) *os << " as a folder";
  }
};

class FileSystemPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(FileSystemPaths, MakeFileURLsAndComeBack) {
  const PathCase& c = GetParam();
  Owned<CFURLRef> url = FileURL(c.path, c.style, c.isDirectory);
  ASSERT_EQ(url != nullptr, c.text.has_value());
  if (!url) return;
  EXPECT_EQ(Utf8Of(CFURLGetString(url.get())), *c.text);
  EXPECT_EQ(FileSystemPath(url.get(), true), c.fileSystemPath);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FileSystemPaths,
    ::testing::Values(
        PathCase{kCFURLPOSIXPathStyle, "/tmp/a b", false, "file:///tmp/a%20b", "/tmp/a b"},
        PathCase{kCFURLPOSIXPathStyle, "/tmp/dir", true, "file:///tmp/dir/", "/tmp/dir"},
        PathCase{kCFURLPOSIXPathStyle, "/", true, "file:///", "/"},
        PathCase{kCFURLPOSIXPathStyle, "/tmp/100%?#\xC3\xA4:x", false,
                 "file:///tmp/100%25%3F%23%C3%A4%3Ax", "/tmp/100%?#\xC3\xA4:x"},
        PathCase{kCFURLHFSPathStyle, "Macintosh HD:Users:me:a/b c", false,
                 "file:///Users/me/a%3Ab%20c", "/Users/me/a:b c"},
        PathCase{kCFURLHFSPathStyle, "Macintosh HD:Users:", false, "file:///Users/", "/Users"},
        PathCase{kCFURLHFSPathStyle, "Macintosh HD:Users", true, "file:///Users/", "/Users"},
        PathCase{kCFURLHFSPathStyle, "Macintosh HD", true, "file:///", "/"},
        PathCase{kCFURLPOSIXPathStyle, "", false, none, none},
        PathCase{kCFURLHFSPathStyle, "", false, none, none},
        PathCase{kCFURLWindowsPathStyle, "C:\\x", false, none, none},
        PathCase{7, "/tmp", false, none, none}));

TEST(PlatformURL, PathWithZeroCharacterGivesNull) {
  const UniChar chars[] = {'/', 'a', 0, 'b'};
  Owned<CFStringRef> path = Adopt(CFStringCreateWithCharacters(nullptr, chars, 4));
  EXPECT_EQ(CFURLCreateWithFileSystemPath(nullptr, path.get(), kCFURLPOSIXPathStyle, false),
            nullptr);
}

TEST(PlatformURL, RelativePathsAreReferencesAgainstTheWorkingFolder) {
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  struct Case {
    CFURLPathStyle style;
    const char* path;
    const char* text;
    const char* relative;
  };
  for (const Case& c : {Case{kCFURLPOSIXPathStyle, "sub/a b", "sub/a%20b", "sub/a b"},
                        Case{kCFURLHFSPathStyle, ":sub:a b", "sub/a%20b", "sub/a b"},
                        Case{kCFURLHFSPathStyle, "::x", "../x", "../x"}}) {
    Owned<CFURLRef> url = FileURL(c.path, c.style, false);
    ASSERT_TRUE(url) << c.path;
    EXPECT_EQ(Utf8Of(CFURLGetString(url.get())), c.text);
    ASSERT_NE(CFURLGetBaseURL(url.get()), nullptr);
    EXPECT_EQ(FileSystemPath(CFURLGetBaseURL(url.get()), false), std::string(cwd));
    EXPECT_EQ(FileSystemPath(url.get(), false), c.relative);
  }
  Owned<CFURLRef> url = FileURL("sub/x", kCFURLPOSIXPathStyle, false);
  EXPECT_EQ(FileSystemPath(url.get(), true), std::string(cwd) + "/sub/x");
}

struct RepresentationCase {
  const char* text;
  std::optional<std::string> path;
  friend void PrintTo(const RepresentationCase& c, std::ostream* os) {
    testtext::Print(c.text, os);
  }
};

class FileSystemRepresentation : public ::testing::TestWithParam<RepresentationCase> {};

TEST_P(FileSystemRepresentation, OnlyFilePathsThatNameAFile) {
  Owned<CFURLRef> url = URL(GetParam().text);
  ASSERT_TRUE(url);
  EXPECT_EQ(FileSystemPath(url.get(), true), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(URLs, FileSystemRepresentation,
                         ::testing::Values(RepresentationCase{"file:///tmp/a%20b?q#f", "/tmp/a b"},
                                           RepresentationCase{"FILE://localhost/tmp/x/", "/tmp/x"},
                                           RepresentationCase{"file:///tmp/%FF", "/tmp/\xFF"},
                                           RepresentationCase{"file://elsewhere/tmp/x", none},
                                           RepresentationCase{"http://h/tmp/x", none},
                                           RepresentationCase{"mailto:x@y", none},
                                           RepresentationCase{"//h/tmp/x", none},
                                           RepresentationCase{"file:///tmp/..%2Fetc", none},
                                           RepresentationCase{"file:///tmp/a%00b", none},
                                           RepresentationCase{"file://", none}));

TEST(PlatformURL, FileSystemRepresentationNeedsRoomForTheTerminator) {
  Owned<CFURLRef> url = URL("file:///tmp/abc");
  UInt8 buffer[9] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
  EXPECT_FALSE(CFURLGetFileSystemRepresentation(url.get(), true, buffer, 8));
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(buffer[8], 0xAA);
  EXPECT_TRUE(CFURLGetFileSystemRepresentation(url.get(), true, buffer, 9));
  EXPECT_STREQ(reinterpret_cast<const char*>(buffer), "/tmp/abc");
  EXPECT_FALSE(CFURLGetFileSystemRepresentation(url.get(), true, nullptr, 9));
  EXPECT_FALSE(CFURLGetFileSystemRepresentation(url.get(), true, buffer, 0));
}

// NULL and references of other types are refused without being read as URLs.
TEST(PlatformURL, NullAndOtherTypesAreRefused) {
  Owned<CFStringRef> string = MakeString("http://h/");
  const auto notURL = reinterpret_cast<CFURLRef>(string.get());
  Owned<CFURLRef> url = URL("http://h/");
  for (CFURLRef ref : {static_cast<CFURLRef>(nullptr), notURL}) {
    UInt8 buffer[16];
    EXPECT_EQ(CFURLCopyAbsoluteURL(ref), nullptr);
    EXPECT_EQ(CFURLGetString(ref), nullptr);
    EXPECT_EQ(CFURLGetBaseURL(ref), nullptr);
    EXPECT_FALSE(CFURLCanBeDecomposed(ref));
    EXPECT_EQ(CFURLGetPortNumber(ref), -1);
    EXPECT_EQ(CFURLCopyHostName(ref), nullptr);
    EXPECT_EQ(CFURLCopyNetLocation(ref), nullptr);
    EXPECT_EQ(CFURLCopyPassword(ref), nullptr);
    EXPECT_EQ(CFURLCopyQueryString(ref, nullptr), nullptr);
    EXPECT_EQ(CFURLCopyScheme(ref), nullptr);
    EXPECT_EQ(CFURLCopyUserName(ref), nullptr);
    EXPECT_FALSE(CFURLGetFileSystemRepresentation(ref, true, buffer, sizeof buffer));
  }
  EXPECT_EQ(CFURLCreateWithString(nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(CFURLCreateWithString(nullptr, reinterpret_cast<CFStringRef>(url.get()), nullptr),
            nullptr);
  EXPECT_EQ(CFURLCreateWithString(nullptr, MakeString("x").get(), notURL), nullptr);
  EXPECT_EQ(CFURLCreateWithFileSystemPath(nullptr, nullptr, kCFURLPOSIXPathStyle, false), nullptr);
}

}  // namespace
