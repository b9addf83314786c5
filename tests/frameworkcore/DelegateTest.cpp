/*
 * Checks that a delegate made from a function pointer and its signature text calls that function.
 * It also checks that an empty delegate is false and raises NilObjectException when invoked.
 */
#include <gtest/gtest.h>

#include "framework/core/Delegate.h"

namespace {

int Twice(int value) { return value * 2; }

TEST(Delegate, CallsTheFunctionItWasMadeFrom) {
  auto twice = fw::CreateDelegate(&Twice, "( Int32 ) as Int32");
  ASSERT_TRUE(twice);
  EXPECT_EQ(twice.Invoke(21), 42);
  EXPECT_EQ(twice(4), 8);
  EXPECT_EQ(twice.Signature(), "( Int32 ) as Int32");
}

TEST(Delegate, EmptyDelegateRaisesNilObject) {
  fw::Delegate<int(int)> none;
  EXPECT_FALSE(none);
  EXPECT_THROW(none.Invoke(1), fw::NilObjectException);
  int (*missing)(int) = nullptr;
  EXPECT_FALSE(fw::CreateDelegate(missing, "( Int32 ) as Int32"));
}

}  // namespace
