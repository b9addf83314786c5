/*
 * Keeps one shared TextEncoding for each of the nine encodings the framework knows, and hands out
 * those same objects by platform code. Lookups by code and the Encodings accessors all go through
 * this one table, so repeated calls give the same pointer. Each entry pairs a code with its
 * internet name and the ICU converter name used for transcoding.
 */
#include "framework/core/TextEncoding.h"

#include <array>
#include <bit>

namespace fw {

namespace {

// The platform's encoding numbers; the framework shares them so that a tag needs no mapping.
constexpr uint32_t kMacRoman = 0x0000;
constexpr uint32_t kUTF16 = 0x0100;
constexpr uint32_t kISOLatin1 = 0x0201;
constexpr uint32_t kWindowsLatin1 = 0x0500;
constexpr uint32_t kASCII = 0x0600;
constexpr uint32_t kUTF8 = 0x08000100;
constexpr uint32_t kUTF32 = 0x0c000100;
constexpr uint32_t kUTF16BE = 0x10000100;
constexpr uint32_t kUTF16LE = 0x14000100;

// Chooses the converter for the unmarked UTF-16 and UTF-32 entries, which read and write in the
// processor's own byte order.
constexpr bool kLittleEndian = std::endian::native == std::endian::little;

TextEncodingPtr Make(uint32_t code, const char* internetName, const char* converterName) {
  return std::make_shared<const TextEncoding>(code, internetName, converterName);
}

// Every encoding the framework knows, made once and kept to the end of the process (strings in
// other static objects may still use them while those are destroyed).
const std::array<TextEncodingPtr, 9>& Known() {
  // Allocated with new and never freed, so the table outlives every static destructor.
  static const auto* known = new std::array<TextEncodingPtr, 9>{
      Make(kUTF8, "UTF-8", "UTF-8"),
      Make(kUTF16, "UTF-16", kLittleEndian ? "UTF-16LE" : "UTF-16BE"),
      Make(kUTF16BE, "UTF-16BE", "UTF-16BE"),
      Make(kUTF16LE, "UTF-16LE", "UTF-16LE"),
      Make(kUTF32, "UTF-32", kLittleEndian ? "UTF-32LE" : "UTF-32BE"),
      Make(kASCII, "US-ASCII", "US-ASCII"),
      Make(kISOLatin1, "ISO-8859-1", "ISO-8859-1"),
      Make(kMacRoman, "macintosh", "macintosh"),
      Make(kWindowsLatin1, "windows-1252", "windows-1252"),
  };
  return *known;
}

}  // namespace

TextEncoding::TextEncoding(uint32_t code, std::string internetName, std::string converterName)
    : code_(code),
      internetName_(std::move(internetName)),
      converterName_(std::move(converterName)) {}

bool SameEncoding(const TextEncodingPtr& a, const TextEncodingPtr& b) {
  // Two missing encodings count as the same; one missing and one present do not.
  if (!a || !b) return !a && !b;
  return a->Equals(*b);
}

TextEncodingPtr GetTextEncoding(uint32_t code) {
  for (const auto& encoding : Known()) {
    // A linear scan of the nine entries; an unknown code gives nullptr.
    if (encoding->Code() == code) return encoding;
  }
  return nullptr;
}

namespace Encodings {
TextEncodingPtr SystemDefault() { return UTF8(); }
TextEncodingPtr UTF8() { return GetTextEncoding(kUTF8); }
TextEncodingPtr UTF16() { return GetTextEncoding(kUTF16); }
TextEncodingPtr UTF16BE() { return GetTextEncoding(kUTF16BE); }
TextEncodingPtr UTF16LE() { return GetTextEncoding(kUTF16LE); }
TextEncodingPtr UTF32() { return GetTextEncoding(kUTF32); }
TextEncodingPtr ASCII() { return GetTextEncoding(kASCII); }
TextEncodingPtr ISOLatin1() { return GetTextEncoding(kISOLatin1); }
TextEncodingPtr MacRoman() { return GetTextEncoding(kMacRoman); }
TextEncodingPtr WindowsLatin1() { return GetTextEncoding(kWindowsLatin1); }
}  // namespace Encodings

}  // namespace fw
