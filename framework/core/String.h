#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "framework/core/TextEncoding.h"

namespace fw {

// The framework's string: bytes tagged with the encoding they are in. Text written in C++
// (std::string, literals) is UTF-8, the system default.
class String {
 public:
  String();
  String(const char* utf8);
  String(std::string utf8);
  String(std::string bytes, TextEncodingPtr encoding);

  const std::string& Bytes() const { return bytes_; }
  const TextEncodingPtr& Encoding() const { return encoding_; }
  bool IsEmpty() const { return bytes_.empty(); }

  // The text as UTF-8 for display and comparison; bytes that are not valid in the tagged
  // encoding come out as replacement characters. A string without encoding is read as UTF-8
  // when it is valid UTF-8, else as ISO Latin 1.
  std::string ToUTF8() const;

  // Strings are equal when they hold the same text, whatever encodings carry it.
  friend bool operator==(const String& a, const String& b);
  friend std::ostream& operator<<(std::ostream& out, const String& s);

 private:
  std::string bytes_;
  TextEncodingPtr encoding_;
};

// The same bytes, tagged with `encoding` (nothing is converted).
String DefineEncoding(const String& s, TextEncodingPtr encoding);

// The same text, re-encoded in `encoding`; nothing when a character cannot be represented
// there or the bytes of `s` are not valid in its own encoding.
std::optional<String> ConvertEncoding(const String& s, const TextEncodingPtr& encoding);

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
bool IsValidUTF8(const std::string& bytes);

// The length of a string in bytes.
int64_t LenB(const String& s);

// The address of the string's stored bytes, followed by a zero byte; valid while `s` lives
// unchanged.
const char* StringToCString(const String& s);

}  // namespace fw
