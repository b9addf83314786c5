// Every run of the platform tests ends with no live platform object and no release of a freed
// object: quarantine is on for the whole run so that a second release is seen, not suffered.
#include <gtest/gtest.h>

#include "platform/CFPlatformTesting.h"

namespace {

class LeakCheckEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { CFPlatformTestSetQuarantine(true); }
  void TearDown() override {
    EXPECT_EQ(CFPlatformTestLiveObjectCount(), 0) << "platform objects leaked";
    EXPECT_EQ(CFPlatformTestDoubleReleaseCount(), 0) << "platform objects released twice";
    CFPlatformTestSetQuarantine(false);
  }
};

[[maybe_unused]] ::testing::Environment* const kLeakCheck =
    ::testing::AddGlobalTestEnvironment(new LeakCheckEnvironment);

}  // namespace
