/*
 * Implements Variant's type reporting, conversions, equality and hashing over its std::variant
 * storage. Type maps the alternative index to a framework type code, and most conversions route
 * through DoubleValue or Int64Value, which read text with std::from_chars after skipping leading
 * spaces and tabs. Equality compares numbers by value across kinds, and Hash hashes every number
 * as a double so that values == calls equal hash alike.
 */
#include "framework/core/Variant.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <type_traits>

namespace fw {

namespace {

// Clamps a double into Int's range and truncates towards zero, with NaN giving 0:
// ToInteger<int32_t>(3e10) is INT32_MAX, and -2.7 gives -2.
template <class Int>
Int ToInteger(double value) {
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(std::numeric_limits<Int>::min())) {
    return std::numeric_limits<Int>::min();
  }
  if (value >= static_cast<double>(std::numeric_limits<Int>::max())) {
    return std::numeric_limits<Int>::max();
  }
  return static_cast<Int>(value);
}

// Reads the longest decimal prefix after leading blanks, so "12abc" is 12. Blank text, text with
// no leading number ("abc", "+5") and a number beyond double's range leave value at 0.0, because
// from_chars stores nothing on failure.
double ParseNumber(const String& text) {
  const std::string utf8 = text.ToUTF8();
  size_t start = utf8.find_first_not_of(" \t");
  if (start == std::string::npos) return 0.0;
  double value = 0.0;
  std::from_chars(utf8.data() + start, utf8.data() + utf8.size(), value);
  return value;
}

// to_chars with no format writes the shortest text that reads back as the same value; 64 bytes
// hold any such double.
std::string Decimal(double value) {
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error != std::errc()) return "0";
  return std::string(buffer, end);
}

}  // namespace

// The case numbers follow the order of value_'s alternatives, with index 0 (std::monostate)
// falling to nil. An object reports the kind stored when it was wrapped.
int32_t Variant::Type() const {
  switch (value_.index()) {
    case 1:
      return TypeInteger;
    case 2:
      return TypeInt64;
    case 3:
      return TypeSingle;
    case 4:
      return TypeDouble;
    case 5:
      return TypeString;
    case 6:
      return TypeBoolean;
    case 7:
      return std::get<Object>(value_).kind;
    default:
      return TypeNil;
  }
}

bool Variant::IsNumeric() const {
  const int32_t type = Type();
  return type == TypeInteger || type == TypeInt64 || type == TypeSingle || type == TypeDouble;
}

int64_t Variant::Int64Value() const {
  if (const auto* v = std::get_if<int32_t>(&value_)) return *v;
  if (const auto* v = std::get_if<int64_t>(&value_)) return *v;
  if (const auto* v = std::get_if<bool>(&value_)) return *v ? 1 : 0;
  // Text is first read as an exact integer, which keeps digits a double would round, for example
  // "9007199254740993". When that read fails (such as on overflow), the decimal reading is clamped
  // instead: "99999999999999999999" gives INT64_MAX, and "2.5" gives 2.
  if (const auto* v = std::get_if<String>(&value_)) {
    const std::string utf8 = v->ToUTF8();
    int64_t value = 0;
    size_t start = utf8.find_first_not_of(" \t");
    if (start == std::string::npos) return 0;
    auto [end, error] = std::from_chars(utf8.data() + start, utf8.data() + utf8.size(), value);
    // Whole numbers are read exactly; a fraction or an exponent ("2.5", "1e3") goes by the
    // decimal reading, as DoubleValue does.
    const bool more =
        end != utf8.data() + utf8.size() && (*end == '.' || *end == 'e' || *end == 'E');
    if (error == std::errc() && !more) return value;
    return ToInteger<int64_t>(ParseNumber(*v));
  }
  // Floats, doubles, objects and nil get here; objects and nil convert to 0.
  return ToInteger<int64_t>(DoubleValue());
}

int32_t Variant::IntegerValue() const {
  if (const auto* v = std::get_if<int32_t>(&value_)) return *v;
  // A 64-bit integer keeps its low 32 bits, as an assignment between integer widths does.
  if (const auto* v = std::get_if<int64_t>(&value_)) return static_cast<int32_t>(*v);
  if (std::holds_alternative<float>(value_) || std::holds_alternative<double>(value_)) {
    return ToInteger<int32_t>(DoubleValue());
  }
  // Text, Booleans, objects and nil go through Int64Value.
  return static_cast<int32_t>(Int64Value());
}

double Variant::DoubleValue() const {
  if (const auto* v = std::get_if<int32_t>(&value_)) return *v;
  if (const auto* v = std::get_if<int64_t>(&value_)) return static_cast<double>(*v);
  if (const auto* v = std::get_if<float>(&value_)) return *v;
  if (const auto* v = std::get_if<double>(&value_)) return *v;
  if (const auto* v = std::get_if<bool>(&value_)) return *v ? 1.0 : 0.0;
  if (const auto* v = std::get_if<String>(&value_)) return ParseNumber(*v);
  return 0.0;
}

float Variant::SingleValue() const {
  if (const auto* v = std::get_if<float>(&value_)) return *v;
  return static_cast<float>(DoubleValue());
}

bool Variant::BooleanValue() const {
  if (const auto* v = std::get_if<bool>(&value_)) return *v;
  if (const auto* v = std::get_if<String>(&value_)) {
    const std::string utf8 = v->ToUTF8();
    // Only these three spellings of true are recognised; other text is read as a number, so
    // "False" and "0" are false and "2" is true.
    if (utf8 == "True" || utf8 == "true" || utf8 == "TRUE") return true;
    return ParseNumber(*v) != 0.0;
  }
  // Any object counts as true, whatever it holds.
  if (std::holds_alternative<Object>(value_)) return true;
  return DoubleValue() != 0.0;
}

String Variant::StringValue() const {
  if (const auto* v = std::get_if<String>(&value_)) return *v;
  if (const auto* v = std::get_if<bool>(&value_)) return *v ? "True" : "False";
  if (const auto* v = std::get_if<int32_t>(&value_)) return std::to_string(*v);
  if (const auto* v = std::get_if<int64_t>(&value_)) return std::to_string(*v);
  if (const auto* v = std::get_if<float>(&value_)) return Decimal(*v);
  if (const auto* v = std::get_if<double>(&value_)) return Decimal(*v);
  // Objects and nil give an empty String.
  return String();
}

bool operator==(const Variant& a, const Variant& b) {
  if (a.IsNumeric() && b.IsNumeric()) {
    const bool integers = (a.Type() == Variant::TypeInteger || a.Type() == Variant::TypeInt64) &&
                          (b.Type() == Variant::TypeInteger || b.Type() == Variant::TypeInt64);
    // Two integers compare as int64 so that wide values are not rounded; any float or double in
    // the pair makes both compare as doubles, so Integer 3 equals Double 3.0.
    return integers ? a.Int64Value() == b.Int64Value() : a.DoubleValue() == b.DoubleValue();
  }
  if (a.Type() != b.Type()) return false;
  // Equal kinds 7 and 9 come only from the Object alternative, so b holds one too.
  if (const auto* object = std::get_if<Variant::Object>(&a.value_)) {
    return object->pointer == std::get<Variant::Object>(b.value_).pointer;
  }
  if (a.Type() == Variant::TypeString) return a.StringValue() == b.StringValue();
  if (a.Type() == Variant::TypeBoolean) return a.BooleanValue() == b.BooleanValue();
  // Every other kind has been handled by this point, so only nil is left.
  return true;  // both nil
}

size_t Variant::Hash() const {
  // Numbers that compare equal across kinds (3 and 3.0) must hash alike: all hash as doubles.
  if (IsNumeric()) {
    const double value = DoubleValue();
    // -0.0 equals 0.0 under ==, so it is hashed as 0.0.
    return std::hash<double>{}(value == 0.0 ? 0.0 : value);
  }
  if (const auto* v = std::get_if<String>(&value_)) return std::hash<std::string>{}(v->ToUTF8());
  if (const auto* v = std::get_if<bool>(&value_)) return std::hash<bool>{}(*v);
  if (const auto* v = std::get_if<Object>(&value_))
    return std::hash<const void*>{}(v->pointer.get());
  return 0;
}

}  // namespace fw
