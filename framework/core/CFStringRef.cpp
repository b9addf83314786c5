#include "framework/core/CFStringRef.h"

#include <string>

namespace fw {

namespace {

// The encoding a string's bytes are handed to the platform in.
CFStringEncoding PlatformEncoding(const String& s) {
  if (s.Encoding()) return s.Encoding()->Code();
  const auto asUTF8 = ConvertEncoding(DefineEncoding(s, Encodings::UTF8()), Encodings::UTF8());
  return asUTF8 ? kCFStringEncodingUTF8 : kCFStringEncodingISOLatin1;
}

// Stands for a character UTF-8 cannot carry (a lone surrogate), so the rest is not cut off.
constexpr UInt8 kLossByte = '?';

}  // namespace

CFStringRef StringToCFString(const String& s) {
  const std::string& bytes = s.Bytes();
  return CFStringRef::Adopt(
      CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(bytes.data()),
                              static_cast<CFIndex>(bytes.size()), PlatformEncoding(s), false));
}

String StringFromCFString(::CFStringRef ref) {
  if (!ref) return String();
  const CFRange whole = CFRangeMake(0, CFStringGetLength(ref));
  CFIndex size = 0;
  CFStringGetBytes(ref, whole, kCFStringEncodingUTF8, kLossByte, false, nullptr, 0, &size);
  std::string bytes(static_cast<size_t>(size), '\0');
  CFIndex used = 0;
  CFStringGetBytes(ref, whole, kCFStringEncodingUTF8, kLossByte, false,
                   reinterpret_cast<UInt8*>(bytes.data()), size, &used);
  bytes.resize(static_cast<size_t>(used));
  return String(std::move(bytes), Encodings::UTF8());
}

}  // namespace fw
