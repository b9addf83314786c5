#include <memory>
#include <stdexcept>

#include "LayerTest.h"
#include "corefoundation/CFBundle.h"
#include "corefoundation/SharedValue.h"
#include "framework/core/Exceptions.h"

namespace {

using CoreFoundation::SharedValue;

TEST(SharedValue, ComputesOnceAndKeepsTheValue) {
  SharedValue<int> value;
  int computations = 0;
  auto compute = [&] { return ++computations * 10; };
  EXPECT_EQ(value.Get(compute), 10);
  EXPECT_EQ(value.Get(compute), 10);
  EXPECT_EQ(computations, 1);
}

// The flag is set before computing: a first computation that raises reaches that caller only,
// and the value stays empty without a second attempt.
TEST(SharedValue, FailedFirstComputationStaysEmpty) {
  SharedValue<std::shared_ptr<int>> value;
  int computations = 0;
  auto failing = [&]() -> std::shared_ptr<int> {
    ++computations;
    throw std::runtime_error("first");
  };
  EXPECT_THROW(value.Get(failing), std::runtime_error);
  EXPECT_EQ(value.Get(failing), nullptr);
  EXPECT_EQ(value.Get([] { return std::make_shared<int>(1); }), nullptr);
  EXPECT_EQ(computations, 1);
}

// The same for a real shared bundle. The process-wide value can be spoilt only once, so the
// case runs in a process of its own.
TEST(SharedValueDeathTest, CarbonBundleWhoseFirstLookupFailedStaysNil) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        CFPlatformTestResetLookupCounts();
        CFPlatformTestSetFunctionHidden("CFBundleGetBundleWithIdentifier", true);
        bool raised = false;
        try {
          CoreFoundation::CFBundle::CarbonFramework();
        } catch (const fw::FunctionNotFoundException&) {
          raised = true;
        }
        CFPlatformTestResetHidden();
        const bool stillNil = !CoreFoundation::CFBundle::CarbonFramework() &&
                              !CoreFoundation::CFBundle::CarbonFramework();
        const bool lookedUpOnce = CFPlatformTestLookupCount("CFBundleGetBundleWithIdentifier") == 1;
        const bool othersUnaffected = CoreFoundation::CFBundle::CocoaFramework() != nullptr;
        std::exit(raised && stillNil && lookedUpOnce && othersUnaffected ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
