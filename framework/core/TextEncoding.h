#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace fw {

// A text encoding of the framework. Its code is the platform's encoding number, so a string's
// tag can be handed to the platform as it is; the converter name is what ICU calls the same
// encoding, for the framework's own conversions.
class TextEncoding {
 public:
  TextEncoding(uint32_t code, std::string internetName, std::string converterName);

  uint32_t Code() const { return code_; }
  const std::string& InternetName() const { return internetName_; }
  const std::string& ConverterName() const { return converterName_; }

  bool Equals(const TextEncoding& other) const { return code_ == other.code_; }

 private:
  uint32_t code_;
  std::string internetName_;
  std::string converterName_;
};

// Encodings are shared objects; nil stands for "no encoding" (bytes of unknown meaning).
using TextEncodingPtr = std::shared_ptr<const TextEncoding>;

// True when both are nil or both name the same encoding.
bool SameEncoding(const TextEncodingPtr& a, const TextEncodingPtr& b);

// The encoding with the given platform code; nil when the framework does not know it.
TextEncodingPtr GetTextEncoding(uint32_t code);

namespace Encodings {
TextEncodingPtr SystemDefault();  // UTF-8 on this system
TextEncodingPtr UTF8();
TextEncodingPtr UTF16();  // host byte order, no byte-order mark
TextEncodingPtr UTF16BE();
TextEncodingPtr UTF16LE();
TextEncodingPtr UTF32();  // host byte order, no byte-order mark
TextEncodingPtr ASCII();
TextEncodingPtr ISOLatin1();
TextEncodingPtr MacRoman();
TextEncodingPtr WindowsLatin1();
}  // namespace Encodings

}  // namespace fw
