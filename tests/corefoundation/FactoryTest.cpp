/*
 * Checks which wrapper CFType::NewObject makes for each kind of platform reference and how it
 * handles that reference's retain count. The parameterised suite builds one platform object per
 * case through its maker, wraps it with the requested mutability, and compares the wrapper's
 * dynamic class and the retain count before, during and after the wrapper's life. The second
 * argument of NewObject decides whether the wrapper takes over the caller's retain (true) or adds
 * one of its own (false). Booleans map onto two process-wide shared objects, so cases that depend
 * on their first computation run through ExpectInFreshProcess.
 */
#include <functional>
#include <memory>
#include <typeindex>

#include "LayerTest.h"
#include "corefoundation/CoreFoundation.h"
#include "framework/core/Exceptions.h"
#include "tests/corefoundation/FreshProcess.h"

namespace {

using namespace CoreFoundation;

// A platform object made for one case; the test gives back its retain.
using Maker = std::function<CFTypeRef()>;

// name prints the case and suffixes the instantiated test's name; make returns a reference the
// test must release; mutability goes to NewObject as its third argument; expected is the wrapper's
// dynamic class.
struct FactoryCase {
  const char* name;
  Maker make;
  int32_t mutability;
  std::type_index expected;
  friend void PrintTo(const FactoryCase& c, std::ostream* os) { *os << c.name; }
};

CFTypeRef MutableArray() { return CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks); }
CFTypeRef MutableDictionary() {
  return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                   &kCFTypeDictionaryValueCallBacks);
}
CFTypeRef Text() { return CFStringCreateMutable(nullptr, 0); }
CFTypeRef MutableData() { return CFDataCreateMutable(nullptr, 0); }
CFTypeRef Date() { return CFDateCreate(nullptr, 1.5); }
CFTypeRef Number() {
  const double value = 2.5;
  return CFNumberCreate(nullptr, kCFNumberFloat64Type, &value);
}
CFTypeRef URL() { return CFURLCreateWithString(nullptr, CFSTR("https://example.com/"), nullptr); }
// Constants and the bundle lookup hand out references the caller does not own, so the maker
// retains them to balance the test's CFRelease.
CFTypeRef Null() { return CFRetain(kCFNull); }
CFTypeRef Carbon() { return CFRetain(CFBundleGetBundleWithIdentifier(CFSTR("com.apple.Carbon"))); }

class Factory : public LayerTest, public ::testing::WithParamInterface<FactoryCase> {};

// The wrapper's class follows the platform type and the mutability asked for, and it holds one
// retain of its own of the reference.
TEST_P(Factory, ChoosesTheClassByTypeAndMutability) {
  const FactoryCase& c = GetParam();
  const CFTypeRef ref = c.make();
  // Read after the maker's retain, so the in-scope count is before + 1 only because the wrapper
  // added its own retain for a false ownership flag.
  const CFIndex before = CFGetRetainCount(ref);
  {
    std::shared_ptr<CFType> object = CFType::NewObject(ref, false, c.mutability);
    ASSERT_TRUE(object);
    EXPECT_EQ(std::type_index(typeid(*object)), c.expected);
    EXPECT_EQ(object->Reference(), ref);
    EXPECT_EQ(CFGetRetainCount(ref), before + 1);
  }
  // Dropping the last shared_ptr releases the wrapper's retain; the next line gives back the
  // maker's, leaving LayerTest's live count unchanged.
  EXPECT_EQ(CFGetRetainCount(ref), before);
  CFRelease(ref);
}

// The mutability value splits per class: an array is mutable from 1 (1, 2 and 7 all give
// CFMutableArray), while a string or data only from 2 (1 still gives CFString or CFData).
INSTANTIATE_TEST_SUITE_P(
    Classes, Factory,
    ::testing::Values(FactoryCase{"Array0", MutableArray, 0, typeid(CFArray)},
                      FactoryCase{"Array1", MutableArray, 1, typeid(CFMutableArray)},
                      FactoryCase{"Array2", MutableArray, 2, typeid(CFMutableArray)},
                      FactoryCase{"Array7", MutableArray, 7, typeid(CFMutableArray)},
                      FactoryCase{"Dictionary0", MutableDictionary, 0, typeid(CFDictionary)},
                      FactoryCase{"Dictionary1", MutableDictionary, 1, typeid(CFMutableDictionary)},
                      FactoryCase{"Dictionary2", MutableDictionary, 2, typeid(CFMutableDictionary)},
                      FactoryCase{"String0", Text, 0, typeid(CFString)},
                      FactoryCase{"String1", Text, 1, typeid(CFString)},
                      FactoryCase{"String2", Text, 2, typeid(CFMutableString)},
                      FactoryCase{"Bundle", Carbon, 2, typeid(CFBundle)},
                      FactoryCase{"Data0", MutableData, 0, typeid(CFData)},
                      FactoryCase{"Data1", MutableData, 1, typeid(CFData)},
                      FactoryCase{"Data2", MutableData, 2, typeid(CFMutableData)},
                      FactoryCase{"Date", Date, 2, typeid(CFDate)},
                      FactoryCase{"Number", Number, 2, typeid(CFNumber)},
                      FactoryCase{"URL", URL, 2, typeid(CFURL)},
                      FactoryCase{"Null", Null, 2, typeid(CFNull)},
                      // A locale has no class of its own: a plain CFType holds it.
                      FactoryCase{"Unclaimed", [] { return CFTypeRef(CFLocaleCopyCurrent()); }, 2,
                                  typeid(CFType)}),
    [](const auto& info) { return std::string(info.param.name); });

class Factories : public LayerTest {};

// A Boolean gives the very shared object, and the platform's count ends where the caller's own
// retains leave it.
TEST_F(Factories, BooleansAreTheSharedObjects) {
  auto shared = {CFBoolean::GetTrue(), CFBoolean::GetFalse()};  // both exist before counting
  for (const bool value : {true, false}) {
    const CFTypeRef ref = value ? kCFBooleanTrue : kCFBooleanFalse;
    const auto expected = value ? CFBoolean::GetTrue() : CFBoolean::GetFalse();
    const CFIndex before = CFGetRetainCount(ref);
    // Not owned: wrapping returns the existing shared object and the count does not move.
    EXPECT_EQ(CFType::NewObject(ref, false, 2), expected);
    EXPECT_EQ(CFGetRetainCount(ref), before);
    CFRetain(ref);
    // Owned: the caller's extra retain from the line above is given back, so the count returns to
    // before.
    EXPECT_EQ(CFType::NewObject(ref, true, 0), expected);
    EXPECT_EQ(CFGetRetainCount(ref), before);
  }
  EXPECT_EQ(shared.size(), 2u);
}

// The factory tells the two Booleans apart by the shared true object's own reference: with the
// platform's true constant missing, that object holds null and every Boolean is the false one.
TEST(FactoriesDeathTest, WithoutTheTrueConstantEveryBooleanIsTheFalseObject) {
  ExpectInFreshProcess([] {
    // Hides the true constant so the shared true object's first computation, in this fresh
    // process, holds null.
    CFPlatformTestSetDataSymbolHidden("kCFBooleanTrue", true);
    const auto fromTrue = CFType::NewObject(kCFBooleanTrue, false, 0);
    const auto fromFalse = CFType::NewObject(kCFBooleanFalse, false, 0);
    CFPlatformTestResetHidden();
    return fromTrue == CFBoolean::GetFalse() && fromFalse == CFBoolean::GetFalse() &&
           CFBoolean::GetTrue()->IsNULL();
  });
}

// When the shared true object could not be made, a Boolean raises, and the retain the factory
// took for it is given back on the way out.
TEST(FactoriesDeathTest, BooleanWithoutSharedObjectsRaisesAndKeepsTheCount) {
  ExpectInFreshProcess([] {
    // With the bundle lookup hidden, computing the shared Boolean objects fails.
    CFPlatformTestSetFunctionHidden("CFBundleGetBundleWithIdentifier", true);
    const CFIndex before = CFGetRetainCount(kCFBooleanTrue);
    int raised = 0;
    for (int i = 0; i < 2; ++i) {
      try {
        CFType::NewObject(kCFBooleanTrue, false, 0);
      } catch (const fw::FunctionNotFoundException&) {
        ++raised;  // the first computation of the shared objects
      } catch (const fw::NilObjectException&) {
        raised += 10;  // every later Boolean
      }
    }
    CFPlatformTestResetHidden();
    // 11 holds only for one FunctionNotFoundException then one NilObjectException; two of the
    // first would give 2, two of the second 20.
    return raised == 11 && CFGetRetainCount(kCFBooleanTrue) == before;
  });
}

TEST_F(Factories, OwnedReferenceIsTakenOver) {
  const CFTypeRef text = Text();
  // The extra retain keeps the string alive after the wrapper releases the retain it took over, so
  // the count can still be read.
  CFRetain(text);
  const CFIndex before = CFGetRetainCount(text);
  {
    auto object = CFType::NewObject(text, true, 0);
    EXPECT_EQ(CFGetRetainCount(text), before);
  }
  // One fewer: the wrapper released the retain it took over; the line below releases the maker's.
  EXPECT_EQ(CFGetRetainCount(text), before - 1);
  CFRelease(text);
}

TEST_F(Factories, NullGivesPlainWrapperWithoutPlatformCalls) {
  // A hidden CFRetain raises FunctionNotFoundException when called, so passing here shows a null
  // reference never reaches it.
  Hide({"CFRetain"});
  for (int32_t mutability : {0, 1, 2}) {
    auto object = CFType::NewObject(nullptr, false, mutability);
    ASSERT_TRUE(object);
    EXPECT_EQ(std::type_index(typeid(*object)), std::type_index(typeid(CFType)));
    EXPECT_TRUE(object->IsNULL());
  }
  EXPECT_TRUE(CFType::FromHandle(0)->IsNULL());
}

TEST_F(Factories, UnclaimedTypeKeepsItsTypeAndGivesNil) {
  const CFTypeRef locale = CFLocaleCopyCurrent();
  // Ownership is taken over, so the copied locale needs no release of its own.
  auto object = CFType::NewObject(locale, true, 0);
  EXPECT_EQ(object->TypeID(), CoreFoundation::CFTypeID(CFLocaleGetTypeID()));
  EXPECT_TRUE(object->VariantValue().IsNull());
}

TEST_F(Factories, FromHandleTakesAPointerSizedReference) {
  fw::CFStringRef text = PlatformString("handle");
  const CFIndex before = CFGetRetainCount(text.Get());
  const auto handle = reinterpret_cast<intptr_t>(text.Get());
  {
    auto object = CFType::FromHandle(handle);
    EXPECT_EQ(std::type_index(typeid(*object)), std::type_index(typeid(CFString)));
    // FromHandle adds a retain rather than taking one over; the CFStringRef keeps its own.
    EXPECT_EQ(CFGetRetainCount(text.Get()), before + 1);
  }
  EXPECT_EQ(CFGetRetainCount(text.Get()), before);
}

TEST_F(Factories, MissingRetainRaisesBeforeAnythingIsMade) {
  fw::CFStringRef text = PlatformString("x");
  const CFIndex before = CFGetRetainCount(text.Get());
  Hide({"CFRetain"});
  EXPECT_THROW(CFType::NewObject(text.Get(), false, 0), fw::FunctionNotFoundException);
  // The unchanged count shows the failure came before any retain was taken.
  EXPECT_EQ(CFGetRetainCount(text.Get()), before);
}

}  // namespace
