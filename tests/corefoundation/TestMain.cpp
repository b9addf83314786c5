#include <gtest/gtest.h>

#include "platform/CFPlatformTesting.h"

namespace {

// Every platform object made during the run must be gone by its end, and none may have been
// given back twice (quarantine keeps freed objects recognisable).
class NoPlatformLeaks : public ::testing::Environment {
 public:
  void SetUp() override { CFPlatformTestSetQuarantine(true); }
  void TearDown() override {
    EXPECT_EQ(CFPlatformTestLiveObjectCount(), 0) << "platform objects left alive";
    EXPECT_EQ(CFPlatformTestDoubleReleaseCount(), 0) << "platform objects released twice";
    CFPlatformTestSetQuarantine(false);
  }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new NoPlatformLeaks);
  return RUN_ALL_TESTS();
}
