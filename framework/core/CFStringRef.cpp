#include "framework/core/CFStringRef.h"

#include <bit>
#include <string>

namespace fw {

namespace {

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// The encoding a string's bytes are handed to the platform in. The framework's UTF-16 and
// UTF-32 are host order without a byte-order mark, while the platform's byte-order-neutral codes
// read a leading mark: a text that starts with U+FEFF would lose it, and one that starts with
// U+FFFE would be read in the wrong byte order. So those two go by their explicit-order codes.
CFStringEncoding PlatformEncoding(const String& s) {
  if (!s.Encoding())
    return IsValidUTF8(s.Bytes()) ? kCFStringEncodingUTF8 : kCFStringEncodingISOLatin1;
  switch (const CFStringEncoding code = s.Encoding()->Code()) {
    case kCFStringEncodingUTF16:
      return kLittleEndian ? kCFStringEncodingUTF16LE : kCFStringEncodingUTF16BE;
    case kCFStringEncodingUTF32:
      return kLittleEndian ? kCFStringEncodingUTF32LE : kCFStringEncodingUTF32BE;
    default:
      return code;
  }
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
