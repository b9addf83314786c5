// Two URL parts whose faults a plain absolute URL does not show: the query of a URL made against
// a base (its own, never the base's), and a port of ten digits, which no longer fits in 32 bits.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "tests/platform/PlatformTestSupport.h"

using namespace platformtest;

namespace {

Owned<CFURLRef> URL(const std::string& text, CFURLRef base = nullptr) {
  return Adopt(CFURLCreateWithString(nullptr, MakeString(text).get(), base));
}

// A Copy result as text, given back; nothing for NULL.
std::optional<std::string> Taken(CFStringRef copied) {
  if (copied == nullptr) return std::nullopt;
  Owned<CFStringRef> owned = Adopt(copied);
  return Utf8Of(owned.get());
}

struct RelativeQueryCase {
  const char* name;
  const char* text;  // against the base "http://h/dir/page?base=1"
  std::optional<std::string> query;
  std::string absolute;
  friend void PrintTo(const RelativeQueryCase& c, std::ostream* os) { *os << c.name; }
};

class RelativeURLQuery : public ::testing::TestWithParam<RelativeQueryCase> {};

// The query is the URL's own part: the base's query shows only in the absolute form.
TEST_P(RelativeURLQuery, IsTheURLsOwn) {
  const RelativeQueryCase& c = GetParam();
  const Owned<CFURLRef> base = URL("http://h/dir/page?base=1");
  const Owned<CFURLRef> url = URL(c.text, base.get());
  ASSERT_TRUE(url);
  EXPECT_EQ(Taken(CFURLCopyQueryString(url.get(), nullptr)), c.query);
  EXPECT_EQ(Taken(CFURLCopyQueryString(url.get(), MakeString("").get())), c.query);
  const Owned<CFURLRef> absolute = Adopt(CFURLCopyAbsoluteURL(url.get()));
  EXPECT_EQ(Utf8Of(CFURLGetString(absolute.get())), c.absolute);
}

INSTANTIATE_TEST_SUITE_P(
    AgainstABaseWithAQuery, RelativeURLQuery,
    ::testing::Values(
        RelativeQueryCase{"OtherQuery", "other?own=2", "own=2", "http://h/dir/other?own=2"},
        RelativeQueryCase{"QueryOnly", "?own=2", "own=2", "http://h/dir/page?own=2"},
        RelativeQueryCase{"EmptyQuery", "other?", "", "http://h/dir/other?"},
        RelativeQueryCase{"PathWithoutQuery", "other", std::nullopt, "http://h/dir/other"},
        RelativeQueryCase{"FragmentOnly", "#part", std::nullopt, "http://h/dir/page?base=1#part"}),
    [](const auto& info) { return std::string(info.param.name); });

struct PortCase {
  const char* name;
  const char* text;
  SInt32 port;
  friend void PrintTo(const PortCase& c, std::ostream* os) { *os << c.name; }
};

class URLPort : public ::testing::TestWithParam<PortCase> {};

// A port is a 32-bit signed number: anything above 2^31 - 1 is no port at all, never a number
// cut down to 32 bits.
TEST_P(URLPort, FitsIn32BitsOrIsNone) {
  const Owned<CFURLRef> url = URL(GetParam().text);
  ASSERT_TRUE(url);
  EXPECT_EQ(CFURLGetPortNumber(url.get()), GetParam().port);
}

INSTANTIATE_TEST_SUITE_P(
    TenDigits, URLPort,
    ::testing::Values(PortCase{"Largest", "http://h:2147483647/", 2147483647},
                      PortCase{"OneAboveTheLargest", "http://h:2147483648/", -1},
                      PortCase{"WrapsToEighty", "http://h:4294967376/", -1},
                      PortCase{"Largest32BitUnsigned", "http://h:4294967295/", -1},
                      PortCase{"LargestTenDigits", "http://h:9999999999/", -1},
                      PortCase{"LeadingZeros", "http://h:0000000080/", 80}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
