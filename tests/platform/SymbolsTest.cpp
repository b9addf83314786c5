#include <gtest/gtest.h>
#include <pthread.h>

#include <barrier>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/CFPlatformSymbolHash.h"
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

// Counts made by threads that are still running are in the sum, and a reset while they run
// starts their counts afresh too.
TEST(SymbolLookupCounts, IncludeThreadsStillRunning) {
  CFPlatformTestResetLookupCounts();
  constexpr int kThreads = 3;
  std::barrier step(kThreads + 1);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 100; ++i) CFPlatformResolveFunction("CFEqual");
      step.arrive_and_wait();  // counted
      step.arrive_and_wait();  // reset
      for (int i = 0; i < 7; ++i) CFPlatformResolveFunction("CFEqual");
      step.arrive_and_wait();  // counted again
      step.arrive_and_wait();  // read
    });
  }
  step.arrive_and_wait();
  EXPECT_EQ(CFPlatformTestLookupCount("CFEqual"), kThreads * 100);
  CFPlatformTestResetLookupCounts();
  EXPECT_EQ(CFPlatformTestLookupCount("CFEqual"), 0);
  step.arrive_and_wait();
  step.arrive_and_wait();
  EXPECT_EQ(CFPlatformTestLookupCount("CFEqual"), kThreads * 7);
  step.arrive_and_wait();
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(CFPlatformTestLookupCount("CFEqual"), kThreads * 7);
  CFPlatformTestResetLookupCounts();
}

// Lookups from a thread's last destructors still count: from a thread-local destructor, and from
// a key destructor that runs after the platform's own has handed the thread's counts in.
TEST(SymbolLookupCounts, LookupsAsAThreadEnds) {
  struct LooksUpWhenDestroyed {
    ~LooksUpWhenDestroyed() { CFPlatformResolveFunction("CFHash"); }
  };
  // The platform makes its key at the first lookup: this key comes after it, and so does its
  // destructor.
  CFPlatformResolveFunction("CFHash");
  pthread_key_t key;
  ASSERT_EQ(pthread_key_create(&key, [](void*) { CFPlatformResolveFunction("CFHash"); }), 0);
  CFPlatformTestResetLookupCounts();
  std::thread([key] {
    static thread_local LooksUpWhenDestroyed last;
    (void)&last;
    static int set;
    pthread_setspecific(key, &set);
    for (int i = 0; i < 5; ++i) CFPlatformResolveFunction("CFHash");
  }).join();
  EXPECT_EQ(CFPlatformTestLookupCount("CFHash"), 7);
  pthread_key_delete(key);
  CFPlatformTestResetLookupCounts();
}

// Any caller can make up names: a million distinct names that the library does not export leave
// a bounded number of counts behind. Names counted before the bound stay exact, exported names
// are never affected, and a name past the bound reads the shared overflow count, never less than
// its own.
TEST(SymbolLookupCounts, UnknownNamesTakeBoundedMemory) {
  CFPlatformTestResetLookupCounts();
  CFPlatformResolveSymbol("CFNoSuchFunction");
  CFPlatformResolveSymbol("CFNoSuchFunction");
  constexpr int kNames = 1000000;
  char name[32];
  for (int i = 0; i < kNames; ++i) {
    std::snprintf(name, sizeof name, "CFMadeUp%07d", i);
    CFPlatformResolveFunction(name);
    if (i % 1000 == 0) CFPlatformResolveFunction("CFHash");
  }
  const CFIndex counted = CFPlatformTestMissedNamesCounted();
  EXPECT_GT(counted, 0);
  EXPECT_LE(counted, 1024);
  EXPECT_EQ(CFPlatformTestLookupCount("CFNoSuchFunction"), 2);
  EXPECT_EQ(CFPlatformTestLookupCount("CFMadeUp0000000"), 1);
  EXPECT_EQ(CFPlatformTestLookupCount("CFHash"), kNames / 1000);
  // Past the bound: every lookup of an uncounted name went to the overflow.
  const CFIndex overflow = CFPlatformTestLookupCount("CFMadeUp0999999");
  EXPECT_EQ(overflow, kNames + 1 - counted);
  EXPECT_EQ(CFPlatformTestLookupCount("CFNeverLookedUp"), overflow);
  CFPlatformResolveFunction("CFMadeUp0999999");
  EXPECT_EQ(CFPlatformTestLookupCount("CFMadeUp0999999"), overflow + 1);
  // A reset frees the table.
  CFPlatformTestResetLookupCounts();
  EXPECT_EQ(CFPlatformTestMissedNamesCounted(), 0);
  EXPECT_EQ(CFPlatformTestLookupCount("CFMadeUp0999999"), 0);
  CFPlatformResolveFunction("CFMadeUp0999999");
  EXPECT_EQ(CFPlatformTestLookupCount("CFMadeUp0999999"), 1);
  CFPlatformTestResetLookupCounts();
}

// A name too long to keep gets no count of its own, however few names there are.
TEST(SymbolLookupCounts, OverlongUnknownNameIsNotKept) {
  CFPlatformTestResetLookupCounts();
  const std::string longName = "CF" + std::string(100000, 'x');
  CFPlatformResolveSymbol(longName.c_str());
  EXPECT_EQ(CFPlatformTestMissedNamesCounted(), 0);
  EXPECT_EQ(CFPlatformTestLookupCount(longName.c_str()), 1);
  CFPlatformTestResetLookupCounts();
}

// The hash a caller works out at compile time is the one the library files the name under.
struct HashedName {
  const char* name;
  size_t length;
  uint64_t atCompileTime;
};

template <size_t N>
constexpr HashedName Hashed(const char (&name)[N]) {
  return {name, N - 1, cfp_hash::NameHash(name, N - 1)};
}

constexpr HashedName kHashedNames[] = {Hashed(""),
                                       Hashed("C"),
                                       Hashed("CF"),
                                       Hashed("CFE"),
                                       Hashed("CFHash"),
                                       Hashed("CFEqual"),
                                       Hashed("CFRetain"),
                                       Hashed("CFRelease"),
                                       Hashed("CFGetTypeID"),
                                       Hashed("CFStringCreateWithBytes"),
                                       Hashed("kCFAbsoluteTimeIntervalSince1904"),
                                       Hashed("CFBundleGetValueForInfoDictionaryKey")};

TEST(SymbolNameHash, SameAtCompileTimeAsAtRunTime) {
  for (const HashedName& hashed : kHashedNames) {
    const std::string copy(hashed.name, hashed.length);  // read at run time
    EXPECT_EQ(cfp_hash::NameHash(copy.data(), copy.size()), hashed.atCompileTime) << hashed.name;
  }
}

// The hash handed in only speeds the lookup up: with a wrong one the name is still found, and
// counted once.
TEST(SymbolNameHash, WrongHashStillFindsAndCountsOnce) {
  CFPlatformTestResetLookupCounts();
  const uint64_t right = cfp_hash::NameHash("CFRelease", 9);
  EXPECT_EQ(CFPlatformResolveFunctionWithHash("CFRelease", 9, right),
            reinterpret_cast<void*>(&CFRelease));
  EXPECT_EQ(CFPlatformResolveFunctionWithHash("CFRelease", 9, right ^ 0x5A5A),
            reinterpret_cast<void*>(&CFRelease));
  EXPECT_EQ(CFPlatformTestLookupCount("CFRelease"), 2);
  // The length is the name's: "CFReleaseX" cut to 9 bytes is "CFRelease".
  EXPECT_EQ(CFPlatformResolveFunctionWithHash("CFReleaseX", 9, right),
            reinterpret_cast<void*>(&CFRelease));
  EXPECT_EQ(CFPlatformResolveFunctionWithHash("CFRelease", 8, right), nullptr);
  EXPECT_EQ(CFPlatformTestLookupCount("CFReleas"), 1);
  // Neither data symbols nor test controls, as by name.
  const char* kNotFunctions[] = {"kCFBundleNameKey", "CFPlatformTestLookupCount"};
  for (const char* name : kNotFunctions) {
    const std::string copy(name);
    EXPECT_EQ(CFPlatformResolveFunctionWithHash(copy.data(), static_cast<CFIndex>(copy.size()),
                                                cfp_hash::NameHash(copy.data(), copy.size())),
              nullptr)
        << name;
  }
  CFPlatformTestResetLookupCounts();
}

// A length past the longest exported name is refused before a byte is read (the every-export
// test reads it across an inaccessible page), and the lookup still counts: a name without a
// count of its own reads the shared overflow count, which is never below its own.
TEST(SymbolNameHash, OverlongLengthStillCountsOnce) {
  CFPlatformTestResetLookupCounts();
  const std::string name = "CF" + std::string(60, 'x');
  const CFIndex before = CFPlatformTestLookupCount(name.c_str());
  EXPECT_EQ(CFPlatformResolveFunctionWithHash(name.data(), static_cast<CFIndex>(name.size()),
                                              cfp_hash::NameHash(name.data(), name.size())),
            nullptr);
  EXPECT_EQ(CFPlatformTestLookupCount(name.c_str()), before + 1);
  EXPECT_EQ(CFPlatformTestMissedNamesCounted(), 0);
  CFPlatformTestResetLookupCounts();
}

}  // namespace
