#include "platform/Encodings.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <limits>
#include <new>
#include <vector>

#include "platform/CFPlatformTesting.h"
#include "platform/Runtime.h"

namespace cfp {
namespace {

constexpr bool kHostIsLittleEndian = std::endian::native == std::endian::little;

// The 8-bit character sets, by the converter names that ICU knows them under.
const char* CharsetName(CFStringEncoding encoding) {
  switch (encoding) {
    case kCFStringEncodingMacRoman:
      return "macintosh";
    case kCFStringEncodingWindowsLatin1:
      return "windows-1252";
    case kCFStringEncodingISOLatin1:
      return "ISO-8859-1";
    case kCFStringEncodingASCII:
      return "US-ASCII";
    default:
      return nullptr;
  }
}

// Every failure stops the conversion: a string never holds substituted characters.
UConverter* OpenStrictConverter(const char* name) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(name, &status);
  if (U_FAILURE(status)) return nullptr;
  ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) {
    ucnv_close(converter);
    return nullptr;
  }
  return converter;
}

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// How many bytes one call of the converter takes. ICU measures its buffers in 32-bit counts, so
// long input goes through in pieces; tests make the pieces small to see their seams.
std::atomic<CFIndex> decodePieceBytes{kDecodePieceBytes};

// ICU refuses a buffer of more than 2^30 units or bytes in one call.
constexpr size_t kConverterSpan = size_t{1} << 30;

std::optional<std::u16string> DecodeCharset(const char* name, const UInt8* bytes, CFIndex count) {
  if (count == 0) return std::u16string();
  ConverterPtr converter(OpenStrictConverter(name));
  if (!converter) return std::nullopt;
  const CFIndex piece = std::max<CFIndex>(decodePieceBytes.load(std::memory_order_relaxed), 1);
  // Each byte of these character sets is one character of the 16-bit range; the text grows
  // should a converter ever give more.
  std::u16string text(static_cast<size_t>(count), u'\0');
  size_t written = 0;
  const char* source = reinterpret_cast<const char*>(bytes);
  const char* const sourceEnd = source + count;
  for (;;) {
    if (written == text.size()) {
      if (text.size() >= kMaxStringLength) return std::nullopt;
      text.resize(std::min<size_t>(text.size() * 2, kMaxStringLength));
    }
    const bool last = sourceEnd - source <= piece;
    const char* pieceEnd = last ? sourceEnd : source + piece;
    UChar* target = text.data() + written;
    UChar* targetEnd = target + std::min(text.size() - written, kConverterSpan);
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(converter.get(), &target, targetEnd, &source, pieceEnd, nullptr, last, &status);
    written = static_cast<size_t>(target - text.data());
    if (status == U_BUFFER_OVERFLOW_ERROR) continue;
    if (U_FAILURE(status)) return std::nullopt;
    if (last && source == sourceEnd) break;
  }
  text.resize(written);
  return text;
}

std::optional<std::u16string> DecodeUtf8(const UInt8* bytes, CFIndex count, bool external) {
  if (external && count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    bytes += 3;
    count -= 3;
  }
  if (count == 0) return std::u16string();
  if (count > std::numeric_limits<int32_t>::max()) return std::nullopt;
  const char* source = reinterpret_cast<const char*>(bytes);
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8(nullptr, 0, &length, source, static_cast<int32_t>(count), &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
  std::u16string text(static_cast<size_t>(length), u'\0');
  status = U_ZERO_ERROR;
  u_strFromUTF8(text.data(), length, nullptr, source, static_cast<int32_t>(count), &status);
  if (U_FAILURE(status)) return std::nullopt;
  return text;
}

std::optional<std::u16string> DecodeUtf16(const UInt8* bytes, CFIndex count, bool bigEndian,
                                          bool honourByteOrderMark) {
  if (count % 2 != 0) return std::nullopt;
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
    char16_t unit = bigEndian ? static_cast<char16_t>(bytes[i] << 8 | bytes[i + 1])
                              : static_cast<char16_t>(bytes[i + 1] << 8 | bytes[i]);
    text.push_back(unit);
  }
  // Ill-formed UTF-16 (a surrogate without its partner) is invalid input.
  for (size_t i = 0; i < text.size(); ++i) {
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
    if (c > 0x10FFFF || U_IS_SURROGATE(c)) return std::nullopt;
    if (c <= 0xFFFF) {
      text.push_back(static_cast<char16_t>(c));
    } else {
      text.push_back(U16_LEAD(c));
      text.push_back(U16_TRAIL(c));
    }
  }
  return text;
}

void PutUnit16(char16_t unit, bool bigEndian, UInt8* out) {
  out[bigEndian ? 0 : 1] = static_cast<UInt8>(unit >> 8);
  out[bigEndian ? 1 : 0] = static_cast<UInt8>(unit & 0xFF);
}

std::optional<std::u16string> DecodeAs(const UInt8* bytes, CFIndex count, CFStringEncoding encoding,
                                       bool isExternalRepresentation) {
  switch (encoding) {
    case kCFStringEncodingUTF8:
      return DecodeUtf8(bytes, count, isExternalRepresentation);
    case kCFStringEncodingUTF16:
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
      const char* name = CharsetName(encoding);
      if (name == nullptr) return std::nullopt;
      return DecodeCharset(name, bytes, count);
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
      return 4;
    default:
      return CharsetName(encoding) != nullptr ? 1 : 0;
  }
}

std::optional<std::u16string> Decode(const UInt8* bytes, CFIndex count, CFStringEncoding encoding,
                                     bool isExternalRepresentation) {
  if (count < 0 || (bytes == nullptr && count > 0)) return std::nullopt;
  // Every encoding needs at least one byte per code unit: this bounds the text before anything
  // is allocated.
  if (static_cast<size_t>(count) > kMaxStringLength) return std::nullopt;
  try {
    return DecodeAs(bytes, count, encoding, isExternalRepresentation);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

void SetDecodePieceBytes(CFIndex bytes) {
  decodePieceBytes.store(bytes > 0 ? bytes : kDecodePieceBytes, std::memory_order_relaxed);
}

Encoder::Encoder(CFStringEncoding encoding) {
  usable_ = true;
  switch (encoding) {
    case kCFStringEncodingUTF8:
      form_ = Form::Utf8;
      break;
    case kCFStringEncodingUTF16:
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
    default: {
      const char* name = CharsetName(encoding);
      converter_ = name != nullptr ? OpenStrictConverter(name) : nullptr;
      usable_ = converter_ != nullptr;
      form_ = Form::Charset;
    }
  }
}

Encoder::~Encoder() {
  if (converter_ != nullptr) ucnv_close(converter_);
}

std::string Encoder::ByteOrderMark() {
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
      U8_APPEND(out, length, 8, static_cast<UChar32>(c), error);
      return error ? -1 : length;
    }
    case Form::Utf16BE:
    case Form::Utf16LE: {
      const bool bigEndian = form_ == Form::Utf16BE;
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
        int shift = form_ == Form::Utf32BE ? 24 - 8 * i : 8 * i;
        out[i] = static_cast<UInt8>((c >> shift) & 0xFF);
      }
      return 4;
    }
    case Form::Charset: {
      if (surrogate || converter_ == nullptr) return -1;
      UChar units[2];
      int32_t unitCount = 0;
      U16_APPEND_UNSAFE(units, unitCount, c);
      UErrorCode status = U_ZERO_ERROR;
      int32_t length =
          ucnv_fromUChars(converter_, reinterpret_cast<char*>(out), 8, units, unitCount, &status);
      if (U_FAILURE(status) || length <= 0) return -1;
      return length;
    }
  }
  return -1;
}

int Encoder::EncodeLossByte(UInt8 lossByte, UInt8* out) {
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
  u_strToUTF8WithSub(nullptr, 0, &length, utf16.data(), count, 0xFFFD, nullptr, &status);
  std::string text(static_cast<size_t>(length), '\0');
  status = U_ZERO_ERROR;
  u_strToUTF8WithSub(text.data(), length, nullptr, utf16.data(), count, 0xFFFD, nullptr, &status);
  return U_SUCCESS(status) ? text : std::string();
}

}  // namespace cfp

extern "C" void CFPlatformTestSetDecodePieceBytes(CFIndex bytes) {
  cfp::SetDecodePieceBytes(bytes);
}
