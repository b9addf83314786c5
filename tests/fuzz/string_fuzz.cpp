// Bytes to string in every encoding, and the string back to bytes in every encoding.
//
// Input: one byte choosing the encoding, one byte of options (bit 0: external representation;
// bits 5 to 7: a C-string buffer size; the bits between are unused, so that the seed corpus keeps
// its meaning), then the bytes to read. Beyond the sanitizers' findings, a broken rule below stops
// the run:
// - nothing written is longer than CFStringGetMaximumSizeForEncoding allows;
// - a string written in full in a Unicode form reads back as the same string;
// - a C string reported as fitting ends in a whole zero code unit inside the buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/CFPlatform.h"
#include "platform/Encodings.h"

namespace {

constexpr CFStringEncoding kEncodings[] = {
    kCFStringEncodingMacRoman, kCFStringEncodingWindowsLatin1, kCFStringEncodingISOLatin1,
    kCFStringEncodingASCII,    kCFStringEncodingUTF8,          kCFStringEncodingUTF16,
    kCFStringEncodingUTF16BE,  kCFStringEncodingUTF16LE,       kCFStringEncodingUTF32,
    kCFStringEncodingUTF32BE,  kCFStringEncodingUTF32LE,       kCFStringEncodingNonLossyASCII};

// Forms that read a leading byte-order mark whatever the caller says.
bool IsByteOrderNeutral(CFStringEncoding encoding) {
  return encoding == kCFStringEncodingUTF16 || encoding == kCFStringEncodingUTF32;
}

bool IsUnicodeForm(CFStringEncoding encoding) {
  return encoding == kCFStringEncodingUTF8 || encoding == kCFStringEncodingUTF16 ||
         encoding == kCFStringEncodingUTF16BE || encoding == kCFStringEncodingUTF16LE ||
         encoding == kCFStringEncodingUTF32 || encoding == kCFStringEncodingUTF32BE ||
         encoding == kCFStringEncodingUTF32LE;
}

CFIndex ZeroUnitBytes(CFStringEncoding encoding) {
  switch (encoding) {
    case kCFStringEncodingUTF16:
    case kCFStringEncodingUTF16BE:
    case kCFStringEncodingUTF16LE:
      return 2;
    case kCFStringEncodingUTF32:
    case kCFStringEncodingUTF32BE:
    case kCFStringEncodingUTF32LE:
      return 4;
    default:
      return 1;
  }
}

void Check(bool rule) {
  if (!rule) std::abort();
}

bool SameText(CFStringRef a, CFStringRef b) {
  if (a == nullptr || b == nullptr) return a == b;
  return CFStringCompare(a, b, 0) == kCFCompareEqualTo;
}

CFStringRef Read(const uint8_t* bytes, size_t size, CFStringEncoding encoding, bool external) {
  return CFStringCreateWithBytes(nullptr, bytes, static_cast<CFIndex>(size), encoding, external);
}

// Writes the string in the encoding and checks what comes out.
void WriteBack(CFStringRef string, CFStringEncoding encoding, bool external, UInt8 lossByte) {
  const CFIndex length = CFStringGetLength(string);
  CFIndex needed = 0;
  CFIndex converted = CFStringGetBytes(string, CFRangeMake(0, length), encoding, lossByte, external,
                                       nullptr, 0, &needed);
  const CFIndex maximum = CFStringGetMaximumSizeForEncoding(length, encoding);
  if (maximum == kCFNotFound) return;  // not an encoding the platform writes
  Check(needed <= maximum + (external ? 4 : 0));

  std::vector<UInt8> bytes(static_cast<size_t>(needed) + 1);
  CFIndex used = 0;
  Check(CFStringGetBytes(string, CFRangeMake(0, length), encoding, lossByte, external, bytes.data(),
                         needed, &used) == converted);
  Check(used == needed);
  // A text that starts with what reads as a byte-order mark does not come back the same in the
  // byte-order-neutral forms: the mark is taken for one.
  const UniChar first = length > 0 ? CFStringGetCharacterAtIndex(string, 0) : 0;
  const bool readsAsMark = IsByteOrderNeutral(encoding) && (first == 0xFEFF || first == 0xFFFE);
  if (converted == length && lossByte == 0 && IsUnicodeForm(encoding) && !readsAsMark) {
    CFStringRef again = Read(bytes.data(), static_cast<size_t>(used), encoding, external);
    Check(SameText(again, string));
    if (again != nullptr) CFRelease(again);
  }
}

void CString(CFStringRef string, CFStringEncoding encoding, CFIndex size) {
  std::vector<char> buffer(static_cast<size_t>(size) + 8, '\x5a');
  if (CFStringGetCString(string, buffer.data(), size, encoding)) {
    const CFIndex zero = ZeroUnitBytes(encoding);
    Check(size >= zero);
    bool ends = false;
    // The terminator is a whole, aligned zero unit somewhere inside the buffer.
    for (CFIndex at = 0; at + zero <= size && !ends; at += zero) {
      ends = std::memcmp(buffer.data() + at, "\0\0\0\0", static_cast<size_t>(zero)) == 0;
    }
    Check(ends);
  }
  Check(buffer[static_cast<size_t>(size)] == '\x5a');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const CFStringEncoding encoding = kEncodings[data[0] % std::size(kEncodings)];
  const bool external = (data[1] & 1) != 0;
  const CFIndex cStringSize = data[1] >> 5;
  const uint8_t* bytes = data + 2;
  const size_t count = size - 2;

  CFStringRef string = Read(bytes, count, encoding, external);
  if (string == nullptr) return 0;

  for (CFStringEncoding target : kEncodings) {
    WriteBack(string, target, false, 0);
    WriteBack(string, target, external, '?');
    CString(string, target, cStringSize);
    CString(string, target, CFStringGetLength(string) * 4 + 4);
  }
  CFRelease(string);
  return 0;
}
