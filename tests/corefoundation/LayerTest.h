#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "framework/core/CFStringRef.h"
#include "platform/CFPlatformTesting.h"

// Each test starts with nothing hidden and fresh lookup counts, and must end with as many live
// platform objects as it began with and no double release.
class LayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CFPlatformTestResetHidden();
    CFPlatformTestResetLookupCounts();
    liveBefore_ = CFPlatformTestLiveObjectCount();
    doubleBefore_ = CFPlatformTestDoubleReleaseCount();
  }
  void TearDown() override {
    CFPlatformTestResetHidden();
    EXPECT_EQ(CFPlatformTestLiveObjectCount(), liveBefore_) << "platform objects leaked";
    EXPECT_EQ(CFPlatformTestDoubleReleaseCount(), doubleBefore_) << "double release";
  }

  static void Hide(std::initializer_list<const char*> names) {
    for (const char* name : names) CFPlatformTestSetFunctionHidden(name, true);
  }
  static CFIndex Lookups(std::initializer_list<const char*> names) {
    CFIndex total = 0;
    for (const char* name : names) total += CFPlatformTestLookupCount(name);
    return total;
  }
  // A platform string made directly, for tests that hand references to the layer.
  static fw::CFStringRef PlatformString(const std::string& utf8) {
    return fw::StringToCFString(utf8);
  }

 private:
  CFIndex liveBefore_ = 0;
  CFIndex doubleBefore_ = 0;
};
