#pragma once

#include "platform/CFPlatform.h"

namespace CoreFoundation {

// Implemented by the classes whose platform types may appear in a platform property list.
class CFPropertyList {
 public:
  virtual ~CFPropertyList() = default;
  virtual CFTypeRef Reference() const = 0;
};

}  // namespace CoreFoundation
