#include "framework/core/String.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/utf8.h>

#include <memory>
#include <vector>

namespace fw {

namespace {

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// Stops at every character that the target cannot hold. ICU's own stop callback lets
// default-ignorable characters (U+FEFF, U+200B, the soft hyphen, ...) vanish without a word, which
// would pass a lossy conversion off as exact.
void StopAtEveryLoss(const void*, UConverterFromUnicodeArgs*, const UChar*, int32_t, UChar32,
                     UConverterCallbackReason, UErrorCode*) {}

Converter OpenConverter(const std::string& name, bool strict) {
  UErrorCode status = U_ZERO_ERROR;
  Converter converter(ucnv_open(name.c_str(), &status));
  if (U_FAILURE(status)) return nullptr;
  if (strict) {
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
    ucnv_setFromUCallBack(converter.get(), StopAtEveryLoss, nullptr, nullptr, nullptr, &status);
  }
  return U_SUCCESS(status) ? std::move(converter) : nullptr;
}

// Converts bytes between two ICU encodings through UTF-16. Strict conversions fail on bytes or
// characters that do not fit; lenient ones substitute.
std::optional<std::string> Transcode(const std::string& bytes, const std::string& from,
                                     const std::string& to, bool strict) {
  // Well-formed UTF-8 needs no work; ill-formed UTF-8 still goes through the converter, which
  // fails it (strict) or replaces the bad bytes (lenient), so no caller gets invalid UTF-8.
  if (from == "UTF-8" && to == "UTF-8" && IsValidUTF8(bytes)) return bytes;
  Converter source = OpenConverter(from, strict);
  Converter target = OpenConverter(to, strict);
  if (!source || !target) return std::nullopt;

  UErrorCode status = U_ZERO_ERROR;
  std::vector<UChar> units(bytes.size() * 2 + 1);
  int32_t unitCount = ucnv_toUChars(source.get(), units.data(), static_cast<int32_t>(units.size()),
                                    bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  if (U_FAILURE(status)) return std::nullopt;

  status = U_ZERO_ERROR;
  int32_t needed = ucnv_fromUChars(target.get(), nullptr, 0, units.data(), unitCount, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
  std::string result(static_cast<size_t>(needed), '\0');
  status = U_ZERO_ERROR;
  ucnv_fromUChars(target.get(), result.data(), needed + 1, units.data(), unitCount, &status);
  if (U_FAILURE(status)) return std::nullopt;
  return result;
}

// The ICU name by which a string's bytes are read.
std::string SourceConverter(const String& s) {
  if (s.Encoding()) return s.Encoding()->ConverterName();
  return IsValidUTF8(s.Bytes()) ? "UTF-8" : "ISO-8859-1";
}

}  // namespace

bool IsValidUTF8(const std::string& bytes) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const auto length = static_cast<int64_t>(bytes.size());
  for (int64_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT(data, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

String::String() : encoding_(Encodings::UTF8()) {}
String::String(const char* utf8) : bytes_(utf8 ? utf8 : ""), encoding_(Encodings::UTF8()) {}
String::String(std::string utf8) : bytes_(std::move(utf8)), encoding_(Encodings::UTF8()) {}
String::String(std::string bytes, TextEncodingPtr encoding)
    : bytes_(std::move(bytes)), encoding_(std::move(encoding)) {}

std::string String::ToUTF8() const {
  if (bytes_.empty()) return {};
  return Transcode(bytes_, SourceConverter(*this), "UTF-8", false).value_or(std::string());
}

bool operator==(const String& a, const String& b) {
  if (SameEncoding(a.encoding_, b.encoding_)) return a.bytes_ == b.bytes_;
  return a.ToUTF8() == b.ToUTF8();
}

std::ostream& operator<<(std::ostream& out, const String& s) { return out << s.ToUTF8(); }

String DefineEncoding(const String& s, TextEncodingPtr encoding) {
  return String(s.Bytes(), std::move(encoding));
}

std::optional<String> ConvertEncoding(const String& s, const TextEncodingPtr& encoding) {
  if (!encoding) return String(s.Bytes(), nullptr);
  auto bytes = Transcode(s.Bytes(), SourceConverter(s), encoding->ConverterName(), true);
  if (!bytes) return std::nullopt;
  return String(std::move(*bytes), encoding);
}

int64_t LenB(const String& s) { return static_cast<int64_t>(s.Bytes().size()); }

const char* StringToCString(const String& s) { return s.Bytes().c_str(); }

}  // namespace fw
