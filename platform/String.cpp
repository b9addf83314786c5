/*
 * Implements the platform string type: each string is a CFPlatformString holding UTF-16 code
 * units, registered with the runtime for equality, hashing and description, plus the C functions
 * that create, read, convert and edit strings. Readers go through Chars, which gives an empty text
 * for anything that is not a string, so most readers need no null check. Edits reach only mutable
 * strings, through EditTarget. Each edit is checked as a whole against the string's maximum
 * length, so a refused or failed edit leaves the old text in place. Conversion to bytes goes
 * through an Encoder one code point at a time, joining a surrogate pair only when both halves lie
 * inside the range.
 */
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <new>

#include "platform/Boundary.h"
#include "platform/Encodings.h"
#include "platform/LocaleObject.h"
#include "platform/StringObject.h"

namespace cfp {
namespace {

// Only the text is compared, so a mutable copy equals its source whatever its maxLength.
bool StringsEqual(const Object* a, const Object* b) {
  return static_cast<const CFPlatformString*>(a)->chars ==
         static_cast<const CFPlatformString*>(b)->chars;
}

// FNV-1a over the code units: equal texts hash alike whether mutable or not.
CFHashCode HashString(const Object* object) {
  // These are the 64-bit FNV offset basis and prime. Each code unit is fed as two bytes, low then
  // high. For u'A' (0x0041), 0x41 is xored and multiplied in, then 0x00.
  CFHashCode hash = 14695981039346656037UL;
  for (char16_t unit : static_cast<const CFPlatformString*>(object)->chars) {
    hash = (hash ^ (unit & 0xFF)) * 1099511628211UL;
    hash = (hash ^ (unit >> 8)) * 1099511628211UL;
  }
  return hash;
}

// A string describes itself as its own text, which is what CFShow of a string prints.
std::u16string DescribeString(const Object* object) {
  return static_cast<const CFPlatformString*>(object)->chars;
}

// Holds::kNoObjects because a string holds no retains of other objects, so Free destroys it at
// once even inside another object's free.
const TypeClass kStringClass{kStringTypeID,    "CFString", DestroyAs<CFPlatformString>,
                             StringsEqual,     HashString, DescribeString,
                             Holds::kNoObjects};
PLATFORM_REGISTER_TYPE(kStringClass)

const CFPlatformString* AsString(CFStringRef string) {
  // The type check lets every entry point take any object: a number passed as a string is treated
  // like NULL.
  if (string == nullptr || string->typeID != kStringTypeID) return nullptr;
  return string;
}

// The target of an edit: a mutable string, or nothing.
CFPlatformString* EditTarget(CFMutableStringRef string) {
  // A non-string or an immutable string gives NULL, and every edit then returns without a change.
  if (AsString(string) == nullptr || !string->isMutable) return nullptr;
  return string;
}

// An edit that would pass the string's maximum length is refused as a whole, so the string
// never holds a cut-off text (or half a surrogate pair).
bool Fits(const CFPlatformString* target, size_t length) {
  // A maxLength of 0 means no limit beyond kMaxStringLength. With maxLength 5, appending 2 units
  // to 4 gives 6, so the whole append is refused.
  return length <= kMaxStringLength &&
         (target->maxLength == 0 || length <= static_cast<size_t>(target->maxLength));
}

void Replace(CFPlatformString* target, std::u16string text) {
  // When the new text does not fit, the old text stays and nothing reports it.
  if (Fits(target, text.size())) target->chars = std::move(text);
}

// Checked before a code unit is read, and a string that cannot grow (memory has run out) keeps
// its text: appending to a std::u16string changes nothing when it fails. The text must not lie in
// the string itself.
void AppendText(CFMutableStringRef string, std::u16string_view text) {
  CFPlatformString* target = EditTarget(string);
  if (target == nullptr || text.empty() || !Fits(target, target->chars.size() + text.size()))
    return;
  target->chars.append(text);
}

bool ValidRange(CFRange range, size_t length) {
  // The subtraction form keeps location + length from overflowing. With length 10, {8, 2} passes
  // and {8, 3} fails, since 3 > 10 - 8.
  return range.location >= 0 && range.length >= 0 &&
         range.location <= static_cast<CFIndex>(length) &&
         range.length <= static_cast<CFIndex>(length) - range.location;
}

CFMutableStringRef NewMutableString(std::u16string chars, CFIndex maxLength) {
  // The object comes back with the one retain NewObject gives the caller.
  auto* string = NewObject<CFPlatformString>(kStringTypeID);
  string->chars = std::move(chars);
  string->isMutable = true;
  string->maxLength = maxLength;
  return string;
}

using CaseMapping = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

// Case mapping may change the length (u"ß" uppercases to u"SS", 1 unit to 2). So a first call with
// no buffer asks ICU for the length, and a second call fills a buffer of exactly that size. The
// size check keeps the length within ICU's int32_t.
void MapCase(CFMutableStringRef string, CFLocaleRef locale, CaseMapping mapping) {
  CFPlatformString* target = EditTarget(string);
  if (target == nullptr || target->chars.empty() || target->chars.size() > INT32_MAX / 3) return;
  const char* localeID = LocaleIdentifier(locale);
  const auto length = static_cast<int32_t>(target->chars.size());
  UErrorCode status = U_ZERO_ERROR;
  int32_t needed = mapping(nullptr, 0, target->chars.data(), length, localeID, &status);
  // The first call reports U_BUFFER_OVERFLOW_ERROR whenever the result is not empty. Any other
  // failure leaves the string as it was.
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return;
  std::u16string mapped(static_cast<size_t>(needed), u'\0');
  status = U_ZERO_ERROR;
  mapping(mapped.data(), needed, target->chars.data(), length, localeID, &status);
  if (U_FAILURE(status)) return;
  // Replace still refuses a mapped text that would pass the string's maximum length.
  Replace(target, std::move(mapped));
}

}  // namespace

CFStringRef NewString(std::u16string chars) {
  auto* string = NewObject<CFPlatformString>(kStringTypeID);
  string->chars = std::move(chars);
  return string;
}

// A permanent string is never freed and is not counted as live, so its holder need not release it.
CFStringRef NewPermanentString(std::u16string chars) {
  auto* string = NewObject<CFPlatformString>(kStringTypeID);
  string->chars = std::move(chars);
  return MakePermanent(string);
}

const std::u16string& Chars(CFStringRef string) {
  // The text a non-string reads as: built in place, which allocates nothing, so that no read can
  // fail for want of memory; never destroyed, since a description or lookup from a static
  // destructor at exit may still ask.
  alignas(std::u16string) static unsigned char storage[sizeof(std::u16string)];
  static const std::u16string& empty = *new (storage) std::u16string;
  const CFPlatformString* s = AsString(string);
  return s != nullptr ? s->chars : empty;
}

// The same empty-text rule applies, so a non-string gives an empty std::string.
std::string Utf8(CFStringRef string) { return Narrow(Chars(string)); }

}  // namespace cfp

using cfp::AsString;

extern "C" {

CFTypeID CFStringGetTypeID(void) { return cfp::kStringTypeID; }

CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation) {
  (void)alloc;
  // Decode gives nothing for bytes that are not valid in the encoding, and the result is then
  // NULL.
  return cfp::Guarded([&]() -> CFStringRef {
    std::optional<std::u16string> text =
        cfp::Decode(bytes, numBytes, encoding, isExternalRepresentation != 0);
    return text ? cfp::NewString(std::move(*text)) : nullptr;
  });
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr,
                                      CFStringEncoding encoding) {
  if (cStr == nullptr) return nullptr;
  // The length comes from strlen, so the terminator is not part of the text, and no byte-order
  // mark is looked for.
  return CFStringCreateWithBytes(alloc, reinterpret_cast<const UInt8*>(cStr),
                                 static_cast<CFIndex>(std::strlen(cStr)), encoding, false);
}

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef alloc, const UniChar* chars,
                                         CFIndex numChars) {
  (void)alloc;
  // A null pointer is accepted only with a count of 0, which gives an empty string.
  if (!cfp::PossibleLength(numChars, cfp::kStringUnitBytes) || (chars == nullptr && numChars > 0))
    return nullptr;
  return cfp::Guarded([&] {
    std::u16string text;
    if (numChars > 0) text.assign(reinterpret_cast<const char16_t*>(chars), numChars);
    return cfp::NewString(std::move(text));
  });
}

CFStringRef CFStringCreateCopy(CFAllocatorRef alloc, CFStringRef theString) {
  (void)alloc;
  const CFPlatformString* source = AsString(theString);
  if (source == nullptr) return nullptr;
  // The copy is immutable even when the source is mutable.
  return cfp::Guarded([&] { return cfp::NewString(source->chars); });
}

CFStringRef CFStringMakeConstantString(const char* cStr) {
  if (cStr == nullptr) return nullptr;
  static std::mutex mutex;
  // Never destroyed, like the strings it holds; a table that memory did not suffice to make is
  // made by a later call.
  static std::map<std::string, CFStringRef, std::less<>>* constants = nullptr;
  std::lock_guard lock(mutex);
  return cfp::Guarded([&] {
    // Under the mutex, each distinct text maps to one permanent string, so every call with the
    // same text returns the same object.
    if (constants == nullptr) constants = new std::map<std::string, CFStringRef, std::less<>>;
    auto found = constants->find(std::string_view(cStr));
    if (found == constants->end()) found = constants->emplace(cStr, nullptr).first;
    // The entry comes before its string, so that nothing can fail once the string is made; an
    // entry that a failure left empty is filled by the next call.
    if (found->second == nullptr) found->second = cfp::NewPermanentString(cfp::Widen(cStr));
    return found->second;
  });
}

CFMutableStringRef CFStringCreateMutable(CFAllocatorRef alloc, CFIndex maxLength) {
  (void)alloc;
  // A maxLength of 0 makes a string with no limit of its own.
  if (maxLength < 0) return nullptr;
  return cfp::Guarded([&] { return cfp::NewMutableString({}, maxLength); });
}

CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef alloc, CFIndex maxLength,
                                             CFStringRef theString) {
  (void)alloc;
  const CFPlatformString* source = AsString(theString);
  if (source == nullptr || maxLength < 0) return nullptr;
  // A source already longer than the requested maximum could never be held, so the copy is
  // refused.
  if (maxLength > 0 && static_cast<CFIndex>(source->chars.size()) > maxLength) return nullptr;
  return cfp::Guarded([&] { return cfp::NewMutableString(source->chars, maxLength); });
}

CFIndex CFStringGetLength(CFStringRef theString) {
  return static_cast<CFIndex>(cfp::Chars(theString).size());
}

UniChar CFStringGetCharacterAtIndex(CFStringRef theString, CFIndex idx) {
  const std::u16string& chars = cfp::Chars(theString);
  // An index out of range reads as 0 rather than failing.
  if (idx < 0 || idx >= static_cast<CFIndex>(chars.size())) return 0;
  return chars[static_cast<size_t>(idx)];
}

void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar* buffer) {
  const std::u16string& chars = cfp::Chars(theString);
  if (buffer == nullptr || !cfp::ValidRange(range, chars.size())) return;
  std::memcpy(buffer, chars.data() + range.location,
              static_cast<size_t>(range.length) * sizeof(UniChar));
}

const UniChar* CFStringGetCharactersPtr(CFStringRef theString) {
  const CFPlatformString* string = AsString(theString);
  // A mutable string's buffer may move on its next edit, so only immutable strings hand out a
  // pointer.
  if (string == nullptr || string->isMutable) return nullptr;
  return reinterpret_cast<const UniChar*>(string->chars.data());
}

CFIndex CFStringGetBytes(CFStringRef theString, CFRange range, CFStringEncoding encoding,
                         UInt8 lossByte, Boolean isExternalRepresentation, UInt8* buffer,
                         CFIndex maxBufLen, CFIndex* usedBufLen) {
  // The count is cleared first, so every early return reports 0 bytes used.
  if (usedBufLen != nullptr) *usedBufLen = 0;
  const CFPlatformString* string = AsString(theString);
  if (string == nullptr || !cfp::ValidRange(range, string->chars.size())) return 0;
  cfp::Encoder encoder(encoding);
  if (!encoder.Usable()) return 0;

  // With no buffer, the call only measures: capacity is unbounded and put only counts bytes.
  const CFIndex capacity = buffer != nullptr ? std::max<CFIndex>(maxBufLen, 0) : LONG_MAX;
  CFIndex used = 0;
  auto put = [&](const UInt8* bytes, CFIndex count) {
    // A character whose bytes do not all fit is refused whole, so the buffer never ends in part of
    // a character.
    if (capacity - used < count) return false;
    if (buffer != nullptr) std::memcpy(buffer + used, bytes, static_cast<size_t>(count));
    used += count;
    return true;
  };
  if (isExternalRepresentation) {
    std::string mark = encoder.ByteOrderMark();
    // A byte-order mark that does not fit means nothing is converted.
    if (!put(reinterpret_cast<const UInt8*>(mark.data()), static_cast<CFIndex>(mark.size())))
      return 0;
  }

  const std::u16string& chars = string->chars;
  const CFIndex end = range.location + range.length;
  CFIndex index = range.location;
  while (index < end) {
    char32_t c = chars[index];
    CFIndex units = 1;
    // A lone surrogate, or a lead unit whose trail lies outside the range, is passed to the
    // encoder alone.
    if (U16_IS_LEAD(c) && index + 1 < end && U16_IS_TRAIL(chars[index + 1])) {
      c = U16_GET_SUPPLEMENTARY(chars[index], chars[index + 1]);
      units = 2;
    }
    UInt8 bytes[8];
    int count = encoder.Encode(c, bytes);
    if (count < 0) {
      // With a lossByte of 0, the first character the encoding cannot hold ends the conversion.
      // Otherwise the lossByte takes its place.
      if (lossByte == 0) break;
      count = encoder.EncodeLossByte(lossByte, bytes);
    }
    if (!put(bytes, count)) break;
    index += units;
  }
  if (usedBufLen != nullptr) *usedBufLen = used;
  // The result counts code units converted, not bytes. With a range of 3 units where the third
  // does not fit, it is 2.
  return index - range.location;
}

Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding) {
  if (buffer == nullptr || bufferSize <= 0) return false;
  // The text ends with one whole zero code unit: two bytes in UTF-16, four in UTF-32, so that a
  // reader of the encoding finds its end.
  cfp::Encoder encoder(encoding);
  UInt8 zero[8];
  // The terminator is as wide as the encoding's zero, and at least one byte even when the encoding
  // is unusable.
  const CFIndex terminator = std::max(encoder.Usable() ? encoder.Encode(0, zero) : 1, 1);
  auto clear = [&] {
    std::memset(buffer, 0, static_cast<size_t>(std::min(bufferSize, terminator)));
  };
  // Clearing first leaves an empty C string in the buffer whenever the call returns false.
  clear();
  if (AsString(theString) == nullptr || bufferSize < terminator) return false;
  const CFIndex length = CFStringGetLength(theString);
  CFIndex used = 0;
  // Room for the terminator is held back, and the lossByte is 0, so any character that does not
  // fit or cannot be encoded makes the count fall short.
  CFIndex converted =
      CFStringGetBytes(theString, CFRangeMake(0, length), encoding, 0, false,
                       reinterpret_cast<UInt8*>(buffer), bufferSize - terminator, &used);
  if (converted != length) {
    clear();
    return false;
  }
  std::memset(buffer + used, 0, static_cast<size_t>(terminator));
  return true;
}

const char* CFStringGetCStringPtr(CFStringRef theString, CFStringEncoding encoding) {
  // Strings keep UTF-16, so there are never 8-bit bytes to point at.
  (void)theString;
  (void)encoding;
  return nullptr;
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding) {
  const CFIndex perUnit = cfp::MaxBytesPerUnit(encoding);
  // Guards against overflow. An unsupported encoding (perUnit 0), a negative length or a product
  // past LONG_MAX gives kCFNotFound.
  if (perUnit == 0 || length < 0 || length > LONG_MAX / perUnit) return kCFNotFound;
  return length * perUnit;
}

Boolean CFStringIsEncodingAvailable(CFStringEncoding encoding) {
  return cfp::IsSupportedEncoding(encoding);
}

CFStringEncoding CFStringGetSystemEncoding(void) { return kCFStringEncodingUTF8; }

CFComparisonResult CFStringCompare(CFStringRef theString1, CFStringRef theString2,
                                   CFStringCompareFlags compareOptions) {
  const std::u16string& a = cfp::Chars(theString1);
  const std::u16string& b = cfp::Chars(theString2);
  int order = 0;
  // Texts too long for ICU's int32_t lengths fall back to the case-sensitive comparison of code
  // units.
  if ((compareOptions & kCFCompareCaseInsensitive) != 0 && a.size() <= INT32_MAX &&
      b.size() <= INT32_MAX) {
    UErrorCode status = U_ZERO_ERROR;
    order = u_strCaseCompare(a.data(), static_cast<int32_t>(a.size()), b.data(),
                             static_cast<int32_t>(b.size()), U_FOLD_CASE_DEFAULT, &status);
  } else {
    order = a.compare(b);
  }
  // The plain comparison orders by UTF-16 code unit values, not by code point.
  return order < 0 ? kCFCompareLessThan : order > 0 ? kCFCompareGreaterThan : kCFCompareEqualTo;
}

void CFStringAppend(CFMutableStringRef theString, CFStringRef appendedString) {
  if (AsString(appendedString) == nullptr) return;
  cfp::Guarded([&] {
    const std::u16string text = cfp::Chars(appendedString);  // a copy: the two may be one string
    cfp::AppendText(theString, text);
  });
}

void CFStringAppendCharacters(CFMutableStringRef theString, const UniChar* chars,
                              CFIndex numChars) {
  // The count is checked before the view over the caller's characters is built.
  if (chars == nullptr || numChars <= 0 || !cfp::PossibleLength(numChars, cfp::kStringUnitBytes))
    return;
  cfp::Guarded([&] {
    cfp::AppendText(theString,
                    std::u16string_view(reinterpret_cast<const char16_t*>(chars), numChars));
  });
}

void CFStringAppendCString(CFMutableStringRef theString, const char* cStr,
                           CFStringEncoding encoding) {
  if (cStr == nullptr) return;
  cfp::Guarded([&] {
    std::optional<std::u16string> text =
        cfp::Decode(reinterpret_cast<const UInt8*>(cStr), static_cast<CFIndex>(std::strlen(cStr)),
                    encoding, false);
    // Bytes that do not decode in the encoding append nothing.
    if (text) cfp::AppendText(theString, *text);
  });
}

void CFStringLowercase(CFMutableStringRef theString, CFLocaleRef locale) {
  // The locale's identifier selects locale-specific case rules in ICU.
  cfp::Guarded([&] { cfp::MapCase(theString, locale, u_strToLower); });
}

void CFStringUppercase(CFMutableStringRef theString, CFLocaleRef locale) {
  cfp::Guarded([&] { cfp::MapCase(theString, locale, u_strToUpper); });
}

}  // extern "C"
