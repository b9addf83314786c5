#pragma once

#include <cstdint>
#include <string>

namespace fw {

// Opens a link; one pair of surrounding angle brackets is stripped first.
void ShowURL(const std::string& url);
// Ends the event loop, modal loops included; the calling handler runs on.
void Quit(int32_t exitCode = 0);
void MsgBox(const std::string& text);

std::string ReplaceAll(const std::string& source, const std::string& find,
                       const std::string& replacement);
// The character of that code point, UTF-8 encoded; empty for an invalid code point.
std::string Chr(int32_t codePoint);
// Plain decimal.
std::string Str(int64_t value);
std::string Str(int32_t value);
std::string Str(double value);

// Truncates toward zero; values outside Int32 saturate, NaN gives 0.
int32_t RuntimeCvtReal64ToSInt32(double value);
double RuntimeCvtSInt32ToReal64(int32_t value);

}  // namespace fw
