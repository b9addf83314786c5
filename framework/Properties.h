#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace fw {

// 0xRRGGBB.
struct Color {
  uint32_t rgb = 0;
  bool operator==(const Color&) const = default;
};

using PropertyValue = std::variant<bool, int64_t, double, std::string, Color>;
using PropertyList = std::vector<std::pair<std::string, PropertyValue>>;

// Conversions a property setter uses: numbers convert between each other, a Boolean counts as 0 or
// 1; anything else gives the neutral value.
bool PropertyAsBool(const PropertyValue& value);
int64_t PropertyAsInt(const PropertyValue& value);
double PropertyAsDouble(const PropertyValue& value);
std::string PropertyAsString(const PropertyValue& value);
Color PropertyAsColor(const PropertyValue& value);

class PropertyTarget {
 public:
  virtual ~PropertyTarget() = default;
  // Unknown names are ignored.
  virtual void SetProperty(const std::string& name, const PropertyValue& value) = 0;
};

// Applies the list in order.
void SetProperties(PropertyTarget& target, const PropertyList& properties);

}  // namespace fw
