#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/CFPlatformTesting.h"

namespace {

struct SymbolCase {
  const char* name;
  const void* address;  // the linked symbol; null for names this library does not define
  bool interfaceFunction;
  friend void PrintTo(const SymbolCase& c, std::ostream* os) { *os << c.name; }
};

class ResolvedSymbol : public ::testing::TestWithParam<SymbolCase> {
 protected:
  void SetUp() override { CFPlatformTestResetLookupCounts(); }
  void TearDown() override {
    CFPlatformTestResetHidden();
    CFPlatformTestResetLookupCounts();
  }
};

// Every exported symbol is found, from any part of the interface: none is listed by hand. The
// interface-only lookup leaves out the data symbols and the test controls. Both count.
TEST_P(ResolvedSymbol, FoundAsWhatItIs) {
  const SymbolCase& c = GetParam();
  EXPECT_EQ(CFPlatformResolveSymbol(c.name), c.address);
  EXPECT_EQ(CFPlatformResolveFunction(c.name), c.interfaceFunction ? c.address : nullptr);
  EXPECT_EQ(CFPlatformTestLookupCount(c.name), 2);
}

// Hiding takes a name away from both lookups, however it was hidden.
TEST_P(ResolvedSymbol, HiddenFromBoth) {
  const SymbolCase& c = GetParam();
  CFPlatformTestSetFunctionHidden(c.name, true);
  CFPlatformTestSetDataSymbolHidden(c.name, true);
  CFPlatformTestSetFunctionHidden(c.name, false);
  EXPECT_EQ(CFPlatformResolveSymbol(c.name), nullptr);
  EXPECT_EQ(CFPlatformResolveFunction(c.name), nullptr);
  CFPlatformTestSetDataSymbolHidden(c.name, false);
  EXPECT_EQ(CFPlatformResolveSymbol(c.name), c.address);
}

// The address of a linked function or data symbol.
template <class Symbol>
const void* Address(Symbol* symbol) {
  return reinterpret_cast<const void*>(symbol);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ResolvedSymbol,
    ::testing::Values(
        SymbolCase{"CFEqual", Address(&CFEqual), true},
        SymbolCase{"CFStringGetCharactersPtr", Address(&CFStringGetCharactersPtr), true},
        SymbolCase{"CFLocaleGetIdentifier", Address(&CFLocaleGetIdentifier), true},
        SymbolCase{"CFBundleGetValueForInfoDictionaryKey",
                   Address(&CFBundleGetValueForInfoDictionaryKey), true},
        SymbolCase{"CFPlatformResolveFunction", Address(&CFPlatformResolveFunction), true},
        SymbolCase{"kCFAllocatorSystemDefault", Address(&kCFAllocatorSystemDefault), false},
        SymbolCase{"kCFBundleNameKey", Address(&kCFBundleNameKey), false},
        SymbolCase{"kCFAbsoluteTimeIntervalSince1970", Address(&kCFAbsoluteTimeIntervalSince1970),
                   false},
        SymbolCase{"CFPlatformTestSetQuarantine", Address(&CFPlatformTestSetQuarantine), false},
        SymbolCase{"CFPlatformTestLookupCount", Address(&CFPlatformTestLookupCount), false},
        SymbolCase{"malloc", nullptr, false}, SymbolCase{"u_strToUpper_72", nullptr, false},
        SymbolCase{"CFNoSuchFunction", nullptr, false}, SymbolCase{"CF", nullptr, false},
        SymbolCase{"CFEqualX", nullptr, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Counts are exact when threads look the same names up at once, names the library exports and
// names it does not alike.
TEST(SymbolLookupCounts, ExactAcrossThreads) {
  CFPlatformTestResetLookupCounts();
  constexpr int kThreads = 4;
  constexpr int kLookups = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < kLookups; ++i) {
        CFPlatformResolveFunction("CFHash");
        if (i % 10 == 0) CFPlatformResolveSymbol("CFNoSuchFunction");
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(CFPlatformTestLookupCount("CFHash"), kThreads * kLookups);
  EXPECT_EQ(CFPlatformTestLookupCount("CFNoSuchFunction"), kThreads * kLookups / 10);
  CFPlatformTestResetLookupCounts();
}

}  // namespace
