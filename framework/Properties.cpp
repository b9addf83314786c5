/*
 * Each conversion reads the variant's alternatives in a fixed order and returns the neutral value
 * for any other type; SetProperties passes each pair to the target's SetProperty.
 */
#include "framework/Properties.h"

#include <cmath>

namespace fw {

bool PropertyAsBool(const PropertyValue& value) {
  if (auto b = std::get_if<bool>(&value)) return *b;
  if (auto i = std::get_if<int64_t>(&value)) return *i != 0;
  if (auto d = std::get_if<double>(&value)) return *d != 0.0;
  return false;
}

int64_t PropertyAsInt(const PropertyValue& value) {
  if (auto i = std::get_if<int64_t>(&value)) return *i;
  // Non-finite doubles give 0, and finite ones truncate toward zero: 2.9 gives 2, -2.9 gives -2.
  if (auto d = std::get_if<double>(&value)) return std::isfinite(*d) ? static_cast<int64_t>(*d) : 0;
  if (auto b = std::get_if<bool>(&value)) return *b ? 1 : 0;
  if (auto c = std::get_if<Color>(&value)) return c->rgb;
  return 0;
}

double PropertyAsDouble(const PropertyValue& value) {
  if (auto d = std::get_if<double>(&value)) return *d;
  if (auto i = std::get_if<int64_t>(&value)) return static_cast<double>(*i);
  if (auto b = std::get_if<bool>(&value)) return *b ? 1.0 : 0.0;
  return 0.0;
}

std::string PropertyAsString(const PropertyValue& value) {
  if (auto s = std::get_if<std::string>(&value)) return *s;
  return std::string();
}

Color PropertyAsColor(const PropertyValue& value) {
  if (auto c = std::get_if<Color>(&value)) return *c;
  // Only the low 24 bits are kept: 0x1FF8000 becomes 0xFF8000.
  if (auto i = std::get_if<int64_t>(&value)) return Color{static_cast<uint32_t>(*i) & 0xFFFFFFu};
  return Color{};
}

void SetProperties(PropertyTarget& target, const PropertyList& properties) {
  // A name listed twice ends at its last value.
  for (const auto& [name, value] : properties) target.SetProperty(name, value);
}

}  // namespace fw
