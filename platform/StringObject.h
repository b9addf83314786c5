// The string type's object and the helpers other types use to make and read strings.
#pragma once

#include <string>

#include "platform/Runtime.h"

struct CFPlatformString : cfp::Object {
  std::u16string chars;
  bool isMutable = false;
  CFIndex maxLength = 0;  // 0: no limit; mutable strings only
};

namespace cfp {

// A new immutable string with one retain for the caller.
CFStringRef NewString(std::u16string chars);
// A permanent immutable string (constants, identifiers the platform keeps for good).
CFStringRef NewPermanentString(std::u16string chars);

// The code units of a string; an empty text for NULL.
const std::u16string& Chars(CFStringRef string);
// The text as UTF-8 (unpaired surrogates become U+FFFD).
std::string Utf8(CFStringRef string);

}  // namespace cfp
