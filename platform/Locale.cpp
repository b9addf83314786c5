#include <unicode/uloc.h>

#include <atomic>
#include <functional>

#include "platform/Boundary.h"
#include "platform/CFPlatformTesting.h"
#include "platform/LocaleObject.h"
#include "platform/StringObject.h"

namespace cfp {
namespace {

std::atomic<bool> systemLocaleAbsent{false};

bool LocalesEqual(const Object* a, const Object* b) {
  return static_cast<const CFPlatformLocale*>(a)->identifier ==
         static_cast<const CFPlatformLocale*>(b)->identifier;
}

CFHashCode HashLocale(const Object* object) {
  return std::hash<std::string>{}(static_cast<const CFPlatformLocale*>(object)->identifier);
}

std::u16string DescribeLocale(const Object* object) {
  const auto* locale = static_cast<const CFPlatformLocale*>(object);
  return u"<CFLocale " + AddressText(object) + u">{identifier = '" + Widen(locale->identifier) +
         u"'}";
}

// A locale holds the identifier string it hands out.
const TypeClass kLocaleClass{kLocaleTypeID,  "CFLocale", DestroyAs<CFPlatformLocale>,
                             LocalesEqual,   HashLocale, DescribeLocale,
                             Holds::kObjects};
PLATFORM_REGISTER_TYPE(kLocaleClass)

// "tr-TR", "tr_tr" and "tr_TR" name one locale; keep the canonical form.
std::string Canonical(const std::string& identifier) {
  char canonical[ULOC_FULLNAME_CAPACITY];
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = uloc_canonicalize(identifier.c_str(), canonical, sizeof canonical, &status);
  if (U_FAILURE(status) || length >= static_cast<int32_t>(sizeof canonical)) return identifier;
  return std::string(canonical, static_cast<size_t>(length));
}

// Held until complete: should anything fail, the locale is freed with what it holds so far.
CFPlatformLocale* NewLocale(const std::string& identifier, bool permanent) {
  auto locale = Holder<CFPlatformLocale*>::Adopt(NewObject<CFPlatformLocale>(kLocaleTypeID));
  locale.Get()->identifier = identifier;
  locale.Get()->identifierString = Holder<CFStringRef>::Adopt(
      permanent ? NewPermanentString(Widen(identifier)) : NewString(Widen(identifier)));
  return permanent ? MakePermanent(locale.Release()) : locale.Release();
}

const CFPlatformLocale* AsLocale(CFLocaleRef locale) {
  if (locale == nullptr || locale->typeID != kLocaleTypeID) return nullptr;
  return locale;
}

}  // namespace

const char* LocaleIdentifier(CFLocaleRef locale) {
  const CFPlatformLocale* object = AsLocale(locale);
  return object != nullptr ? object->identifier.c_str() : "";
}

}  // namespace cfp

extern "C" {

CFTypeID CFLocaleGetTypeID(void) { return cfp::kLocaleTypeID; }

CFLocaleRef CFLocaleGetSystem(void) {
  // The system locale is the root locale: locale-neutral rules, identifier "". One that memory
  // did not suffice to make is made by a later call.
  return cfp::Guarded([]() -> CFLocaleRef {
    static CFLocaleRef const system = cfp::NewLocale("", true);
    return cfp::systemLocaleAbsent.load() ? nullptr : system;
  });
}

CFLocaleRef CFLocaleCopyCurrent(void) {
  return cfp::Guarded([] { return cfp::NewLocale(uloc_getDefault(), false); });
}

CFLocaleRef CFLocaleCreate(CFAllocatorRef allocator, CFStringRef localeIdentifier) {
  (void)allocator;
  if (localeIdentifier == nullptr || CFGetTypeID(localeIdentifier) != cfp::kStringTypeID)
    return nullptr;
  return cfp::Guarded(
      [&] { return cfp::NewLocale(cfp::Canonical(cfp::Utf8(localeIdentifier)), false); });
}

CFStringRef CFLocaleGetIdentifier(CFLocaleRef locale) {
  const CFPlatformLocale* object = cfp::AsLocale(locale);
  return object != nullptr ? object->identifierString.Get() : nullptr;
}

void CFPlatformTestSetSystemLocaleAbsent(Boolean absent) {
  cfp::systemLocaleAbsent.store(absent != 0);
}

}  // extern "C"
