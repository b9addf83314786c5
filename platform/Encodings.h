// Conversion between platform text encodings and the UTF-16 code units that strings keep.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Boundary.h"
#include "platform/CFPlatform.h"

namespace cfp {

bool IsSupportedEncoding(CFStringEncoding encoding);

// The longest text, in code units, that a string holds (see MaxLength).
inline constexpr size_t kMaxStringLength = MaxLength(kStringUnitBytes);
// The text of bytes in the encoding; nothing when the bytes are not valid in it, the encoding
// is not supported or the text would be too long. Memory running out is no answer about the
// bytes: it throws std::bad_alloc, for the caller's Guarded to answer.
std::optional<std::u16string> Decode(const UInt8* bytes, CFIndex count, CFStringEncoding encoding,
                                     bool isExternalRepresentation);

// Encodes one character at a time, so that a caller can stop at the first one that does not fit
// or cannot be represented.
class Encoder {
 public:
  explicit Encoder(CFStringEncoding encoding);
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  bool Usable() const { return usable_; }
  // The byte-order mark that an external representation starts with (empty when none).
  std::string ByteOrderMark();
  // Writes the bytes of the code point (a lone surrogate is passed as itself) into out, which
  // holds at least 8 bytes; returns their number, or -1 when the encoding cannot represent it.
  int Encode(char32_t codePoint, UInt8* out);
  // Writes the loss byte that stands for a character the encoding cannot represent. In the
  // UTF-16 and UTF-32 forms it takes a whole code unit, so the output stays aligned and readable
  // in the encoding; elsewhere it is the single byte itself.
  int EncodeLossByte(UInt8 lossByte, UInt8* out);

 private:
  enum class Form { Utf8, Utf16BE, Utf16LE, Utf32BE, Utf32LE, Charset };
  Form form_ = Form::Charset;
  bool byteOrderNeutral_ = false;
  bool usable_ = false;
  int charset_ = 0;  // the 8-bit character set, for Form::Charset
};

// The most bytes one UTF-16 code unit can need in the encoding; 0 when unsupported.
CFIndex MaxBytesPerUnit(CFStringEncoding encoding);

}  // namespace cfp
