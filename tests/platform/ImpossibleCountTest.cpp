// Counts that no memory could hold, and negative ones, given to every function that takes a count
// of elements: each is refused (NULL, 0 or nothing changed) before anything is allocated or read,
// and the program goes on. The buffers here are tiny, so a call that read its count's worth of
// elements, or asked the allocator for them, would crash, throw or (under the sanitizer) abort.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <string>
#include <tuple>

#include "platform/Boundary.h"
#include "tests/platform/PlatformTestSupport.h"

using namespace platformtest;

namespace {

const UInt8 kBytes[8] = {'x', 'y', 'z', 'w', 'v', 'u', 't', 's'};
const UniChar kChars[8] = {u'x', u'y', u'z', u'w', u'v', u'u', u't', u's'};
const void* const kValues[2] = {kCFBooleanTrue, kCFBooleanFalse};

std::string DataText(CFDataRef data) {
  return std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                     static_cast<size_t>(CFDataGetLength(data)));
}

Owned<CFMutableDataRef> MutableData(const std::string& bytes) {
  auto data = Adopt(CFDataCreateMutable(nullptr, 0));
  CFDataAppendBytes(data.get(), reinterpret_cast<const UInt8*>(bytes.data()),
                    static_cast<CFIndex>(bytes.size()));
  return data;
}

// One call given the count; it checks that the count was refused.
struct CountCall {
  const char* name;
  void (*refuses)(CFIndex count);
  friend void PrintTo(const CountCall& call, std::ostream* os) { *os << call.name; }
};

const CountCall kCalls[] = {
    {"StringCreateWithCharacters",
     [](CFIndex count) {
       EXPECT_EQ(CFStringCreateWithCharacters(nullptr, kChars, count), nullptr);
     }},
    {"StringCreateWithBytes",
     [](CFIndex count) {
       EXPECT_EQ(CFStringCreateWithBytes(nullptr, kBytes, count, kCFStringEncodingUTF8, false),
                 nullptr);
     }},
    {"StringAppendCharacters",
     [](CFIndex count) {
       auto string = MakeMutableString("abc");
       CFStringAppendCharacters(string.get(), kChars, count);
       EXPECT_EQ(Utf8Of(string.get()), "abc");
       EXPECT_EQ(CFStringGetLength(string.get()), 3);
     }},
    {"StringGetCharacters",
     [](CFIndex count) {
       UniChar buffer[4] = {u'-', u'-', u'-', u'-'};
       CFStringGetCharacters(MakeString("abc").get(), CFRangeMake(0, count), buffer);
       EXPECT_EQ(buffer[0], u'-');
     }},
    {"StringGetBytes",
     [](CFIndex count) {
       CFIndex used = -1;
       EXPECT_EQ(CFStringGetBytes(MakeString("abc").get(), CFRangeMake(0, count),
                                  kCFStringEncodingUTF8, 0, false, nullptr, 0, &used),
                 0);
       EXPECT_EQ(used, 0);
     }},
    {"DataCreate", [](CFIndex count) { EXPECT_EQ(CFDataCreate(nullptr, kBytes, count), nullptr); }},
    {"DataAppendBytes",
     [](CFIndex count) {
       auto data = MutableData("abc");
       CFDataAppendBytes(data.get(), kBytes, count);
       EXPECT_EQ(DataText(data.get()), "abc");
     }},
    {"DataReplaceBytes",
     [](CFIndex count) {
       auto data = MutableData("abc");
       CFDataReplaceBytes(data.get(), CFRangeMake(1, 1), kBytes, count);
       EXPECT_EQ(DataText(data.get()), "abc");
     }},
    {"DataReplaceBytesRange",
     [](CFIndex count) {
       auto data = MutableData("abc");
       CFDataReplaceBytes(data.get(), CFRangeMake(1, count), kBytes, 2);
       CFDataDeleteBytes(data.get(), CFRangeMake(count, 1));
       EXPECT_EQ(DataText(data.get()), "abc");
     }},
    {"DataGetBytes",
     [](CFIndex count) {
       UInt8 buffer[4] = {'-', '-', '-', '-'};
       auto data = MutableData("abc");
       CFDataGetBytes(data.get(), CFRangeMake(0, count), buffer);
       EXPECT_EQ(buffer[0], '-');
     }},
    {"ArrayCreate",
     [](CFIndex count) {
       EXPECT_EQ(
           CFArrayCreate(nullptr, const_cast<const void**>(kValues), count, &kCFTypeArrayCallBacks),
           nullptr);
     }},
    {"DictionaryCreate",
     [](CFIndex count) {
       EXPECT_EQ(CFDictionaryCreate(
                     nullptr, const_cast<const void**>(kValues), const_cast<const void**>(kValues),
                     count, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks),
                 nullptr);
     }},
    {"PropertyList",
     [](CFIndex count) { EXPECT_EQ(CFPlatformTestCreatePropertyList(kBytes, count), nullptr); }},
};

constexpr CFIndex kCounts[] = {LONG_MAX, CFIndex{1} << 62, CFIndex{1} << 37, (CFIndex{1} << 36) + 1,
                               -1,       LONG_MIN};

class PlatformImpossibleCount
    : public GivesBackEveryObject,
      public ::testing::WithParamInterface<std::tuple<CountCall, CFIndex>> {};

TEST_P(PlatformImpossibleCount, IsRefusedUpFront) {
  const auto& [call, count] = GetParam();
  call.refuses(count);
}

std::string CountName(CFIndex count) {
  switch (count) {
    case LONG_MAX:
      return "LongMax";
    case LONG_MIN:
      return "LongMin";
    case -1:
      return "MinusOne";
    case (CFIndex{1} << 36) + 1:
      return "TwoTo36Plus1";
    default:
      return "TwoTo" + std::to_string(__builtin_ctzl(static_cast<unsigned long>(count)));
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, PlatformImpossibleCount,
                         ::testing::Combine(::testing::ValuesIn(kCalls),
                                            ::testing::ValuesIn(kCounts)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  CountName(std::get<1>(info.param));
                         });

// A capacity or maximum length is a limit, not a size: the largest one is taken and allocates
// nothing up front, and the object works as any other.
class PlatformLimits : public GivesBackEveryObject {};

TEST_F(PlatformLimits, LargestAllocateNothing) {
  auto string = Adopt(CFStringCreateMutable(nullptr, LONG_MAX));
  ASSERT_NE(string, nullptr);
  CFStringAppendCharacters(string.get(), kChars, 2);
  EXPECT_EQ(Utf8Of(string.get()), "xy");

  auto data = Adopt(CFDataCreateMutable(nullptr, LONG_MAX));
  ASSERT_NE(data, nullptr);
  CFDataAppendBytes(data.get(), kBytes, 2);
  EXPECT_EQ(DataText(data.get()), "xy");

  auto array = Adopt(CFArrayCreateMutable(nullptr, LONG_MAX, &kCFTypeArrayCallBacks));
  ASSERT_NE(array, nullptr);
  CFArrayAppendValue(array.get(), kCFBooleanTrue);
  EXPECT_EQ(CFArrayGetCount(array.get()), 1);

  auto dictionary = Adopt(CFDictionaryCreateMutable(
      nullptr, LONG_MAX, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  ASSERT_NE(dictionary, nullptr);
  CFDictionarySetValue(dictionary.get(), kCFBooleanTrue, kCFBooleanFalse);
  EXPECT_EQ(CFDictionaryGetValue(dictionary.get(), kCFBooleanTrue), kCFBooleanFalse);
}

// Arrays and dictionaries take fewer elements than strings and data: each of theirs costs more
// bytes, and no count they accept may ask the allocator for more than it can serve. A count one
// past their bound is refused before an element is read: the two values given here end where
// readable memory does, so reading a third would crash.
class PlatformElementBound : public GivesBackEveryObject {
 protected:
  void SetUp() override {
    GivesBackEveryObject::SetUp();
    page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* pages =
        mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    pages_ = static_cast<char*>(pages);
    ASSERT_EQ(mprotect(pages_ + page_, page_, PROT_NONE), 0);
    values_ = reinterpret_cast<const void**>(pages_ + page_ - sizeof kValues);
    std::copy(std::begin(kValues), std::end(kValues), values_);
  }
  void TearDown() override {
    if (pages_ != nullptr) munmap(pages_, 2 * page_);
    GivesBackEveryObject::TearDown();
  }

  size_t page_ = 0;
  char* pages_ = nullptr;
  const void** values_ = nullptr;
};

TEST_F(PlatformElementBound, ArrayPastItIsRefusedUnread) {
  const auto past = static_cast<CFIndex>(cfp::MaxLength(cfp::kArrayElementBytes)) + 1;
  ASSERT_LT(past, CFIndex{1} << 36);
  EXPECT_EQ(CFArrayCreate(nullptr, values_, past, &kCFTypeArrayCallBacks), nullptr);
  auto two = Adopt(CFArrayCreate(nullptr, values_, 2, &kCFTypeArrayCallBacks));
  EXPECT_EQ(CFArrayGetCount(two.get()), 2);
}

TEST_F(PlatformElementBound, DictionaryPastItIsRefusedUnread) {
  const auto past = static_cast<CFIndex>(cfp::MaxLength(cfp::kDictionaryEntryBytes)) + 1;
  ASSERT_LT(past, CFIndex{1} << 36);
  EXPECT_EQ(CFDictionaryCreate(nullptr, values_, values_, past, &kCFTypeDictionaryKeyCallBacks,
                               &kCFTypeDictionaryValueCallBacks),
            nullptr);
  auto two = Adopt(CFDictionaryCreate(nullptr, values_, values_, 2, &kCFTypeDictionaryKeyCallBacks,
                                      &kCFTypeDictionaryValueCallBacks));
  EXPECT_EQ(CFDictionaryGetCount(two.get()), 2);
}

}  // namespace
