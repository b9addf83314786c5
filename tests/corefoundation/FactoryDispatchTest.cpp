// The factory tries the classes in a fixed order and asks each class's type identifier only when
// the comparison reaches it: a reference of an early type never makes the later classes ask the
// platform, and no class asks twice. Each class keeps its identifier for the life of the process,
// so only a process in which none has been asked yet shows this.
#include <iostream>
#include <string>
#include <vector>

#include "corefoundation/CoreFoundation.h"
#include "tests/corefoundation/FreshProcess.h"
#include "tests/corefoundation/PlatformCallCounts.h"

namespace {

using CoreFoundation::CFType;
using Names = std::vector<std::string>;

// The dispatch table's order.
const Names kTableOrder = {"CFArrayGetTypeID",  "CFBooleanGetTypeID", "CFBundleGetTypeID",
                           "CFDataGetTypeID",   "CFDateGetTypeID",    "CFDictionaryGetTypeID",
                           "CFNumberGetTypeID", "CFStringGetTypeID",  "CFURLGetTypeID",
                           "CFNullGetTypeID"};

// Wraps `ref` through the factory and gives the caller's retain back.
void Wrap(CFTypeRef ref) {
  CFType::NewObject(ref, false, 0);
  CFRelease(ref);
}

// Reports a difference on standard error, which the death test shows when the check fails.
bool Same(const char* when, const Names& expected) {
  const Names actual = platformcalls::TypeIDCallOrder();
  if (actual == expected) return true;
  std::cerr << when << ": asked";
  for (const std::string& name : actual) std::cerr << ' ' << name;
  std::cerr << '\n';
  return false;
}

TEST(FactoryDispatchDeathTest, ClassesAskTheirTypeInTableOrderWhenReachedAndOnce) {
  ExpectInFreshProcess([] {
    if (!Same("before", {})) return false;
    // A number is seventh: the six classes before it and its own ask, the three after do not.
    const double value = 2.5;
    Wrap(CFNumberCreate(nullptr, kCFNumberFloat64Type, &value));
    if (!Same("after a number", Names(kTableOrder.begin(), kTableOrder.begin() + 7))) return false;
    // The null object is last: it reaches the remaining three.
    Wrap(CFRetain(kCFNull));
    if (!Same("after null", kTableOrder)) return false;
    // Every class now has its identifier: nothing more is asked, whatever the type.
    Wrap(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    Wrap(CFRetain(kCFBooleanTrue));
    Wrap(CFRetain(CFBundleGetBundleWithIdentifier(CFSTR("com.apple.Carbon"))));
    Wrap(CFDataCreateMutable(nullptr, 0));
    Wrap(CFDateCreate(nullptr, 1.5));
    Wrap(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                   &kCFTypeDictionaryValueCallBacks));
    Wrap(CFNumberCreate(nullptr, kCFNumberFloat64Type, &value));
    Wrap(CFStringCreateMutable(nullptr, 0));
    Wrap(CFURLCreateWithString(nullptr, CFSTR("https://example.com/"), nullptr));
    Wrap(CFRetain(kCFNull));
    Wrap(CFLocaleCopyCurrent());  // no class claims it: every comparison is made
    return Same("after one of each type", kTableOrder);
  });
}

}  // namespace
