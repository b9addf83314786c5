#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "LayerTest.h"
#include "corefoundation/CFBundle.h"
#include "corefoundation/CFRange.h"
#include "corefoundation/CFString.h"
#include "corefoundation/CFType.h"
#include "framework/core/Exceptions.h"

namespace {

using CoreFoundation::CFBundle;
using CoreFoundation::CFString;
using CoreFoundation::CFType;
using CoreFoundation::CFTypeID;

class Ownership : public LayerTest, public ::testing::WithParamInterface<bool> {};

// Each wrapper owns exactly one retain: taken itself for a borrowed reference, handed over for
// an owned one, and given back when it goes.
TEST_P(Ownership, WrapperOwnsOneRetainWhileItLives) {
  const bool hasOwnership = GetParam();
  fw::CFStringRef mine = PlatformString("owned");
  ::CFStringRef raw = mine.Get();
  if (hasOwnership) CFRetain(raw);  // the retain handed over to the wrapper
  const CFIndex before = CFGetRetainCount(raw);
  {
    auto wrapper = CFString::New(raw, hasOwnership);
    EXPECT_EQ(CFGetRetainCount(raw), hasOwnership ? before : before + 1);
    EXPECT_EQ(wrapper->RefCount(), CFGetRetainCount(raw));
    EXPECT_EQ(wrapper->Reference(), raw);
  }
  EXPECT_EQ(CFGetRetainCount(raw), before - (hasOwnership ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(HasOwnership, Ownership, ::testing::Bool());

struct MismatchCase {
  const char* name;
  std::function<std::shared_ptr<CFType>(CFTypeRef, bool)> wrap;
  bool hasOwnership;
  friend void PrintTo(const MismatchCase& c, std::ostream* os) { *os << c.name; }
};

class TypeMismatch : public LayerTest, public ::testing::WithParamInterface<MismatchCase> {};

// A reference of the wrong platform type is refused, and the retain the wrapper held is given
// back exactly once: the count ends where the caller's own retains leave it.
TEST_P(TypeMismatch, RefusesWithoutLeakOrDoubleRelease) {
  fw::CFStringRef text = PlatformString("not a bundle");
  auto bundle = CFBundle::CarbonFramework();
  ASSERT_TRUE(bundle);
  const bool wrapString = std::string(GetParam().name).find("OverString") != std::string::npos;
  CFTypeRef raw = wrapString ? static_cast<CFTypeRef>(text.Get()) : bundle->Reference();
  if (GetParam().hasOwnership) CFRetain(raw);
  const CFIndex before = CFGetRetainCount(raw);
  EXPECT_THROW(GetParam().wrap(raw, GetParam().hasOwnership), fw::TypeMismatchException);
  EXPECT_EQ(CFGetRetainCount(raw), before - (GetParam().hasOwnership ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(
    Classes, TypeMismatch,
    ::testing::Values(MismatchCase{"PlainOverStringBorrowed", &CFType::New, false},
                      MismatchCase{"PlainOverStringOwned", &CFType::New, true},
                      MismatchCase{"BundleOverStringBorrowed",
                                   [](CFTypeRef r, bool o) -> std::shared_ptr<CFType> {
                                     return CFBundle::New(r, o);
                                   },
                                   false},
                      MismatchCase{"StringOverBundleBorrowed",
                                   [](CFTypeRef r, bool o) -> std::shared_ptr<CFType> {
                                     return CFString::New(r, o);
                                   },
                                   false},
                      MismatchCase{"StringOverBundleOwned",
                                   [](CFTypeRef r, bool o) -> std::shared_ptr<CFType> {
                                     return CFString::New(r, o);
                                   },
                                   true}),
    [](const auto& info) { return std::string(info.param.name); });

using Identity = LayerTest;

TEST_F(Identity, ComparisonIsIdentityEqualsIsContent) {
  auto a = CFString::New("same text");
  auto b = CFString::New("same text");
  auto alsoA = CFString::New(a->Reference(), false);

  EXPECT_TRUE(*a == *alsoA);
  EXPECT_EQ(a->Operator_Compare(alsoA), 0);
  EXPECT_TRUE(a->Equals(alsoA));

  EXPECT_FALSE(*a == *b);
  EXPECT_NE(a->Operator_Compare(b), 0);
  EXPECT_EQ(a->Operator_Compare(b), -b->Operator_Compare(a));
  EXPECT_EQ((*a <=> *b) < 0, a->Operator_Compare(b) < 0);
  EXPECT_TRUE(a->Equals(b));
  EXPECT_EQ(a->Hash(), b->Hash());

  EXPECT_FALSE(a->Equals(CFString::New("other text")));
  EXPECT_FALSE(a->Equals(nullptr));
  EXPECT_FALSE(a->Equals(std::shared_ptr<CFString>()));  // a nil of a derived class
  EXPECT_EQ(a->Operator_Compare(nullptr), 1);
  EXPECT_EQ(a->Operator_Compare(a), 0);
  EXPECT_EQ(static_cast<CFTypeRef>(*a), a->Reference());
}

// References far apart in memory (more than 32 bits) must never compare equal.
TEST_F(Identity, DistinctReferencesNeverCompareEqual) {
  auto a = CFString::New("one");
  auto bundle = CFBundle::CarbonFramework();
  EXPECT_NE(a->Operator_Compare(bundle), 0);
  EXPECT_EQ(a->Operator_Compare(bundle), -bundle->Operator_Compare(a));
}

struct FarApart {
  const char* name;
  uintptr_t low;
  uintptr_t high;
  friend void PrintTo(const FarApart& c, std::ostream* os) { *os << c.name; }
};

class ReferenceOrder : public ::testing::TestWithParam<FarApart> {};

// The whole address counts: references that agree in their low 32 bits are still different.
TEST_P(ReferenceOrder, WholeAddressesAreCompared) {
  const auto low = reinterpret_cast<CFTypeRef>(GetParam().low);
  const auto high = reinterpret_cast<CFTypeRef>(GetParam().high);
  EXPECT_EQ(CFType::CompareReferences(low, high), -1);
  EXPECT_EQ(CFType::CompareReferences(high, low), 1);
  EXPECT_EQ(CFType::CompareReferences(high, high), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, ReferenceOrder,
    ::testing::Values(FarApart{"NullAndFourGigabytes", 0, uintptr_t{1} << 32},
                      FarApart{"SameLowWord", 0x7f001234, (uintptr_t{1} << 32) + 0x7f001234},
                      FarApart{"TopOfTheAddressSpace", 0x1000, ~uintptr_t{0} - 0xfff}),
    [](const auto& info) { return std::string(info.param.name); });

using NullReference = LayerTest;

// A wrapper holding null answers every question itself: no platform function is looked up, so
// hiding all of them changes nothing.
TEST_F(NullReference, NeutralResultsWithoutAnyLookup) {
  const auto names = {"CFEqual",   "CFHash", "CFGetRetainCount", "CFRetain",
                      "CFRelease", "CFShow", "CFCopyDescription"};
  Hide(names);
  for (bool hasOwnership : {false, true}) {
    auto none = CFType::New(nullptr, hasOwnership);
    EXPECT_TRUE(none->IsNULL());
    EXPECT_EQ(none->Reference(), nullptr);
    EXPECT_EQ(none->Hash(), 0u);
    EXPECT_EQ(none->RefCount(), 0);
    EXPECT_EQ(none->TypeID(), CFTypeID());
    EXPECT_EQ(none->Description(), fw::String(""));
    EXPECT_TRUE(none->Equals(nullptr));
    EXPECT_EQ(none->Operator_Compare(nullptr), 0);
    EXPECT_TRUE(none->VariantValue().IsNull());
    EXPECT_NO_THROW(none->Retain());
    EXPECT_NO_THROW(none->Release());
    EXPECT_NO_THROW(none->Show());
    EXPECT_EQ(CFType::RefCount(nullptr), 0);
    EXPECT_NO_THROW(CFType::Retain(nullptr));
    EXPECT_NO_THROW(CFType::Release(nullptr));
  }
  auto noString = CFString::New(nullptr, false);
  EXPECT_TRUE(noString->Operator_ConvertToCFStringRef().IsNull());
  EXPECT_EQ(noString->StringValue(), fw::String(""));
  EXPECT_EQ(Lookups(names), 0);
}

using MissingFunction = LayerTest;

TEST_F(MissingFunction, HiddenEqualNamesFunctionAndLibrary) {
  auto a = CFString::New("a");
  auto none = CFType::New(nullptr, false);
  Hide({"CFEqual"});
  for (const auto& self : {std::shared_ptr<CFType>(a), none}) {
    try {
      self->Equals(a);
      ADD_FAILURE() << "Equals did not raise";
    } catch (const fw::FunctionNotFoundException& e) {
      EXPECT_EQ(e.FunctionName(), "CFEqual");
      EXPECT_EQ(e.LibraryName(), "Carbon.framework");
      EXPECT_NE(e.Message().find("CFEqual"), std::string::npos);
      EXPECT_NE(e.Message().find("Carbon.framework"), std::string::npos);
    }
  }
  EXPECT_TRUE(none->Equals(nullptr));  // a nil other needs no platform
}

// Without CFRetain nothing is adopted: the caller's count is untouched and nothing is given
// back when the half-made wrapper goes.
TEST_F(MissingFunction, HiddenRetainAdoptsNothing) {
  fw::CFStringRef text = PlatformString("kept");
  Hide({"CFRetain"});
  EXPECT_THROW(CFString::New(text.Get(), false), fw::FunctionNotFoundException);
  EXPECT_EQ(CFGetRetainCount(text.Get()), 1);
}

// The destructor cannot raise, so a hidden CFRelease must still not leak or abort.
TEST_F(MissingFunction, DestructorGivesRetainBackWithoutByNameRelease) {
  fw::CFStringRef text = PlatformString("released anyway");
  auto wrapper = CFString::New(text.Get(), false);
  ASSERT_EQ(CFGetRetainCount(text.Get()), 2);
  Hide({"CFRelease"});
  wrapper.reset();
  EXPECT_EQ(CFGetRetainCount(text.Get()), 1);
}

struct LookupCase {
  const char* name;
  const char* function;
  std::function<void(CFType&)> call;
  friend void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }
};

class ByNameLookup : public LayerTest, public ::testing::WithParamInterface<LookupCase> {};

// Nothing is remembered: every call looks its function up again.
TEST_P(ByNameLookup, TwoCallsMakeTwoLookups) {
  auto text = CFString::New("looked up");
  CFPlatformTestResetLookupCounts();
  GetParam().call(*text);
  GetParam().call(*text);
  EXPECT_EQ(CFPlatformTestLookupCount(GetParam().function), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, ByNameLookup,
    ::testing::Values(LookupCase{"Hash", "CFHash", [](CFType& t) { t.Hash(); }},
                      LookupCase{"RefCount", "CFGetRetainCount", [](CFType& t) { t.RefCount(); }},
                      LookupCase{"Description", "CFCopyDescription",
                                 [](CFType& t) { t.Description(); }},
                      LookupCase{"RetainRelease", "CFRelease",
                                 [](CFType& t) {
                                   t.Retain();
                                   t.Release();
                                 }},
                      LookupCase{"Equals", "CFEqual",
                                 [](CFType& t) { t.Equals(CFString::New(t.Reference(), false)); }},
                      LookupCase{"Show", "CFShow", [](CFType& t) { t.Show(); }}),
    [](const auto& info) { return std::string(info.param.name); });

struct LinkedCase {
  const char* name;
  const char* function;
  std::function<bool()> works;
  friend void PrintTo(const LinkedCase& c, std::ostream* os) { *os << c.name; }
};

class LinkedCall : public LayerTest, public ::testing::WithParamInterface<LinkedCase> {};

// Linked functions are bound when the program is loaded: hiding their names from the by-name
// lookup changes nothing, and nothing is looked up.
TEST_P(LinkedCall, NeedsNoLookup) {
  Hide({GetParam().function});
  EXPECT_TRUE(GetParam().works());
  EXPECT_EQ(Lookups({GetParam().function}), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, LinkedCall,
    ::testing::Values(
        LinkedCase{"TypeDescription", "CFCopyTypeIDDescription",
                   [] { return CFType::TypeDescription(CFString::ClassID()) == "CFString"; }},
        LinkedCase{"TypeID", "CFGetTypeID",
                   [] { return CFString::New("typed")->TypeID() == CFString::ClassID(); }},
        LinkedCase{"DataPointerNotRetained", "CFBundleGetDataPointerForName",
                   [] {
                     return CFBundle::CarbonFramework()->DataPointerNotRetained(
                                "kCFAbsoluteTimeIntervalSince1904") ==
                            &kCFAbsoluteTimeIntervalSince1904;
                   }},
        LinkedCase{"FunctionPointerForName", "CFBundleGetFunctionPointerForName",
                   [] {
                     return CFBundle::CarbonFramework()->FunctionPointerForName("CFHash") ==
                            reinterpret_cast<void*>(&CFHash);
                   }},
        LinkedCase{"Load", "CFBundleLoadExecutable",
                   [] { return CFBundle::CarbonFramework()->Load(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A wrapper adopts once: a second reference is refused, and one handed over with it goes back.
using Adoption = LayerTest;

TEST_F(Adoption, SecondReferenceIsRefusedWithoutLeak) {
  auto first = CFString::New("first");
  fw::CFStringRef second = PlatformString("second");
  CFRetain(second.Get());
  EXPECT_THROW(first->Constructor(second.Get(), true), fw::RuntimeException);
  EXPECT_THROW(first->Constructor(second.Get(), false), fw::RuntimeException);
  EXPECT_EQ(CFGetRetainCount(second.Get()), 1);
  EXPECT_EQ(first->StringValue(), fw::String("first"));
}

using Records = LayerTest;

TEST_F(Records, TypeIdentifiersDescriptionsAndRanges) {
  EXPECT_EQ(CFType::TypeDescription(CFTypeID()), fw::String(""));
  EXPECT_EQ(CFType::TypeDescription(CFString::ClassID()), fw::String("CFString"));
  EXPECT_EQ(CFType::TypeValue(CFTypeID(7)), 7u);
  const auto range = CoreFoundation::CFRangeMake(3, 5);
  EXPECT_EQ(range.start, 3);
  EXPECT_EQ(range.length, 5);
  const ::CFRange platform = range.ToPlatform();
  EXPECT_EQ(platform.location, 3);
  EXPECT_EQ(platform.length, 5);
  auto text = CFString::New("described");
  EXPECT_EQ(text->Description(), fw::String("described"));
  EXPECT_EQ(text->TypeID(), CFString::ClassID());
}

}  // namespace
