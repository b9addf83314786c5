// Byte data, immutable or mutable. Every range and length is checked before any byte moves, so
// a wrong one is refused instead of reading or writing outside the data, and every allocation
// comes before the data changes, so an edit for which memory runs out leaves it as it was.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/Boundary.h"
#include "platform/Runtime.h"

struct CFPlatformData : cfp::Object {
  std::vector<UInt8> bytes;
  bool isMutable = false;
  CFIndex capacity = 0;  // 0: no limit; mutable data only
};

namespace cfp {
namespace {

const CFPlatformData* AsData(CFTypeRef cf) {
  if (cf == nullptr || AsObject(cf)->typeID != kDataTypeID) return nullptr;
  return static_cast<const CFPlatformData*>(cf);
}

CFPlatformData* AsMutableData(CFTypeRef cf) {
  const CFPlatformData* data = AsData(cf);
  return data != nullptr && data->isMutable ? const_cast<CFPlatformData*>(data) : nullptr;
}

CFIndex Length(const CFPlatformData* data) { return static_cast<CFIndex>(data->bytes.size()); }

bool Inside(const CFPlatformData* data, CFRange range) {
  return range.location >= 0 && range.length >= 0 && range.location <= Length(data) &&
         range.length <= Length(data) - range.location;
}

// Whether the data may grow to `length` bytes.
bool Fits(const CFPlatformData* data, CFIndex length) {
  return PossibleLength(length, kDataByteBytes) &&
         (data->capacity == 0 || length <= data->capacity);
}

// The bytes are copied first: the object is the last thing made, so a failure leaves nothing.
CFPlatformData* NewData(const UInt8* bytes, CFIndex length, bool isMutable, CFIndex capacity) {
  std::vector<UInt8> copy;
  if (length > 0) copy.assign(bytes, bytes + length);
  auto* data = NewObject<CFPlatformData>(kDataTypeID);
  data->bytes = std::move(copy);
  data->isMutable = isMutable;
  data->capacity = capacity;
  return data;
}

bool DataEqual(const Object* a, const Object* b) {
  return static_cast<const CFPlatformData*>(a)->bytes ==
         static_cast<const CFPlatformData*>(b)->bytes;
}

// FNV-1a over the bytes: equal contents hash alike whether mutable or not.
CFHashCode HashData(const Object* object) {
  CFHashCode hash = 14695981039346656037UL;
  for (UInt8 byte : static_cast<const CFPlatformData*>(object)->bytes)
    hash = (hash ^ byte) * 1099511628211UL;
  return hash;
}

// The first bytes in hexadecimal; long data is cut short with "...".
std::u16string DescribeData(const Object* object) {
  constexpr size_t kShown = 32;
  const auto* data = static_cast<const CFPlatformData*>(object);
  std::string hex;
  char pair[3];
  for (size_t i = 0; i < data->bytes.size() && i < kShown; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", data->bytes[i]);
    hex += pair;
  }
  if (data->bytes.size() > kShown) hex += "...";
  char length[32];
  std::snprintf(length, sizeof length, "%zu", data->bytes.size());
  return u"<CFData " + AddressText(object) + u">{length = " + Widen(length) + u", bytes = 0x" +
         Widen(hex) + u"}";
}

const TypeClass kDataClass{kDataTypeID, "CFData",     DestroyAs<CFPlatformData>, DataEqual,
                           HashData,    DescribeData, Holds::kNoObjects};
PLATFORM_REGISTER_TYPE(kDataClass)

}  // namespace
}  // namespace cfp

extern "C" {

CFTypeID CFDataGetTypeID(void) { return cfp::kDataTypeID; }

CFDataRef CFDataCreate(CFAllocatorRef allocator, const UInt8* bytes, CFIndex length) {
  (void)allocator;
  if (!cfp::PossibleLength(length, cfp::kDataByteBytes) || (bytes == nullptr && length > 0))
    return nullptr;
  return cfp::Guarded([&] { return cfp::NewData(bytes, length, false, 0); });
}

CFMutableDataRef CFDataCreateMutable(CFAllocatorRef allocator, CFIndex capacity) {
  (void)allocator;
  if (capacity < 0) return nullptr;
  return cfp::Guarded([&] { return cfp::NewData(nullptr, 0, true, capacity); });
}

CFMutableDataRef CFDataCreateMutableCopy(CFAllocatorRef allocator, CFIndex capacity,
                                         CFDataRef theData) {
  (void)allocator;
  const CFPlatformData* source = cfp::AsData(theData);
  if (source == nullptr || capacity < 0) return nullptr;
  if (capacity != 0 && cfp::Length(source) > capacity) return nullptr;
  return cfp::Guarded(
      [&] { return cfp::NewData(source->bytes.data(), cfp::Length(source), true, capacity); });
}

CFIndex CFDataGetLength(CFDataRef theData) {
  const CFPlatformData* data = cfp::AsData(theData);
  return data != nullptr ? cfp::Length(data) : 0;
}

const UInt8* CFDataGetBytePtr(CFDataRef theData) {
  const CFPlatformData* data = cfp::AsData(theData);
  return data != nullptr ? data->bytes.data() : nullptr;
}

UInt8* CFDataGetMutableBytePtr(CFMutableDataRef theData) {
  CFPlatformData* data = cfp::AsMutableData(theData);
  return data != nullptr ? data->bytes.data() : nullptr;
}

void CFDataGetBytes(CFDataRef theData, CFRange range, UInt8* buffer) {
  const CFPlatformData* data = cfp::AsData(theData);
  if (data == nullptr || buffer == nullptr || !cfp::Inside(data, range)) return;
  if (range.length > 0) std::memcpy(buffer, data->bytes.data() + range.location, range.length);
}

void CFDataAppendBytes(CFMutableDataRef theData, const UInt8* bytes, CFIndex length) {
  CFDataReplaceBytes(theData, CFRangeMake(CFDataGetLength(theData), 0), bytes, length);
}

void CFDataDeleteBytes(CFMutableDataRef theData, CFRange range) {
  CFDataReplaceBytes(theData, range, nullptr, 0);
}

void CFDataReplaceBytes(CFMutableDataRef theData, CFRange range, const UInt8* newBytes,
                        CFIndex newLength) {
  CFPlatformData* data = cfp::AsMutableData(theData);
  if (data == nullptr || !cfp::Inside(data, range) ||
      !cfp::PossibleLength(newLength, cfp::kDataByteBytes))
    return;
  if (newBytes == nullptr && newLength > 0) return;
  const CFIndex kept = cfp::Length(data) - range.length;
  const CFIndex newTotal = kept + newLength;  // both at most MaxLength(kDataByteBytes)
  if (!cfp::Fits(data, newTotal)) return;
  cfp::Guarded([&] {
    // The new bytes may lie in the data itself: copy them out before the data moves.
    const std::vector<UInt8> replacement(newBytes, newBytes + newLength);
    // Room first (growing as an append would, so that a run of appends stays linear): once it
    // is there, erasing and inserting allocate nothing and cannot fail half-way.
    std::vector<UInt8>& bytes = data->bytes;
    const auto total = static_cast<size_t>(newTotal);
    if (total > bytes.capacity()) bytes.reserve(std::max(total, 2 * bytes.capacity()));
    auto first = bytes.begin() + range.location;
    bytes.erase(first, first + range.length);
    bytes.insert(bytes.begin() + range.location, replacement.begin(), replacement.end());
  });
}

}  // extern "C"
