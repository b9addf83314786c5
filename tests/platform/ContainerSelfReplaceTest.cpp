// Putting back into a container the very element it already holds, when the container's retain is
// the element's only one: the new element must be taken before the old one is given back, or the
// element is freed on the way and the container keeps a dangling reference.
#include <gtest/gtest.h>

#include <string>

#include "platform/CFPlatformTesting.h"
#include "tests/platform/PlatformTestSupport.h"

using namespace platformtest;

namespace {

// Longer than a short-string buffer, so that reading a freed element's text touches freed heap
// memory (which the sanitizer build reports) and not bytes inside the freed object itself.
const std::string kText = "an element whose only retain is its container's";

// Each test ends with the objects it began with and no release of a freed object (the leak
// check keeps freed objects in quarantine for the whole run, so such a release is counted).
class ContainerSelfReplace : public ::testing::Test {
 protected:
  void SetUp() override {
    liveBefore_ = CFPlatformTestLiveObjectCount();
    faultsBefore_ = CFPlatformTestDoubleReleaseCount();
  }
  void TearDown() override {
    EXPECT_EQ(CFPlatformTestLiveObjectCount(), liveBefore_);
    EXPECT_EQ(CFPlatformTestDoubleReleaseCount(), faultsBefore_) << "a freed object was used";
  }

  // A new string whose one retain the caller hands to a container.
  static CFStringRef Element() { return MakeString(kText).release(); }

 private:
  CFIndex liveBefore_ = 0;
  CFIndex faultsBefore_ = 0;
};

TEST_F(ContainerSelfReplace, ArrayElementSetToItself) {
  auto array = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
  CFStringRef element = Element();
  CFArrayAppendValue(array.get(), element);
  CFRelease(element);  // the array's retain is now the only one
  ASSERT_EQ(CFGetRetainCount(element), 1);

  CFArraySetValueAtIndex(array.get(), 0, CFArrayGetValueAtIndex(array.get(), 0));

  ASSERT_EQ(CFArrayGetCount(array.get()), 1);
  ASSERT_EQ(CFArrayGetValueAtIndex(array.get(), 0), element);
  EXPECT_EQ(CFGetRetainCount(element), 1);
  EXPECT_EQ(Utf8Of(element), kText);
}

TEST_F(ContainerSelfReplace, DictionaryValueSetToItself) {
  auto dictionary = Adopt(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                    &kCFTypeDictionaryValueCallBacks));
  CFStringRef value = Element();
  CFDictionarySetValue(dictionary.get(), CFSTR("key"), value);
  CFRelease(value);  // the dictionary's retain is now the only one
  ASSERT_EQ(CFGetRetainCount(value), 1);

  CFDictionarySetValue(dictionary.get(), CFSTR("key"),
                       CFDictionaryGetValue(dictionary.get(), CFSTR("key")));

  ASSERT_EQ(CFDictionaryGetCount(dictionary.get()), 1);
  ASSERT_EQ(CFDictionaryGetValue(dictionary.get(), CFSTR("key")), value);
  EXPECT_EQ(CFGetRetainCount(value), 1);
  EXPECT_EQ(Utf8Of(value), kText);
}

// The same for a key that only the dictionary holds, given again to replace its value.
TEST_F(ContainerSelfReplace, DictionaryKeyGivenAgain) {
  auto dictionary = Adopt(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                    &kCFTypeDictionaryValueCallBacks));
  CFStringRef key = Element();
  CFDictionarySetValue(dictionary.get(), key, CFSTR("first"));
  CFRelease(key);  // the dictionary's retain is now the only one
  ASSERT_EQ(CFGetRetainCount(key), 1);

  const void* storedKey = nullptr;
  CFDictionaryGetKeysAndValues(dictionary.get(), &storedKey, nullptr);
  ASSERT_EQ(storedKey, key);
  CFDictionarySetValue(dictionary.get(), storedKey, CFSTR("second"));

  EXPECT_EQ(CFGetRetainCount(key), 1);
  EXPECT_EQ(Utf8Of(key), kText);
  EXPECT_EQ(CFDictionaryGetValue(dictionary.get(), key), CFSTR("second"));
}

}  // namespace
