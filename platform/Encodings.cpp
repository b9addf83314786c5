/*
 * Turns bytes in a supported encoding into UTF-16 code units and back. Decode checks its arguments
 * and the length bound, then DecodeAs picks a decoder: ICU for UTF-8, byte assembly with surrogate
 * checks for UTF-16 and UTF-32, and the CharacterOf tables for the four 8-bit character sets.
 * Encoder fixes its form once at construction, and each Encode call writes one code point's bytes
 * or returns -1, with ByteOf searching the same tables in reverse. Widen and Narrow convert
 * between UTF-8 and UTF-16, putting U+FFFD in place of bad input rather than failing.
 */
#include "platform/Encodings.h"

#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <new>
#include <vector>

#include "platform/CFPlatformTesting.h"
#include "platform/Runtime.h"

namespace cfp {
namespace {

constexpr bool kHostIsLittleEndian = std::endian::native == std::endian::little;

// The 8-bit character sets, decoded and encoded from tables of their own rather than through
// ICU's converters: ICU loads its converter names once per process and keeps a failure of that
// load (memory running out) for good, which would leave these encodings failing for the life of
// the process.
enum class Charset { None, Ascii, Latin1, WindowsLatin1, MacRoman };

// Only these four encodings map to a table-driven character set; every other encoding yields None,
// which makes MaxBytesPerUnit return 0 and so marks it unsupported.
Charset CharsetOf(CFStringEncoding encoding) {
  switch (encoding) {
    case kCFStringEncodingMacRoman:
      return Charset::MacRoman;
    case kCFStringEncodingWindowsLatin1:
      return Charset::WindowsLatin1;
    case kCFStringEncodingISOLatin1:
      return Charset::Latin1;
    case kCFStringEncodingASCII:
      return Charset::Ascii;
    default:
      return Charset::None;
  }
}

// Bytes 0x80 to 0xFF of Mac OS Roman.
constexpr char16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3,
    0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3,
    0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA,
    0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE,
    0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};

// Bytes 0x80 to 0x9F of Windows-1252; the five it leaves unassigned stand for the C1 controls
// of the same value, as in ISO-8859-1. From 0xA0 on it is ISO-8859-1.
constexpr char16_t kWindowsLatin1Low[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr int kNoCharacter = -1;

// The character a byte stands for; kNoCharacter when none.
int CharacterOf(Charset charset, UInt8 byte) {
  // All four sets agree with ASCII below 0x80, so those bytes stand for themselves; ASCII falls to
  // the default case for every higher byte and is the only set for which any byte yields
  // kNoCharacter.
  if (byte < 0x80) return byte;
  switch (charset) {
    case Charset::MacRoman:
      return kMacRomanHigh[byte - 0x80];
    case Charset::WindowsLatin1:
      return byte < 0xA0 ? kWindowsLatin1Low[byte - 0x80] : byte;
    case Charset::Latin1:
      return byte;
    default:
      return kNoCharacter;
  }
}

// The byte that stands for a character; kNoCharacter when none.
int ByteOf(Charset charset, char32_t c) {
  // The reverse of CharacterOf: ASCII and Latin-1 values map to themselves, and Windows-1252 from
  // 0xA0 up shares Latin-1's values, so only the remaining cases need a search.
  if (c < 0x80) return static_cast<int>(c);
  if (charset == Charset::Latin1) return c <= 0xFF ? static_cast<int>(c) : kNoCharacter;
  if (charset == Charset::WindowsLatin1 && c >= 0xA0 && c <= 0xFF) return static_cast<int>(c);
  if (charset == Charset::WindowsLatin1 || charset == Charset::MacRoman) {
    // A linear scan of the 128 high bytes through CharacterOf, so the tables are the only mapping;
    // a character that no byte maps to falls through to kNoCharacter.
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
      if (CharacterOf(charset, static_cast<UInt8>(byte)) == static_cast<int>(c)) return byte;
    }
  }
  return kNoCharacter;
}

// Each byte of these character sets is one character of the 16-bit range.
std::optional<std::u16string> DecodeCharset(Charset charset, const UInt8* bytes, CFIndex count) {
  // The text is sized to the byte count up front, and decoding stops with nothing at the first
  // byte without a character, which only an ASCII byte of 0x80 or above can be.
  std::u16string text(static_cast<size_t>(count), u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    const int c = CharacterOf(charset, bytes[i]);
    if (c == kNoCharacter) return std::nullopt;
    text[i] = static_cast<char16_t>(c);
  }
  return text;
}

std::optional<std::u16string> DecodeUtf8(const UInt8* bytes, CFIndex count, bool external) {
  // A leading UTF-8 byte-order mark is dropped only from an external representation; otherwise its
  // three bytes decode as a character like any other.
  if (external && count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    bytes += 3;
    count -= 3;
  }
  // Empty input, including a lone byte-order mark, returns empty text without calling ICU.
  if (count == 0) return std::u16string();
  if (count > std::numeric_limits<int32_t>::max()) return std::nullopt;
  const char* source = reinterpret_cast<const char*>(bytes);
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  // This first pass has no buffer and only measures: ICU reports the needed length with
  // U_BUFFER_OVERFLOW_ERROR, which is expected here, while any other failure, such as ill-formed
  // UTF-8, rejects the bytes.
  u_strFromUTF8(nullptr, 0, &length, source, static_cast<int32_t>(count), &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
  std::u16string text(static_cast<size_t>(length), u'\0');
  status = U_ZERO_ERROR;
  // The status is reset before the second pass because ICU does nothing when handed a status that
  // already holds a failure.
  u_strFromUTF8(text.data(), length, nullptr, source, static_cast<int32_t>(count), &status);
  if (U_FAILURE(status)) return std::nullopt;
  return text;
}

std::optional<std::u16string> DecodeUtf16(const UInt8* bytes, CFIndex count, bool bigEndian,
                                          bool honourByteOrderMark) {
  if (count % 2 != 0) return std::nullopt;
  // A mark here sets the order and is dropped; with no mark the order passed in stays and the
  // first two bytes are data.
  if (honourByteOrderMark && count >= 2) {
    if (bytes[0] == 0xFE && bytes[1] == 0xFF) {
      bigEndian = true;
      bytes += 2;
      count -= 2;
    } else if (bytes[0] == 0xFF && bytes[1] == 0xFE) {
      bigEndian = false;
      bytes += 2;
      count -= 2;
    }
  }
  std::u16string text;
  text.reserve(static_cast<size_t>(count / 2));
  for (CFIndex i = 0; i < count; i += 2) {
    // Two bytes make one unit: 0x00 0x41 is 0x0041 big-endian and 0x4100 little-endian.
    char16_t unit = bigEndian ? static_cast<char16_t>(bytes[i] << 8 | bytes[i + 1])
                              : static_cast<char16_t>(bytes[i + 1] << 8 | bytes[i]);
    text.push_back(unit);
  }
  // Ill-formed UTF-16 (a surrogate without its partner) is invalid input.
  for (size_t i = 0; i < text.size(); ++i) {
    // A lead surrogate must be followed by a trail one, which the extra increment then skips; a
    // trail surrogate met on its own rejects the input.
    if (U16_IS_LEAD(text[i])) {
      if (i + 1 == text.size() || !U16_IS_TRAIL(text[i + 1])) return std::nullopt;
      ++i;
    } else if (U16_IS_TRAIL(text[i])) {
      return std::nullopt;
    }
  }
  return text;
}

std::optional<std::u16string> DecodeUtf32(const UInt8* bytes, CFIndex count, bool bigEndian,
                                          bool honourByteOrderMark) {
  if (count % 4 != 0) return std::nullopt;
  if (honourByteOrderMark && count >= 4) {
    if (bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0xFE && bytes[3] == 0xFF) {
      bigEndian = true;
      bytes += 4;
      count -= 4;
    } else if (bytes[0] == 0xFF && bytes[1] == 0xFE && bytes[2] == 0 && bytes[3] == 0) {
      bigEndian = false;
      bytes += 4;
      count -= 4;
    }
  }
  std::u16string text;
  text.reserve(static_cast<size_t>(count / 4));
  for (CFIndex i = 0; i < count; i += 4) {
    uint32_t c = bigEndian ? (uint32_t{bytes[i]} << 24 | uint32_t{bytes[i + 1]} << 16 |
                              uint32_t{bytes[i + 2]} << 8 | bytes[i + 3])
                           : (uint32_t{bytes[i + 3]} << 24 | uint32_t{bytes[i + 2]} << 16 |
                              uint32_t{bytes[i + 1]} << 8 | bytes[i]);
    // Values past the Unicode range and surrogate code points are not characters, so they reject
    // the input.
    if (c > 0x10FFFF || U_IS_SURROGATE(c)) return std::nullopt;
    if (c <= 0xFFFF) {
      text.push_back(static_cast<char16_t>(c));
    } else {
      // A supplementary character becomes a surrogate pair: 0x10000 gives 0xD800 then 0xDC00.
      text.push_back(U16_LEAD(c));
      text.push_back(U16_TRAIL(c));
    }
  }
  return text;
}

void PutUnit16(char16_t unit, bool bigEndian, UInt8* out) {
  // The high byte goes first when big-endian: 0x1234 becomes 0x12 0x34, or 0x34 0x12
  // little-endian.
  out[bigEndian ? 0 : 1] = static_cast<UInt8>(unit >> 8);
  out[bigEndian ? 1 : 0] = static_cast<UInt8>(unit & 0xFF);
}

std::optional<std::u16string> DecodeAs(const UInt8* bytes, CFIndex count, CFStringEncoding encoding,
                                       bool isExternalRepresentation) {
  switch (encoding) {
    case kCFStringEncodingUTF8:
      return DecodeUtf8(bytes, count, isExternalRepresentation);
    case kCFStringEncodingUTF16:
      // Plain UTF-16 and UTF-32 start from host order and let a leading mark override it; the BE
      // and LE forms fix the order and keep a leading mark in the text as a character.
      return DecodeUtf16(bytes, count, !kHostIsLittleEndian, true);
    case kCFStringEncodingUTF16BE:
      return DecodeUtf16(bytes, count, true, false);
    case kCFStringEncodingUTF16LE:
      return DecodeUtf16(bytes, count, false, false);
    case kCFStringEncodingUTF32:
      return DecodeUtf32(bytes, count, !kHostIsLittleEndian, true);
    case kCFStringEncodingUTF32BE:
      return DecodeUtf32(bytes, count, true, false);
    case kCFStringEncodingUTF32LE:
      return DecodeUtf32(bytes, count, false, false);
    default: {
      const Charset charset = CharsetOf(encoding);
      // Any encoding outside the Unicode forms and the four character sets is unsupported, so
      // Decode answers nothing for it.
      if (charset == Charset::None) return std::nullopt;
      return DecodeCharset(charset, bytes, count);
    }
  }
}

}  // namespace

bool IsSupportedEncoding(CFStringEncoding encoding) { return MaxBytesPerUnit(encoding) != 0; }

CFIndex MaxBytesPerUnit(CFStringEncoding encoding) {
  switch (encoding) {
    case kCFStringEncodingUTF8:
      return 3;  // a surrogate pair takes 4 bytes for its 2 units
    case kCFStringEncodingUTF16:
    case kCFStringEncodingUTF16BE:
    case kCFStringEncodingUTF16LE:
      return 2;
    case kCFStringEncodingUTF32:
    case kCFStringEncodingUTF32BE:
    case kCFStringEncodingUTF32LE:
      // A surrogate pair is two units but one 4-byte character, so 4 per unit bounds every case.
      return 4;
    default:
      return CharsetOf(encoding) != Charset::None ? 1 : 0;
  }
}

std::optional<std::u16string> Decode(const UInt8* bytes, CFIndex count, CFStringEncoding encoding,
                                     bool isExternalRepresentation) {
  // A negative count, or a null pointer with bytes to read, is rejected; a null pointer with count
  // 0 decodes to empty text.
  if (count < 0 || (bytes == nullptr && count > 0)) return std::nullopt;
  // Every encoding needs at least one byte per code unit: this bounds the text before anything
  // is allocated.
  if (static_cast<size_t>(count) > kMaxStringLength) return std::nullopt;
  return DecodeAs(bytes, count, encoding, isExternalRepresentation);
}

Encoder::Encoder(CFStringEncoding encoding) {
  usable_ = true;
  switch (encoding) {
    case kCFStringEncodingUTF8:
      form_ = Form::Utf8;
      break;
    case kCFStringEncodingUTF16:
      // Plain UTF-16 writes in host order and is byte-order neutral, so ByteOrderMark emits a mark
      // that tells readers which order was used.
      byteOrderNeutral_ = true;
      form_ = kHostIsLittleEndian ? Form::Utf16LE : Form::Utf16BE;
      break;
    case kCFStringEncodingUTF16BE:
      form_ = Form::Utf16BE;
      break;
    case kCFStringEncodingUTF16LE:
      form_ = Form::Utf16LE;
      break;
    case kCFStringEncodingUTF32:
      byteOrderNeutral_ = true;
      form_ = kHostIsLittleEndian ? Form::Utf32LE : Form::Utf32BE;
      break;
    case kCFStringEncodingUTF32BE:
      form_ = Form::Utf32BE;
      break;
    case kCFStringEncodingUTF32LE:
      form_ = Form::Utf32LE;
      break;
    default:
      charset_ = static_cast<int>(CharsetOf(encoding));
      usable_ = CharsetOf(encoding) != Charset::None;
      form_ = Form::Charset;
  }
}

std::string Encoder::ByteOrderMark() {
  // The mark is U+FEFF in the encoder's own form, so on a little-endian host UTF-16 gives 0xFF
  // 0xFE; fixed-order forms, UTF-8 and the 8-bit sets give none.
  if (!byteOrderNeutral_) return {};
  UInt8 bytes[8];
  int count = Encode(0xFEFF, bytes);
  return std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
}

int Encoder::Encode(char32_t c, UInt8* out) {
  const bool surrogate = U_IS_SURROGATE(c);
  switch (form_) {
    case Form::Utf8: {
      if (surrogate) return -1;
      int32_t length = 0;
      UBool error = false;
      // U8_APPEND writes at most 4 bytes into the 8 the caller provides and sets error for a value
      // it cannot encode.
      U8_APPEND(out, length, 8, static_cast<UChar32>(c), error);
      return error ? -1 : length;
    }
    case Form::Utf16BE:
    case Form::Utf16LE: {
      const bool bigEndian = form_ == Form::Utf16BE;
      // Any value up to 0xFFFF, a lone surrogate included, is one unit written as itself; higher
      // values become a surrogate pair taking 4 bytes.
      if (c <= 0xFFFF) {
        PutUnit16(static_cast<char16_t>(c), bigEndian, out);
        return 2;
      }
      PutUnit16(U16_LEAD(c), bigEndian, out);
      PutUnit16(U16_TRAIL(c), bigEndian, out + 2);
      return 4;
    }
    case Form::Utf32BE:
    case Form::Utf32LE: {
      if (surrogate) return -1;
      for (int i = 0; i < 4; ++i) {
        // Byte i takes bits from the top down when big-endian: 0x1F600 gives 0x00 0x01 0xF6 0x00,
        // and the reverse when little-endian.
        int shift = form_ == Form::Utf32BE ? 24 - 8 * i : 8 * i;
        out[i] = static_cast<UInt8>((c >> shift) & 0xFF);
      }
      return 4;
    }
    case Form::Charset: {
      const int byte = ByteOf(static_cast<Charset>(charset_), c);
      // ByteOf would still map ASCII values for Charset::None, so usable_ is what makes an
      // unsupported encoding refuse every character.
      if (!usable_ || byte == kNoCharacter) return -1;
      out[0] = static_cast<UInt8>(byte);
      return 1;
    }
  }
  return -1;
}

int Encoder::EncodeLossByte(UInt8 lossByte, UInt8* out) {
  // In UTF-8 and the 8-bit sets the loss byte is written raw; in the wider forms it is encoded as
  // the code point of that value, so '?' in UTF-16LE gives 0x3F 0x00.
  if (form_ == Form::Utf8 || form_ == Form::Charset) {
    out[0] = lossByte;
    return 1;
  }
  return Encode(lossByte, out);
}

std::u16string Widen(const std::string& utf8) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  const int32_t count = static_cast<int32_t>(utf8.size());
  // Measures then fills, as DecodeUtf8 does, but ill-formed UTF-8 becomes U+FFFD instead of
  // failing; any failure left answers empty text.
  u_strFromUTF8WithSub(nullptr, 0, &length, utf8.data(), count, 0xFFFD, nullptr, &status);
  std::u16string text(static_cast<size_t>(length), u'\0');
  status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(text.data(), length, nullptr, utf8.data(), count, 0xFFFD, nullptr, &status);
  return U_SUCCESS(status) ? text : std::u16string();
}

std::string Narrow(const std::u16string& utf16) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  const int32_t count = static_cast<int32_t>(utf16.size());
  // The same two passes toward UTF-8, with a lone surrogate becoming U+FFFD.
  u_strToUTF8WithSub(nullptr, 0, &length, utf16.data(), count, 0xFFFD, nullptr, &status);
  std::string text(static_cast<size_t>(length), '\0');
  status = U_ZERO_ERROR;
  u_strToUTF8WithSub(text.data(), length, nullptr, utf16.data(), count, 0xFFFD, nullptr, &status);
  return U_SUCCESS(status) ? text : std::string();
}

}  // namespace cfp
