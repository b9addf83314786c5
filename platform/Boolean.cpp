// The Boolean and null singletons. They are built at compile time, so the exported references are
// valid before any code of the process runs, whichever library's initialisers come first.
#include "platform/Runtime.h"

struct CFPlatformBoolean : cfp::Object {
  bool value = false;
};

struct CFPlatformNull : cfp::Object {};

namespace cfp {
namespace {

// Permanent from the start: one retain that is the platform's own and never given back, and
// never counted among the live objects.
constinit CFPlatformBoolean trueObject{{kBooleanTypeID, 1, true}, true};
constinit CFPlatformBoolean falseObject{{kBooleanTypeID, 1, true}, false};
constinit CFPlatformNull nullObject{{kNullTypeID, 1, true}};

// Never destroyed: the objects are permanent.
void DestroyNothing(Object*) {}

std::u16string DescribeBoolean(const Object* object) {
  const bool value = static_cast<const CFPlatformBoolean*>(object)->value;
  return u"<CFBoolean " + AddressText(object) + u">{value = " + (value ? u"true" : u"false") + u"}";
}

std::u16string DescribeNull(const Object* object) {
  return u"<CFNull " + AddressText(object) + u">";
}

CFHashCode HashBoolean(const Object* object) {
  return static_cast<const CFPlatformBoolean*>(object)->value ? 1 : 0;
}

// With one object per value, identity is equality: the runtime compares identity first.
const TypeClass kBooleanClass{kBooleanTypeID, "CFBoolean",     DestroyNothing,   nullptr,
                              HashBoolean,    DescribeBoolean, Holds::kNoObjects};
const TypeClass kNullClass{kNullTypeID, "CFNull",     DestroyNothing,   nullptr,
                           nullptr,     DescribeNull, Holds::kNoObjects};
PLATFORM_REGISTER_TYPE(kBooleanClass)
PLATFORM_REGISTER_TYPE(kNullClass)

}  // namespace
}  // namespace cfp

extern "C" {

const CFBooleanRef kCFBooleanTrue = &cfp::trueObject;
const CFBooleanRef kCFBooleanFalse = &cfp::falseObject;
const CFNullRef kCFNull = &cfp::nullObject;

CFTypeID CFBooleanGetTypeID(void) { return cfp::kBooleanTypeID; }

Boolean CFBooleanGetValue(CFBooleanRef boolean) {
  // The true object is the only Boolean that is true; anything else, NULL included, is not.
  return boolean == kCFBooleanTrue;
}

CFTypeID CFNullGetTypeID(void) { return cfp::kNullTypeID; }

}  // extern "C"
