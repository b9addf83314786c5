#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

// Runs `check` in a process of its own, in which none of the layer's shared values has been
// computed yet: the way to see what a first computation does, since it happens once per
// process. Passes when `check` returns true. Use it in a test suite named ...DeathTest.
inline void ExpectInFreshProcess(const std::function<bool()>& check) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(check() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}
