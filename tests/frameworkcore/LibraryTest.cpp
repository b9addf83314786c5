#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "framework/core/Library.h"
#include "platform/CFPlatformTesting.h"

namespace {

class LoadFunctionPointer : public ::testing::Test {
 protected:
  void SetUp() override { CFPlatformTestResetLookupCounts(); }
  void TearDown() override { CFPlatformTestResetHidden(); }
};

TEST_F(LoadFunctionPointer, CarbonFrameworkIsThePlatformLibrary) {
  void* address = fw::LoadFunctionPointerFromLibrary("CFGetRetainCount", "Carbon.framework");
  ASSERT_NE(address, nullptr);
  auto getRetainCount = reinterpret_cast<decltype(&CFGetRetainCount)>(address);
  EXPECT_EQ(getRetainCount(nullptr), 0);
}

TEST_F(LoadFunctionPointer, EveryCallIsANewLookup) {
  fw::LoadFunctionPointerFromLibrary("CFHash", "Carbon.framework");
  fw::LoadFunctionPointerFromLibrary("CFHash", "Carbon.framework");
  EXPECT_EQ(CFPlatformTestLookupCount("CFHash"), 2);
}

TEST_F(LoadFunctionPointer, HiddenOrUnknownNamesAreNull) {
  CFPlatformTestSetFunctionHidden("CFEqual", true);
  EXPECT_EQ(fw::LoadFunctionPointerFromLibrary("CFEqual", "Carbon.framework"), nullptr);
  CFPlatformTestSetFunctionHidden("CFEqual", false);
  EXPECT_NE(fw::LoadFunctionPointerFromLibrary("CFEqual", "Carbon.framework"), nullptr);
  EXPECT_EQ(fw::LoadFunctionPointerFromLibrary("NoSuchFunction", "Carbon.framework"), nullptr);
}

// Cut off at the NUL, the name would find a function it does not name.
TEST_F(LoadFunctionPointer, NamesWithANulFindNothing) {
  using namespace std::string_literals;
  EXPECT_EQ(fw::LoadFunctionPointerFromLibrary("CFRetain\0tail"s, "Carbon.framework"), nullptr);
  EXPECT_EQ(fw::LoadFunctionPointerFromLibrary("cos\0"s, "libm.so.6"), nullptr);
  EXPECT_EQ(fw::LoadFunctionPointerFromLibrary("cos", "libm.so.6\0x"s), nullptr);
}

TEST_F(LoadFunctionPointer, OtherLibrariesAreOpenedByName) {
  void* address = fw::LoadFunctionPointerFromLibrary("cos", "libm.so.6");
  ASSERT_NE(address, nullptr);
  EXPECT_EQ(reinterpret_cast<double (*)(double)>(address)(0.0), 1.0);
  EXPECT_EQ(fw::LoadFunctionPointerFromLibrary("cos", "libnosuchlibrary.so"), nullptr);
  EXPECT_EQ(fw::LoadFunctionPointerFromLibrary("NoSuchFunction", "libm.so.6"), nullptr);
}

}  // namespace
