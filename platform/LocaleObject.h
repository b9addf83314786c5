// The locale type's object, read by the string functions for locale-aware case mapping.
#pragma once

#include <string>

#include "platform/Runtime.h"

struct CFPlatformLocale : cfp::Object {
  std::string identifier;  // canonical ICU form; "" is the root (locale-neutral) locale
  cfp::Holder<CFStringRef> identifierString;  // handed out by Get
};

namespace cfp {

// The ICU identifier of a locale: "" (locale-neutral rules) for NULL or a non-locale.
const char* LocaleIdentifier(CFLocaleRef locale);

}  // namespace cfp
