/*
 * Free functions used by applications. Opening links, quitting and message boxes go to
 * Services::Current(). The rest are pure helpers for string replacement, UTF-8 encoding,
 * number-to-text formatting and saturating double-to-Int32 conversion.
 */
#include "framework/Functions.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "framework/Services.h"

namespace fw {

namespace detail {
void RecordQuit(int exitCode);
}  // namespace detail

void ShowURL(const std::string& url) {
  std::string target = url;
  // Both brackets must be present: "<a>" becomes "a", "<>" becomes empty, and "<a" is left
  // unchanged.
  if (target.size() >= 2 && target.front() == '<' && target.back() == '>') {
    target = target.substr(1, target.size() - 2);
  }
  Services::Current().OpenURL(target);
}

void Quit(int32_t exitCode) {
  detail::RecordQuit(exitCode);
  Services::Current().Quit(exitCode);
}

void MsgBox(const std::string& text) { Services::Current().MessageBox(text); }

std::string ReplaceAll(const std::string& source, const std::string& find,
                       const std::string& replacement) {
  // An empty pattern would match at every position without advancing, so the source comes back
  // unchanged.
  if (find.empty()) return source;
  std::string result;
  result.reserve(source.size());
  size_t from = 0;
  // Scanning resumes after each match, so replacement text is never searched again; "aaa" with
  // "aa" replaced gives one replacement.
  for (size_t at = source.find(find); at != std::string::npos; at = source.find(find, from)) {
    result.append(source, from, at - from);
    result += replacement;
    from = at + find.size();
  }
  result.append(source, from, std::string::npos);
  return result;
}

std::string Chr(int32_t codePoint) {
  // Rejects negatives, values above U+10FFFF and UTF-16 surrogate halves.
  if (codePoint < 0 || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
    return std::string();
  }
  auto c = static_cast<uint32_t>(codePoint);
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // Two bytes for U+0080 to U+07FF: 0xE9 becomes 0xC3 0xA9.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

std::string Str(int64_t value) { return std::to_string(value); }
std::string Str(int32_t value) { return std::to_string(value); }

std::string Str(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  // Whole numbers below 1e15 are printed with no fraction, so 3.0 gives "3".
  if (value == std::trunc(value) && std::fabs(value) < 1e15) {
    return std::to_string(static_cast<int64_t>(value));
  }
  // The shortest text that reads back as the same number.
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc()) return std::string();
  return std::string(buffer, end);
}

int32_t RuntimeCvtReal64ToSInt32(double value) {
  if (std::isnan(value)) return 0;
  // Saturates at the limits, so 3e9 gives INT32_MAX; inside the range, the cast drops the
  // fraction, so -2.7 gives -2.
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
    return std::numeric_limits<int32_t>::max();
  }
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(value);  // toward zero
}

double RuntimeCvtSInt32ToReal64(int32_t value) { return static_cast<double>(value); }

}  // namespace fw
