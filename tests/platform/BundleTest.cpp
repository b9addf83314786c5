/*
 * Checks how bundles are found and used: the main bundle and the Carbon and Cocoa bundles looked
 * up by identifier, retain counting on bundles, and symbol lookup by name, both through a bundle
 * and through CFPlatformResolveSymbol. The hooks from CFPlatformTesting.h hide symbols by name,
 * count lookups by name and simulate a missing main bundle. That state is process-wide, so the
 * fixture clears the counts before each test and clears hidden names, counts and the main-bundle
 * flag after it. The two exports below give the main bundle's lookups symbols with known values,
 * 42 and 2.5.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/CFPlatformTesting.h"
#include "tests/platform/PlatformTestSupport.h"

using namespace platformtest;

// Exported by this program (it is linked to export its symbols) for the main bundle's lookups.
extern "C" __attribute__((visibility("default"))) int PlatformTestsExportedFunction() { return 42; }
// The extern "C" prefix gives an unmangled name for the lookup and, for this const, external
// linkage; a plain namespace-scope const would have internal linkage and could not be found by
// name.
extern "C" __attribute__((visibility("default"))) const double kPlatformTestsExportedValue = 2.5;

namespace {

// The identifier the main bundle must report; the tests also use it to look the main bundle up by
// identifier.
constexpr const char* kMainIdentifier = "org.talvenor.platform-tests";

// Looked up again on each call; the tests expect every call to return the same pointer, which
// BundlesAreCountedButNeverFreed checks at its end.
CFBundleRef Carbon() { return CFBundleGetBundleWithIdentifier(CFSTR("com.apple.Carbon")); }

// The owned string made from name lives until the end of the full expression, so it outlasts the
// lookup that reads it.
void* DataSymbol(CFBundleRef bundle, const std::string& name) {
  return CFBundleGetDataPointerForName(bundle, MakeString(name).get());
}

void* FunctionSymbol(CFBundleRef bundle, const std::string& name) {
  return CFBundleGetFunctionPointerForName(bundle, MakeString(name).get());
}

// Hidden names and lookup counts are process-wide: every test leaves them as it found them.
class PlatformBundle : public ::testing::Test {
 protected:
  // Counts are also cleared at the start, so lookups made before this test cannot show up in
  // EveryLookupIsCountedByName.
  void SetUp() override { CFPlatformTestResetLookupCounts(); }
  // All three resets run even when a test fails part way. Without them, a test that hid a symbol
  // or simulated an absent main bundle would change every later test in the process.
  void TearDown() override {
    CFPlatformTestResetHidden();
    CFPlatformTestResetLookupCounts();
    CFPlatformTestSetMainBundleAbsent(false);
  }
};

// Asking twice shows the main bundle is one shared object, not one made per call. The name checks
// that non-ASCII text from its Info.plist comes through as UTF-8.
TEST_F(PlatformBundle, MainBundleIsTheProgramsWithItsInfoPlist) {
  CFBundleRef main = CFBundleGetMainBundle();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(CFBundleGetMainBundle(), main);
  EXPECT_EQ(CFGetTypeID(main), CFBundleGetTypeID());
  EXPECT_EQ(Utf8Of(CFBundleGetIdentifier(main)), kMainIdentifier);
  auto name =
      static_cast<CFStringRef>(CFBundleGetValueForInfoDictionaryKey(main, CFSTR("CFBundleName")));
  EXPECT_EQ(Utf8Of(name), "Platform Tests Ünïcode");
  // A key missing from the information dictionary gives null.
  EXPECT_EQ(CFBundleGetValueForInfoDictionaryKey(main, CFSTR("NoSuchKey")), nullptr);
  EXPECT_TRUE(CFBundleLoadExecutable(main));
}

// name labels the instance through PrintTo and the name generator; found says whether the lookup
// must return a bundle.
struct IdentifierCase {
  const char* name;
  const char* identifier;
  bool found;
  friend void PrintTo(const IdentifierCase& c, std::ostream* os) { *os << c.name; }
};

class PlatformBundleByIdentifier : public ::testing::TestWithParam<IdentifierCase> {};

// A found case must be stable (the same pointer on a second lookup), must report the identifier it
// was asked for and must load. A case that is not found stops after the null check.
TEST_P(PlatformBundleByIdentifier, FindsTheKnownBundlesOnly) {
  const IdentifierCase& c = GetParam();
  CFBundleRef bundle = CFBundleGetBundleWithIdentifier(MakeString(c.identifier).get());
  if (!c.found) {
    EXPECT_EQ(bundle, nullptr);
    return;
  }
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(MakeString(c.identifier).get()), bundle);
  EXPECT_EQ(Utf8Of(CFBundleGetIdentifier(bundle)), c.identifier);
  EXPECT_TRUE(CFBundleLoadExecutable(bundle));
  EXPECT_TRUE(CFBundleIsExecutableLoaded(bundle));
}

// Lookup is exact: com.apple.carbon differs from com.apple.Carbon only in case and finds nothing,
// and the empty identifier finds nothing either.
INSTANTIATE_TEST_SUITE_P(Identifiers, PlatformBundleByIdentifier,
                         ::testing::Values(IdentifierCase{"Carbon", "com.apple.Carbon", true},
                                           IdentifierCase{"Cocoa", "com.apple.Cocoa", true},
                                           IdentifierCase{"MainProgram", kMainIdentifier, true},
                                           IdentifierCase{"Unknown", "com.example.unknown", false},
                                           IdentifierCase{"WrongCase", "com.apple.carbon", false},
                                           IdentifierCase{"Empty", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The three bundles are distinct objects, and null arguments give null or false rather than being
// read.
TEST_F(PlatformBundle, MainCarbonAndCocoaAreThreeBundles) {
  CFBundleRef cocoa = CFBundleGetBundleWithIdentifier(CFSTR("com.apple.Cocoa"));
  EXPECT_NE(Carbon(), cocoa);
  EXPECT_NE(Carbon(), CFBundleGetMainBundle());
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(nullptr), nullptr);
  EXPECT_EQ(CFBundleGetIdentifier(nullptr), nullptr);
  EXPECT_FALSE(CFBundleLoadExecutable(nullptr));
}

// Retain and release each move the count by one, and the count never goes below base. Afterwards
// the lookup still returns the same pointer.
TEST_F(PlatformBundle, BundlesAreCountedButNeverFreed) {
  CFBundleRef carbon = Carbon();
  const CFIndex base = CFGetRetainCount(carbon);
  EXPECT_EQ(CFRetain(carbon), carbon);
  EXPECT_EQ(CFGetRetainCount(carbon), base + 1);
  CFRelease(carbon);
  EXPECT_EQ(CFGetRetainCount(carbon), base);
  EXPECT_EQ(Carbon(), carbon);
}

// Both Carbon and Cocoa return the address of the library's own constant, not a copy of it, so the
// pointer compares equal to its address.
TEST_F(PlatformBundle, CarbonDataSymbolsAreThePlatformConstants) {
  for (CFBundleRef bundle : {Carbon(), CFBundleGetBundleWithIdentifier(CFSTR("com.apple.Cocoa"))}) {
    auto* interval =
        static_cast<const double*>(DataSymbol(bundle, "kCFAbsoluteTimeIntervalSince1904"));
    ASSERT_NE(interval, nullptr);
    EXPECT_EQ(interval, &kCFAbsoluteTimeIntervalSince1904);
    EXPECT_EQ(*interval, 3061152000.0);
  }
  // An unknown name, a null bundle and a null name each give null.
  EXPECT_EQ(DataSymbol(Carbon(), "kCFNoSuchConstant"), nullptr);
  EXPECT_EQ(DataSymbol(nullptr, "kCFAbsoluteTimeIntervalSince1904"), nullptr);
  EXPECT_EQ(CFBundleGetDataPointerForName(Carbon(), nullptr), nullptr);
}

// The information-dictionary keys are string constants: the data symbol holds the reference.
TEST_F(PlatformBundle, CarbonDataSymbolsHoldTheKeyStrings) {
  // Each data symbol is the address of the CFStringRef variable, so it is dereferenced once before
  // it is compared with the linked constant.
  const std::pair<const char*, CFStringRef> keys[] = {
      {"kCFBundleIdentifierKey", kCFBundleIdentifierKey},
      {"kCFBundleNameKey", kCFBundleNameKey},
      {"kCFBundleVersionKey", kCFBundleVersionKey},
      {"kCFBundleExecutableKey", kCFBundleExecutableKey},
      {"kCFBundleInfoDictionaryVersionKey", kCFBundleInfoDictionaryVersionKey}};
  for (const auto& [symbol, key] : keys) {
    auto* stored = static_cast<const CFStringRef*>(DataSymbol(Carbon(), symbol));
    ASSERT_NE(stored, nullptr) << symbol;
    EXPECT_EQ(*stored, key) << symbol;
    EXPECT_EQ(CFGetTypeID(key), CFStringGetTypeID()) << symbol;
  }
  EXPECT_EQ(Utf8Of(kCFBundleIdentifierKey), "CFBundleIdentifier");
  // Carbon also has an information dictionary, read through the same key constant.
  const CFTypeRef name = CFBundleGetValueForInfoDictionaryKey(Carbon(), kCFBundleNameKey);
  EXPECT_EQ(Utf8Of(static_cast<CFStringRef>(name)), "Carbon");
}

// A name with a NUL in it is no symbol's name, even when the part before the NUL is one.
TEST_F(PlatformBundle, NamesWithANulFindNothing) {
  using namespace std::string_literals;
  // Each name is a real symbol's name followed by a NUL, with more bytes after it in two cases.
  // All must give null, so the lookup compares the whole string and does not stop at the NUL.
  EXPECT_EQ(FunctionSymbol(Carbon(), "CFRetain\0tail"s), nullptr);
  EXPECT_EQ(DataSymbol(Carbon(), "kCFAbsoluteTimeIntervalSince1904\0"s), nullptr);
  EXPECT_EQ(FunctionSymbol(CFBundleGetMainBundle(), "PlatformTestsExportedFunction\0x"s), nullptr);
}

TEST_F(PlatformBundle, CarbonFunctionSymbolsAreThisLibrarysFunctions) {
  // Function lookups on Carbon return the address of the linked function itself.
  EXPECT_EQ(FunctionSymbol(Carbon(), "CFRetain"), reinterpret_cast<void*>(&CFRetain));
  EXPECT_EQ(FunctionSymbol(Carbon(), "CFStringUppercase"),
            reinterpret_cast<void*>(&CFStringUppercase));
  // A symbol is found only as what it is, and only when this library defines and exports it.
  EXPECT_EQ(FunctionSymbol(Carbon(), "kCFAbsoluteTimeIntervalSince1904"), nullptr);
  // CFRetain is a function, so a data lookup for it gives null.
  EXPECT_EQ(DataSymbol(Carbon(), "CFRetain"), nullptr);
  // Names that exist elsewhere in the process, such as malloc, u_strToUpper_72 and this program's
  // own export, are not Carbon's.
  EXPECT_EQ(FunctionSymbol(Carbon(), "malloc"), nullptr);
  EXPECT_EQ(FunctionSymbol(Carbon(), "u_strToUpper_72"), nullptr);
  EXPECT_EQ(FunctionSymbol(Carbon(), "CFNoSuchFunction"), nullptr);
  EXPECT_EQ(FunctionSymbol(Carbon(), "PlatformTestsExportedFunction"), nullptr);
}

// The main bundle resolves this program's exports, and calling through the pointer gives 42.
// Library functions such as CFRetain are not found through it.
TEST_F(PlatformBundle, MainBundleSymbolsAreTheProgramsOwn) {
  CFBundleRef main = CFBundleGetMainBundle();
  auto* function =
      reinterpret_cast<int (*)()>(FunctionSymbol(main, "PlatformTestsExportedFunction"));
  ASSERT_NE(function, nullptr);
  EXPECT_EQ(function(), 42);
  auto* value = static_cast<const double*>(DataSymbol(main, "kPlatformTestsExportedValue"));
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(*value, 2.5);
  EXPECT_EQ(FunctionSymbol(main, "CFRetain"), nullptr);
  EXPECT_EQ(FunctionSymbol(main, "PlatformTestsNoSuchFunction"), nullptr);
}

// CFPlatformResolveSymbol is not tied to a bundle: it finds both functions and data by name, and
// gives null for unknown, foreign (free), empty and null names.
TEST_F(PlatformBundle, ResolverFindsExportedFunctionsAndData) {
  EXPECT_EQ(CFPlatformResolveSymbol("CFEqual"), reinterpret_cast<void*>(&CFEqual));
  EXPECT_EQ(CFPlatformResolveSymbol("kCFAbsoluteTimeIntervalSince1904"),
            &kCFAbsoluteTimeIntervalSince1904);
  EXPECT_EQ(CFPlatformResolveSymbol("CFNoSuchFunction"), nullptr);
  EXPECT_EQ(CFPlatformResolveSymbol("free"), nullptr);
  EXPECT_EQ(CFPlatformResolveSymbol(""), nullptr);
  EXPECT_EQ(CFPlatformResolveSymbol(nullptr), nullptr);
}

// Hiding works by name and affects every lookup path: a hidden CFEqual is gone from both the
// resolver and Carbon, CFHash is untouched, and direct calls still work. Unhiding one name leaves
// the others hidden until CFPlatformTestResetHidden clears them all.
TEST_F(PlatformBundle, HiddenFunctionsAndDataSymbolsAreNotFound) {
  CFPlatformTestSetFunctionHidden("CFEqual", true);
  EXPECT_EQ(CFPlatformResolveSymbol("CFEqual"), nullptr);
  EXPECT_EQ(FunctionSymbol(Carbon(), "CFEqual"), nullptr);
  EXPECT_NE(CFPlatformResolveSymbol("CFHash"), nullptr);
  EXPECT_TRUE(CFEqual(CFSTR("linked calls still work"), CFSTR("linked calls still work")));

  CFPlatformTestSetDataSymbolHidden("kCFAbsoluteTimeIntervalSince1904", true);
  EXPECT_EQ(DataSymbol(Carbon(), "kCFAbsoluteTimeIntervalSince1904"), nullptr);
  EXPECT_EQ(CFPlatformResolveSymbol("kCFAbsoluteTimeIntervalSince1904"), nullptr);

  CFPlatformTestSetFunctionHidden("CFEqual", false);
  EXPECT_NE(CFPlatformResolveSymbol("CFEqual"), nullptr);
  EXPECT_EQ(CFPlatformResolveSymbol("kCFAbsoluteTimeIntervalSince1904"), nullptr);
  CFPlatformTestResetHidden();
  EXPECT_NE(CFPlatformResolveSymbol("kCFAbsoluteTimeIntervalSince1904"), nullptr);
}

// Every lookup of a name adds one to its count, whether it succeeds, is hidden or is unknown, and
// whether it goes through the resolver or a bundle. CFHash reaches 2 from one hidden resolver call
// and one Carbon function lookup.
TEST_F(PlatformBundle, EveryLookupIsCountedByName) {
  EXPECT_EQ(CFPlatformTestLookupCount("CFEqual"), 0);
  CFPlatformResolveSymbol("CFEqual");
  CFPlatformResolveSymbol("CFEqual");
  EXPECT_EQ(CFPlatformTestLookupCount("CFEqual"), 2);

  CFPlatformTestSetFunctionHidden("CFHash", true);
  CFPlatformResolveSymbol("CFHash");
  CFPlatformResolveSymbol("CFNoSuchFunction");
  FunctionSymbol(Carbon(), "CFHash");
  DataSymbol(Carbon(), "kCFAbsoluteTimeIntervalSince1904");
  EXPECT_EQ(CFPlatformTestLookupCount("CFHash"), 2);
  EXPECT_EQ(CFPlatformTestLookupCount("CFNoSuchFunction"), 1);
  EXPECT_EQ(CFPlatformTestLookupCount("kCFAbsoluteTimeIntervalSince1904"), 1);

  CFPlatformTestResetLookupCounts();
  EXPECT_EQ(CFPlatformTestLookupCount("CFEqual"), 0);
  // A null name reports zero.
  EXPECT_EQ(CFPlatformTestLookupCount(nullptr), 0);
}

// While the main bundle is marked absent, looking it up by its identifier fails too, but other
// bundles are still found. The flag is cleared here and again in TearDown.
TEST_F(PlatformBundle, AbsentMainBundleCanBeSimulated) {
  CFPlatformTestSetMainBundleAbsent(true);
  EXPECT_EQ(CFBundleGetMainBundle(), nullptr);
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(MakeString(kMainIdentifier).get()), nullptr);
  EXPECT_NE(Carbon(), nullptr);
  CFPlatformTestSetMainBundleAbsent(false);
  EXPECT_NE(CFBundleGetMainBundle(), nullptr);
}

}  // namespace
