/*
 * Tests the Boolean and null wrappers over the platform's shared constants. The Boolean factory
 * hands out one cached object for true and one for false, made once per process. Tests that hide a
 * constant or count retains therefore run in a fresh process, where nothing has been cached yet.
 * The other tests use the shared fixture, whose Hide and Lookups calls show which platform
 * functions get looked up.
 */
#include "LayerTest.h"
#include "corefoundation/CFBoolean.h"
#include "corefoundation/CFNull.h"
#include "corefoundation/CFString.h"
#include "framework/core/Exceptions.h"
#include "tests/corefoundation/FreshProcess.h"

namespace {

using CoreFoundation::CFBoolean;
using CoreFoundation::CFNull;

using Booleans = LayerTest;

TEST_F(Booleans, TheSharedObjectsAreThePlatformsTrueAndFalse) {
  const auto yes = CFBoolean::GetTrue();
  const auto no = CFBoolean::GetFalse();
  ASSERT_TRUE(yes);
  ASSERT_TRUE(no);
  EXPECT_EQ(CFBoolean::GetTrue(), yes);
  EXPECT_EQ(CFBoolean::GetFalse(), no);
  EXPECT_NE(yes, no);
  // The shared objects wrap the platform constants themselves, so pointer equality with
  // kCFBooleanTrue and kCFBooleanFalse must hold.
  EXPECT_EQ(yes->Reference(), static_cast<CFTypeRef>(kCFBooleanTrue));
  EXPECT_EQ(no->Reference(), static_cast<CFTypeRef>(kCFBooleanFalse));
  EXPECT_TRUE(static_cast<bool>(*yes));
  EXPECT_FALSE(static_cast<bool>(*no));
  EXPECT_EQ(yes->VariantValue(), fw::Variant(true));
  EXPECT_EQ(fw::VarType(no->VariantValue()), fw::Variant::TypeBoolean);
  EXPECT_EQ(no->VariantValue(), fw::Variant(false));
  EXPECT_EQ(yes->TypeID(), CFBoolean::ClassID());
  EXPECT_EQ(no->TypeID(), CFBoolean::ClassID());
}

TEST_F(Booleans, WrappersAcceptOnlyBooleansOrNull) {
  const fw::CFStringRef text = PlatformString("true");
  EXPECT_THROW(CFBoolean::New(text.Get(), false), fw::TypeMismatchException);
  // A null reference is accepted and gives an object that reads as false without calling the
  // platform.
  const auto empty = CFBoolean::New(nullptr, false);
  EXPECT_TRUE(empty->IsNULL());
  EXPECT_FALSE(static_cast<bool>(*empty));
  EXPECT_EQ(empty->VariantValue(), fw::Variant(false));
  EXPECT_EQ(Lookups({"CFBooleanGetValue"}), 0) << "null never reaches the platform";
}

TEST_F(Booleans, MissingGetValueRaises) {
  Hide({"CFBooleanGetValue"});
  // Hiding the getter makes the bool conversion throw even for the shared true object, so the
  // value is read through CFBooleanGetValue at each conversion.
  EXPECT_THROW(static_cast<bool>(*CFBoolean::GetTrue()), fw::FunctionNotFoundException);
}

TEST(BooleansDeathTest, MissingConstantGivesAnObjectHoldingNull) {
  ExpectInFreshProcess([] {
    // The first GetTrue call looks up the hidden constant, so the cached object holds null and
    // keeps holding it after the symbol is visible again; GetFalse is looked up separately and is
    // unaffected.
    CFPlatformTestSetDataSymbolHidden("kCFBooleanTrue", true);
    const auto yes = CFBoolean::GetTrue();
    CFPlatformTestResetHidden();
    return yes && yes->IsNULL() && !static_cast<bool>(*yes) && CFBoolean::GetTrue() == yes &&
           CFBoolean::GetTrue()->IsNULL() && !CFBoolean::GetFalse()->IsNULL();
  });
}

using Nulls = LayerTest;

TEST_F(Nulls, EveryNullObjectAnswersWithThePlatformsNull) {
  const auto a = CFNull::New(kCFNull, false);
  const auto b = CFNull::New(kCFNull, false);
  EXPECT_EQ(a->Reference(), static_cast<CFTypeRef>(kCFNull));
  EXPECT_EQ(a->Reference(), b->Reference());
  EXPECT_EQ(a->Operator_Compare(b), 0);
  // A live object compares greater than nil, giving 1 rather than 0 or -1.
  EXPECT_EQ(a->Operator_Compare(nullptr), 1);
  // The object holds the platform's null object, which is a real reference, so IsNULL is false
  // while its variant value is null.
  EXPECT_FALSE(a->IsNULL());
  EXPECT_TRUE(a->VariantValue().IsNull());
  EXPECT_EQ(a->TypeID(), CFNull::ClassID());
  EXPECT_NE(CFNull::ClassID(), CFBoolean::ClassID());
}

TEST_F(Nulls, TheTypeCheckSeesTheReferenceTheObjectWasMadeWith) {
  const fw::CFStringRef text = PlatformString("null");
  EXPECT_THROW(CFNull::New(text.Get(), false), fw::TypeMismatchException)
      << "the type check reads the reference the object was made with";
}

TEST(NullsDeathTest, MissingConstantLeavesEveryNullObjectHoldingNull) {
  ExpectInFreshProcess([] {
    CFPlatformTestSetDataSymbolHidden("kCFNull", true);
    // With kCFNull hidden, the object stores null despite the argument. The second object is made
    // after the symbol is visible again and still holds null, so the miss is kept for the rest of
    // the process.
    const auto first = CFNull::New(kCFNull, false);
    CFPlatformTestResetHidden();
    const auto second = CFNull::New(kCFNull, false);
    return first->IsNULL() && second->IsNULL() && first->Reference() == nullptr;
  });
}

}  // namespace

namespace {

// Each shared Boolean takes a retain of its own when it is made, and keeps it: the factory,
// which hands out the shared objects, leaves the platform's count where it found it.
TEST(BooleansDeathTest, TheSharedObjectsOwnARetainEach) {
  ExpectInFreshProcess([] {
    // Counts are read before any shared object exists, which only a fresh process guarantees, so
    // each +1 can come only from making the shared objects.
    const CFIndex trueBefore = CFGetRetainCount(kCFBooleanTrue);
    const CFIndex falseBefore = CFGetRetainCount(kCFBooleanFalse);
    const auto yes = CFBoolean::GetTrue();
    const auto no = CFBoolean::GetFalse();
    const bool ownRetains = CFGetRetainCount(kCFBooleanTrue) == trueBefore + 1 &&
                            CFGetRetainCount(kCFBooleanFalse) == falseBefore + 1;
    for (CFBooleanRef value : {kCFBooleanTrue, kCFBooleanFalse}) {
      // The result is dropped at once, so any retain these calls took and did not give back would
      // remain in the counts checked below.
      CoreFoundation::CFType::NewObject(value, false, 0);
    }
    return ownRetains && CFGetRetainCount(kCFBooleanTrue) == trueBefore + 1 &&
           CFGetRetainCount(kCFBooleanFalse) == falseBefore + 1 && yes && no;
  });
}

}  // namespace
