/*
 * Edits mutable platform byte data through platform functions looked up by name with ByName. Every
 * edit first returns without effect on a wrapper holding null, and int32 start and length pairs
 * are widened into a platform range for the call.
 */
#include "corefoundation/CFMutableData.h"

#include "corefoundation/PlatformBinding.h"

namespace CoreFoundation {

std::shared_ptr<CFMutableData> CFMutableData::New() {
  std::shared_ptr<CFMutableData> data = Create<CFMutableData>();
  data->Constructor();
  return data;
}

std::shared_ptr<CFMutableData> CFMutableData::New(const std::shared_ptr<CFData>& other) {
  return Construct<CFMutableData>(other);
}

std::shared_ptr<CFMutableData> CFMutableData::New(CFTypeRef ref, bool hasOwnership) {
  return Construct<CFMutableData>(ref, hasOwnership);
}

CFMutableDataRef CFMutableData::MutableReference() const {
  return static_cast<CFMutableDataRef>(const_cast<void*>(Reference()));
}

void CFMutableData::Append(const void* data, int32_t length) {
  // The length itself is not checked here; it goes to the platform as given.
  if (IsNULL() || !data) return;
  auto append = ByName<decltype(CFDataAppendBytes)>("CFDataAppendBytes");
  append(MutableReference(), static_cast<const UInt8*>(data), CFIndex{length});
}

void CFMutableData::Append(const fw::String& s) {
  // LenB is the byte length of s; an empty string makes no platform call.
  const int64_t length = fw::LenB(s);
  if (IsNULL() || length <= 0) return;
  auto append = ByName<decltype(CFDataAppendBytes)>("CFDataAppendBytes");
  // Exactly length bytes are read from the pointer StringToCString gives, so no terminating zero
  // is appended.
  append(MutableReference(), reinterpret_cast<const UInt8*>(fw::StringToCString(s)),
         static_cast<CFIndex>(length));
}

void CFMutableData::Constructor() {
  auto create = ByName<decltype(CFDataCreateMutable)>("CFDataCreateMutable");
  // Capacity 0 means the data has no length limit.
  CFType::Constructor(create(nullptr, 0), true);
}

void CFMutableData::Constructor(const std::shared_ptr<CFData>& other) {
  // An other holding null has nothing to copy: it never reaches the platform's copy.
  if (!other || other->IsNULL()) {
    Constructor();
    return;
  }
  auto copy = ByName<decltype(CFDataCreateMutableCopy)>("CFDataCreateMutableCopy");
  // The copy also gets capacity 0, no length limit, whatever the size of other.
  CFType::Constructor(copy(nullptr, 0, static_cast<CFDataRef>(other->Reference())), true);
}

void CFMutableData::Delete(int32_t start, int32_t length) {
  if (IsNULL()) return;
  auto deleteBytes = ByName<decltype(CFDataDeleteBytes)>("CFDataDeleteBytes");
  // The range counts bytes from start: Delete(2, 3) removes bytes 2, 3 and 4.
  deleteBytes(MutableReference(), CFRangeMake(start, length));
}

void CFMutableData::Replace(int32_t start, int32_t length, const void* data, int32_t newLength) {
  if (IsNULL()) return;
  // A null data pointer turns the call into a deletion of the same range, and newLength is
  // ignored.
  if (!data) {
    Delete(start, length);
    return;
  }
  auto replace = ByName<decltype(CFDataReplaceBytes)>("CFDataReplaceBytes");
  // On 5 bytes, Replace(1, 2, p, 4) swaps bytes 1 and 2 for 4 bytes read at p, leaving 7 bytes.
  replace(MutableReference(), CFRangeMake(start, length), static_cast<const UInt8*>(data),
          CFIndex{newLength});
}

}  // namespace CoreFoundation
