#pragma once

#include <cstdint>
#include <memory>

#include "corefoundation/CFData.h"
#include "framework/core/String.h"

namespace CoreFoundation {

// Mutable platform byte data, grown, cut and overwritten by byte ranges. The edits are defined
// for mutable platform data (the platform refuses them on immutable data, and any range outside
// the data); on a wrapper holding null they do nothing.
class CFMutableData : public CFData {
 public:
  // New, empty mutable data without a length limit.
  static std::shared_ptr<CFMutableData> New();
  // New mutable data with a copy of other's bytes; empty for a nil other or one holding null.
  static std::shared_ptr<CFMutableData> New(const std::shared_ptr<CFData>& other);
  static std::shared_ptr<CFMutableData> New(CFTypeRef ref, bool hasOwnership);

  using CFData::Constructor;
  // Appends `length` bytes read at `data`; nothing for a null pointer.
  virtual void Append(const void* data, int32_t length);
  // Appends the bytes of `s` as stored, without conversion or terminating zero.
  virtual void Append(const fw::String& s);
  virtual void Constructor();
  virtual void Constructor(const std::shared_ptr<CFData>& other);
  virtual void Delete(int32_t start, int32_t length);
  // Puts `newLength` bytes read at `data` in the place of the range; a null pointer deletes it.
  virtual void Replace(int32_t start, int32_t length, const void* data, int32_t newLength);

 protected:
  friend class CFType;
  CFMutableData() = default;

 private:
  CFMutableDataRef MutableReference() const;
};

}  // namespace CoreFoundation
