#include <string>

#include "LayerTest.h"
#include "corefoundation/CFURL.h"
#include "framework/core/Exceptions.h"
#include "framework/core/FolderItem.h"
#include "tests/support/PrintableText.h"

namespace {

using CoreFoundation::CFURL;

using URLs = LayerTest;

constexpr const char* kURLFunctions[] = {
    "CFURLCreateWithString", "CFURLCreateWithFileSystemPath",
    "CFURLCopyAbsoluteURL",  "CFURLGetBaseURL",
    "CFURLGetString",        "CFURLCanBeDecomposed",
    "CFURLGetPortNumber",    "CFURLGetFileSystemRepresentation",
    "CFURLCopyHostName",     "CFURLCopyNetLocation",
    "CFURLCopyPassword",     "CFURLCopyQueryString",
    "CFURLCopyScheme",       "CFURLCopyUserName"};

CFIndex URLLookups() {
  CFIndex total = 0;
  for (const char* name : kURLFunctions) total += CFPlatformTestLookupCount(name);
  return total;
}

struct MadeCase {
  const char* base;  // nullptr: no base
  const char* text;
  bool made;
  const char* relative;
  const char* absolute;
  friend void PrintTo(const MadeCase& c, std::ostream* os) {
    testtext::Print(c.text, os);
    if (c.base) {
      *os << " against ";
      testtext::Print(c.base, os);
    }
  }
};

class URLMaking : public LayerTest, public ::testing::WithParamInterface<MadeCase> {};

TEST_P(URLMaking, WithAndWithoutBase) {
  const MadeCase& c = GetParam();
  auto base = c.base != nullptr ? CFURL::New(c.base) : nullptr;
  auto url = CFURL::New(base, c.text);
  ASSERT_TRUE(url);
  EXPECT_EQ(!url->IsNULL(), c.made);
  EXPECT_EQ(url->RelativeURL(), fw::String(c.relative));
  EXPECT_EQ(url->StringValue(), fw::String(c.absolute));
  EXPECT_EQ(url->VariantValue().StringValue(), fw::String(c.absolute));
  auto hasBase = url->BaseURL();
  if (base && !base->IsNULL() && c.made && std::string(c.relative) != c.absolute) {
    ASSERT_TRUE(hasBase);
    EXPECT_TRUE(hasBase->Equals(base));
  } else {
    EXPECT_EQ(hasBase, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, URLMaking,
                         ::testing::Values(MadeCase{nullptr, "http://example.com/a", true,
                                                    "http://example.com/a", "http://example.com/a"},
                                           MadeCase{"http://example.com/a/b", "../c?d", true,
                                                    "../c?d", "http://example.com/c?d"},
                                           MadeCase{"http://example.com/a/", "ftp://other/x", true,
                                                    "ftp://other/x", "ftp://other/x"},
                                           MadeCase{nullptr, "http://exa mple.com/", false, "", ""},
                                           MadeCase{"http://example.com/", "%zz", false, "", ""},
                                           MadeCase{"not a url", "x", true, "x", "x"}));

TEST_F(URLs, NoBaseNilBaseAndNullBaseMakeEqualURLs) {
  auto plain = CFURL::New("rel/x");
  auto nilBase = CFURL::New(std::shared_ptr<CFURL>(), "rel/x");
  auto nullBase = CFURL::New(CFURL::New("not a url"), "rel/x");
  ASSERT_TRUE(nullBase->BaseURL() == nullptr);
  EXPECT_TRUE(plain->Equals(nilBase));
  EXPECT_TRUE(plain->Equals(nullBase));
}

struct ReferenceCase {
  const char* reference;
  const char* resolved;
  friend void PrintTo(const ReferenceCase& c, std::ostream* os) {
    testtext::Print(c.reference, os);
  }
};

class ReferenceResolution : public LayerTest,
                            public ::testing::WithParamInterface<ReferenceCase> {};

TEST_P(ReferenceResolution, AgainstTheBaseOfRFC3986) {
  auto base = CFURL::New("http://a/b/c/d;p?q");
  auto url = CFURL::New(base, GetParam().reference);
  ASSERT_FALSE(url->IsNULL());
  EXPECT_EQ(url->RelativeURL(), fw::String(GetParam().reference));
  EXPECT_EQ(url->StringValue(), fw::String(GetParam().resolved));
  EXPECT_EQ(url->AbsoluteURL()->RelativeURL(), fw::String(GetParam().resolved));
}

INSTANTIATE_TEST_SUITE_P(
    Normal, ReferenceResolution,
    ::testing::Values(
        ReferenceCase{"g:h", "g:h"}, ReferenceCase{"g", "http://a/b/c/g"},
        ReferenceCase{"./g", "http://a/b/c/g"}, ReferenceCase{"g/", "http://a/b/c/g/"},
        ReferenceCase{"/g", "http://a/g"}, ReferenceCase{"//g", "http://g"},
        ReferenceCase{"?y", "http://a/b/c/d;p?y"}, ReferenceCase{"g?y", "http://a/b/c/g?y"},
        ReferenceCase{"#s", "http://a/b/c/d;p?q#s"}, ReferenceCase{"g#s", "http://a/b/c/g#s"},
        ReferenceCase{"g?y#s", "http://a/b/c/g?y#s"}, ReferenceCase{";x", "http://a/b/c/;x"},
        ReferenceCase{"g;x", "http://a/b/c/g;x"}, ReferenceCase{"g;x?y#s", "http://a/b/c/g;x?y#s"},
        ReferenceCase{"", "http://a/b/c/d;p?q"}, ReferenceCase{".", "http://a/b/c/"},
        ReferenceCase{"./", "http://a/b/c/"}, ReferenceCase{"..", "http://a/b/"},
        ReferenceCase{"../", "http://a/b/"}, ReferenceCase{"../g", "http://a/b/g"},
        ReferenceCase{"../..", "http://a/"}, ReferenceCase{"../../", "http://a/"},
        ReferenceCase{"../../g", "http://a/g"}));

INSTANTIATE_TEST_SUITE_P(
    Abnormal, ReferenceResolution,
    ::testing::Values(
        ReferenceCase{"../../../g", "http://a/g"}, ReferenceCase{"../../../../g", "http://a/g"},
        ReferenceCase{"/./g", "http://a/g"}, ReferenceCase{"/../g", "http://a/g"},
        ReferenceCase{"g.", "http://a/b/c/g."}, ReferenceCase{".g", "http://a/b/c/.g"},
        ReferenceCase{"g..", "http://a/b/c/g.."}, ReferenceCase{"..g", "http://a/b/c/..g"},
        ReferenceCase{"./../g", "http://a/b/g"}, ReferenceCase{"./g/.", "http://a/b/c/g/"},
        ReferenceCase{"g/./h", "http://a/b/c/g/h"}, ReferenceCase{"g/../h", "http://a/b/c/h"},
        ReferenceCase{"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        ReferenceCase{"g;x=1/../y", "http://a/b/c/y"},
        ReferenceCase{"g?y/./x", "http://a/b/c/g?y/./x"},
        ReferenceCase{"g?y/../x", "http://a/b/c/g?y/../x"},
        ReferenceCase{"g#s/./x", "http://a/b/c/g#s/./x"},
        ReferenceCase{"g#s/../x", "http://a/b/c/g#s/../x"}, ReferenceCase{"http:g", "http:g"}));

struct PartsCase {
  const char* text;
  const char* scheme;
  const char* netLocation;
  const char* userName;
  const char* password;
  const char* hostName;
  int32_t port;
  const char* query;         // QueryString("")
  const char* escapedQuery;  // QueryString("&")
  bool decomposable;
  friend void PrintTo(const PartsCase& c, std::ostream* os) { testtext::Print(c.text, os); }
};

class URLParts : public LayerTest, public ::testing::WithParamInterface<PartsCase> {};

TEST_P(URLParts, EveryPartOrEmpty) {
  const PartsCase& c = GetParam();
  auto url = CFURL::New(c.text);
  ASSERT_FALSE(url->IsNULL());
  EXPECT_EQ(url->Scheme(), fw::String(c.scheme));
  EXPECT_EQ(url->NetLocation(), fw::String(c.netLocation));
  EXPECT_EQ(url->UserName(), fw::String(c.userName));
  EXPECT_EQ(url->Password(), fw::String(c.password));
  EXPECT_EQ(url->HostName(), fw::String(c.hostName));
  EXPECT_EQ(url->Port(), c.port);
  EXPECT_EQ(url->QueryString(""), fw::String(c.query));
  EXPECT_EQ(url->QueryString("&"), fw::String(c.escapedQuery));
  EXPECT_EQ(url->IsDecomposable(), c.decomposable);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, URLParts,
    ::testing::Values(
        PartsCase{"https://us%20er:p%40ss@www.example.com:8443/a%20b/c?x=1%26y%20#frag", "https",
                  "us%20er:p%40ss@www.example.com:8443", "us er", "p@ss", "www.example.com", 8443,
                  "x=1&y ", "x=1%26y ", true},
        PartsCase{"file:///tmp", "file", "", "", "", "", -1, "", "", true},
        PartsCase{"urn:isbn:0451450523", "urn", "", "", "", "", -1, "", "", false},
        PartsCase{"mailto:someone@example.com", "mailto", "", "", "", "", -1, "", "", false},
        PartsCase{"relative/path", "", "", "", "", "", -1, "", "", true}));

TEST_F(URLs, PathOfAPathLongerThanTheFirstBufferIsWhole) {
  std::string path;
  while (path.size() < 1500) path += "/folder with spaces";
  auto url = CFURL::CreateFromPOSIXPath(path, false);
  ASSERT_FALSE(url->IsNULL());
  CFPlatformTestResetLookupCounts();
  EXPECT_EQ(url->Path(true), fw::String(path));
  EXPECT_EQ(Lookups({"CFURLGetFileSystemRepresentation"}), 2);
}

// The seventh buffer is the last; when even it is short the answer is empty, not whatever the
// buffer holds.
TEST_F(URLs, PathThatFitsNoBufferIsEmpty) {
  auto url = CFURL::CreateFromPOSIXPath("/" + std::string(70000, 'x'), false);
  ASSERT_FALSE(url->IsNULL());
  CFPlatformTestResetLookupCounts();
  EXPECT_EQ(url->Path(true), fw::String(""));
  EXPECT_EQ(Lookups({"CFURLGetFileSystemRepresentation"}), 7);
}

TEST_F(URLs, PathsBothStylesAndRelativeOnes) {
  auto posix = CFURL::CreateFromPOSIXPath("/tmp/a b", true);
  EXPECT_EQ(posix->StringValue(), fw::String("file:///tmp/a%20b/"));
  EXPECT_EQ(posix->Path(false), fw::String("/tmp/a b"));
  auto hfs = CFURL::CreateFromHFSPath("Macintosh HD:tmp:a b", true);
  EXPECT_TRUE(hfs->Equals(posix));
  auto relative = CFURL::CreateFromPOSIXPath("sub/x", false);
  EXPECT_EQ(relative->Path(false), fw::String("sub/x"));
  ASSERT_TRUE(relative->BaseURL());
  EXPECT_EQ(relative->Path(true), fw::String(relative->BaseURL()->Path(true).ToUTF8() + "/sub/x"));
  EXPECT_TRUE(CFURL::CreateFromPOSIXPath("", false)->IsNULL());
  EXPECT_EQ(CFURL::New("http://example.com/x")->Path(true), fw::String(""));
}

TEST_F(URLs, ItemsAndURLsOfItems) {
  auto item = fw::GetFolderItem("/tmp/Users Manual.pdf", fw::kPathTypeNative);
  auto url = CFURL::New(item);
  EXPECT_EQ(url->StringValue(), fw::String("file:///tmp/Users%20Manual.pdf"));
  auto back = url->Item();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->NativePath(), "/tmp/Users Manual.pdf");
  EXPECT_EQ(CFURL::New("mailto:someone@example.com")->Item(), nullptr);
  EXPECT_EQ(CFURL::New("urn:isbn:0451450523")->Item(), nullptr);
  auto relative = CFURL::New(CFURL::New("file:///tmp/"), "a%20b");
  ASSERT_TRUE(relative->Item());
  EXPECT_EQ(relative->Item()->NativePath(), "/tmp/a b");
}

// A URL holding null answers every question itself: the platform is not even looked up.
TEST_F(URLs, NullURLGivesNeutralAnswersWithoutThePlatform) {
  auto url = CFURL::New(std::shared_ptr<fw::FolderItem>());
  ASSERT_TRUE(url->IsNULL());
  for (const char* name : kURLFunctions) CFPlatformTestSetFunctionHidden(name, true);
  EXPECT_EQ(url->StringValue(), fw::String(""));
  EXPECT_EQ(url->VariantValue().StringValue(), fw::String(""));
  EXPECT_EQ(url->RelativeURL(), fw::String(""));
  EXPECT_EQ(url->HostName(), fw::String(""));
  EXPECT_EQ(url->NetLocation(), fw::String(""));
  EXPECT_EQ(url->Password(), fw::String(""));
  EXPECT_EQ(url->QueryString(""), fw::String(""));
  EXPECT_EQ(url->Scheme(), fw::String(""));
  EXPECT_EQ(url->UserName(), fw::String(""));
  EXPECT_EQ(url->Path(true), fw::String(""));
  EXPECT_FALSE(url->IsDecomposable());
  EXPECT_EQ(url->Port(), -1);
  EXPECT_EQ(url->BaseURL(), nullptr);
  EXPECT_EQ(url->Item(), nullptr);
  auto absolute = url->AbsoluteURL();
  ASSERT_TRUE(absolute);
  EXPECT_TRUE(absolute->IsNULL());
  EXPECT_EQ(URLLookups(), 0);
}

TEST_F(URLs, DerivedURLsAreNewObjectsWithTheirOwnRetains) {
  auto base = CFURL::New("http://example.com/");
  auto url = CFURL::New(base, "x");
  const CFIndex baseCount = base->RefCount();
  {
    auto first = url->BaseURL();
    auto second = url->BaseURL();
    EXPECT_NE(first, second);
    EXPECT_EQ(base->RefCount(), baseCount + 2);
  }
  EXPECT_EQ(base->RefCount(), baseCount);
  {
    auto itself = base->AbsoluteURL();
    EXPECT_EQ(itself->Reference(), base->Reference());
    EXPECT_EQ(base->RefCount(), baseCount + 1);
  }
  EXPECT_EQ(base->RefCount(), baseCount);
  EXPECT_NE(url->AbsoluteURL(), url->AbsoluteURL());
}

// Each copied part is given back exactly once: none stays alive, none is released twice (the
// fixture's double-release check).
TEST_F(URLs, CopiedPartsAreGivenBackOnce) {
  auto url = CFURL::New("http://user:pw@host:1/?q");
  const CFIndex live = CFPlatformTestLiveObjectCount();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(url->HostName(), fw::String("host"));
    EXPECT_EQ(url->UserName(), fw::String("user"));
    EXPECT_EQ(url->Password(), fw::String("pw"));
    EXPECT_EQ(url->QueryString(""), fw::String("q"));
  }
  EXPECT_EQ(CFPlatformTestLiveObjectCount(), live);
}

TEST_F(URLs, MissingFunctionsRaiseBeforeAnythingHappens) {
  auto url = CFURL::New("http://example.com/");
  Hide({"CFURLCopyHostName", "CFURLGetFileSystemRepresentation", "CFURLCreateWithString"});
  EXPECT_THROW(url->HostName(), fw::FunctionNotFoundException);
  EXPECT_THROW(url->Path(true), fw::FunctionNotFoundException);
  EXPECT_THROW(CFURL::New("http://example.com/"), fw::FunctionNotFoundException);
}

TEST_F(URLs, OnlyPlatformURLsAreWrapped) {
  const fw::CFStringRef string = PlatformString("http://example.com/");
  EXPECT_THROW(CFURL::New(string.Get(), false), fw::TypeMismatchException);
  EXPECT_TRUE(CFURL::New(nullptr, false)->IsNULL());
  auto url = CFURL::New("http://example.com/");
  EXPECT_EQ(url->TypeID(), CFURL::ClassID());
  EXPECT_EQ(CFURL::New(url->Reference(), false)->StringValue(), url->StringValue());
}

}  // namespace

namespace {

// A URL made against a base answers its own query: the base's shows only in the absolute text.
TEST_F(URLs, QueryOfAURLWithABaseIsItsOwn) {
  const auto base = CFURL::New("http://h/dir/page?base=1");
  EXPECT_EQ(CFURL::New(base, "other?own=2")->QueryString(""), fw::String("own=2"));
  EXPECT_EQ(CFURL::New(base, "?own=2")->QueryString(""), fw::String("own=2"));
  const auto fragment = CFURL::New(base, "#part");
  EXPECT_EQ(fragment->QueryString(""), fw::String(""));
  EXPECT_EQ(fragment->StringValue(), fw::String("http://h/dir/page?base=1#part"));
  EXPECT_EQ(fragment->AbsoluteURL()->QueryString(""), fw::String("base=1"));
}

}  // namespace
