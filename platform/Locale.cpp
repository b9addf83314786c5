#include <unicode/uloc.h>

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <functional>
#include <string_view>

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

// The user's locale as the environment names it, in the form ICU reads it ("de_DE.UTF-8" names
// "de_DE", "sr_RS@latin" names "sr_RS_LATIN"): the locale category's own setting when the program
// chose one, else LC_ALL, LC_MESSAGES or LANG, the first that is set and not empty. Read here
// rather than through ICU's default locale, whose first set-up cannot fail: with memory running
// out inside it, it waits on its own lock for ever.
std::string EnvironmentLocale() {
  auto posix = [](std::string_view name) { return name == "C" || name == "POSIX"; };
  const char* named = std::setlocale(LC_MESSAGES, nullptr);
  if (named == nullptr || posix(named)) {
    named = nullptr;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* value = std::getenv(variable);
      if (value != nullptr && *value != '\0') {
        named = value;
        break;
      }
    }
  }
  if (named == nullptr) return "en_US_POSIX";
  const std::string_view whole(named);
  std::string name(whole.substr(0, whole.find_first_of(".@")));
  // "C.UTF-8" is the POSIX locale too.
  if (name.empty() || posix(name)) return "en_US_POSIX";
  if (const size_t at = whole.find('@'); at != std::string_view::npos && at + 1 < whole.size()) {
    name += '_';
    for (char c : whole.substr(at + 1, whole.find('.', at) - at - 1))
      name += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  return name;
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
  return cfp::Guarded(
      [] { return cfp::NewLocale(cfp::Canonical(cfp::EnvironmentLocale()), false); });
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
