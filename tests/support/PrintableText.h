// Text as a test parameter prints it (PrintTo), which is what the CTest names of parameterised
// tests carry: one line of plain characters that stays the same from build to build.
#pragma once

#include <cstddef>
#include <cstdio>
#include <ostream>
#include <string_view>

namespace testtext {

// Printable ASCII as it stands, every other byte as \xNN (a space at either end too, which a
// name would lose), and "(empty)" for no text.
inline void Print(std::string_view text, std::ostream* os) {
  if (text.empty()) {
    *os << "(empty)";
    return;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    const bool spaceAtAnEnd = c == ' ' && (i == 0 || i + 1 == text.size());
    if (byte >= 0x20 && byte < 0x7F && !spaceAtAnEnd) {
      *os << c;
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      *os << escaped;
    }
  }
}

// A C string that may be null, printed as "(null)".
inline void Print(const char* text, std::ostream* os) {
  if (text == nullptr) {
    *os << "(null)";
    return;
  }
  Print(std::string_view(text), os);
}

}  // namespace testtext
