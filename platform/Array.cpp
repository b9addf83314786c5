#include <algorithm>
#include <vector>

#include "platform/Boundary.h"
#include "platform/Containers.h"

struct CFPlatformArray : cfp::Object {
  CFArrayCallBacks callBacks{};  // a copy: the caller's table may go away
  bool isMutable = false;
  CFIndex capacity = 0;  // 0: no limit
  std::vector<const void*> values;

  // May throw what a release callback of the caller's throws, once every element is given back.
  ~CFPlatformArray() noexcept(false) {
    if (callBacks.release == nullptr) return;
    cfp::FirstException failure;
    for (const void* value : values) failure.Run([&] { Give(value); });
    failure.Rethrow();
  }

  const void* Take(const void* value) const {
    return callBacks.retain != nullptr ? callBacks.retain(nullptr, value) : value;
  }
  void Give(const void* value) const { cfp::GiveBack(callBacks.release, value); }
};

namespace cfp {
namespace {

// Elements compare through the equal callback only when both arrays have the same one: an array
// of plain pointers may hold what is no object at all, and the answer must not depend on which
// array comes first.
// Arrays that memory does not suffice to compare (a deep nest) are not equal.
bool ArraysEqual(const Object* a, const Object* b) {
  return Guarded([&] { return ContainersEqual(a, b); });
}

// Equal arrays have equal counts; the elements are left out so that hashing never recurses.
CFHashCode HashArray(const Object* object) {
  return static_cast<const CFPlatformArray*>(object)->values.size();
}

std::u16string DescribeArray(const Object* object) {
  const auto* array = static_cast<const CFPlatformArray*>(object);
  return DescribeContainer("CFArray", object, array->isMutable, array->values.size());
}

const TypeClass kArrayClass{kArrayTypeID,   "CFArray", DestroyAs<CFPlatformArray>,
                            ArraysEqual,    HashArray, DescribeArray,
                            Holds::kObjects};
PLATFORM_REGISTER_TYPE(kArrayClass)

const CFPlatformArray* AsArray(CFArrayRef array) {
  if (array == nullptr || array->typeID != kArrayTypeID) return nullptr;
  return array;
}

CFPlatformArray* EditTarget(CFMutableArrayRef array) {
  if (AsArray(array) == nullptr || !array->isMutable) return nullptr;
  return array;
}

CFPlatformArray* NewArray(const CFArrayCallBacks* callBacks, bool isMutable, CFIndex capacity) {
  auto* array = NewObject<CFPlatformArray>(kArrayTypeID);
  if (callBacks != nullptr) array->callBacks = *callBacks;
  array->isMutable = isMutable;
  array->capacity = capacity;
  return array;
}

bool Full(const CFPlatformArray* array) {
  return array->capacity > 0 && static_cast<CFIndex>(array->values.size()) >= array->capacity;
}

// Room for one more element, made before the element is taken: a push_back that failed after
// the retain callback ran would leave that retain with no element to give it back.
void MakeRoomForOne(std::vector<const void*>& values) {
  if (values.size() == values.capacity())
    values.reserve(std::max<size_t>(8, 2 * values.capacity()));
}

}  // namespace

// Walks the elements in index order; each pair not the same object is a question for the shared
// equal callback.
ComparisonStep StepArrayComparison(ComparisonFrame& frame, std::optional<bool> answer,
                                   ComparisonQuestion& question) {
  const auto* left = static_cast<const CFPlatformArray*>(frame.left);
  const auto* right = static_cast<const CFPlatformArray*>(frame.right);
  if (!answer) {
    if (left->values.size() != right->values.size()) return ComparisonStep::kNotEqual;
  } else if (!*answer) {
    return ComparisonStep::kNotEqual;
  }
  const CFArrayEqualCallBack equal = left->callBacks.equal;
  const bool sameEqual = equal == right->callBacks.equal;
  // Both counts: an equal callback of the caller's might change either array.
  const size_t count = std::min(left->values.size(), right->values.size());
  while (frame.position < count) {
    const void* x = left->values[frame.position];
    const void* y = right->values[frame.position];
    ++frame.position;
    if (x == y) continue;
    if (!sameEqual || equal == nullptr) return ComparisonStep::kNotEqual;
    question = {x, y, equal};
    return ComparisonStep::kAsk;
  }
  return ComparisonStep::kEqual;
}

}  // namespace cfp

extern "C" {

const CFArrayCallBacks kCFTypeArrayCallBacks{0, cfp::RetainObject, cfp::ReleaseObject,
                                             CFCopyDescription, CFEqual};

CFTypeID CFArrayGetTypeID(void) { return cfp::kArrayTypeID; }

CFArrayRef CFArrayCreate(CFAllocatorRef allocator, const void** values, CFIndex numValues,
                         const CFArrayCallBacks* callBacks) {
  (void)allocator;
  if (!cfp::PossibleLength(numValues, cfp::kArrayElementBytes) ||
      (values == nullptr && numValues > 0))
    return nullptr;
  for (CFIndex i = 0; i < numValues; ++i) {
    if (values[i] == nullptr) return nullptr;
  }
  return cfp::Guarded([&] {
    return cfp::Filled(cfp::NewArray(callBacks, false, 0), [&](CFPlatformArray* array) {
      array->values.reserve(static_cast<size_t>(numValues));
      for (CFIndex i = 0; i < numValues; ++i) array->values.push_back(array->Take(values[i]));
    });
  });
}

CFArrayRef CFArrayCreateCopy(CFAllocatorRef allocator, CFArrayRef theArray) {
  (void)allocator;
  const CFPlatformArray* source = cfp::AsArray(theArray);
  if (source == nullptr) return nullptr;
  return cfp::Guarded([&] {
    return cfp::Filled(cfp::NewArray(&source->callBacks, false, 0), [&](CFPlatformArray* array) {
      array->values.reserve(source->values.size());
      for (const void* value : source->values) array->values.push_back(array->Take(value));
    });
  });
}

CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
                                       const CFArrayCallBacks* callBacks) {
  (void)allocator;
  if (capacity < 0) return nullptr;
  return cfp::Guarded([&] { return cfp::NewArray(callBacks, true, capacity); });
}

CFIndex CFArrayGetCount(CFArrayRef theArray) {
  const CFPlatformArray* array = cfp::AsArray(theArray);
  return array != nullptr ? static_cast<CFIndex>(array->values.size()) : 0;
}

const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx) {
  const CFPlatformArray* array = cfp::AsArray(theArray);
  if (array == nullptr || idx < 0 || idx >= static_cast<CFIndex>(array->values.size())) {
    return nullptr;
  }
  return array->values[static_cast<size_t>(idx)];
}

void CFArrayAppendValue(CFMutableArrayRef theArray, const void* value) {
  CFPlatformArray* array = cfp::EditTarget(theArray);
  if (array == nullptr || value == nullptr || cfp::Full(array)) return;
  cfp::Guarded([&] {
    cfp::MakeRoomForOne(array->values);
    array->values.push_back(array->Take(value));
  });
}

void CFArraySetValueAtIndex(CFMutableArrayRef theArray, CFIndex idx, const void* value) {
  CFPlatformArray* array = cfp::EditTarget(theArray);
  if (array == nullptr || value == nullptr || idx < 0) return;
  const auto count = static_cast<CFIndex>(array->values.size());
  if (idx == count) {
    CFArrayAppendValue(theArray, value);
    return;
  }
  if (idx > count) return;
  // The new element is taken before the old one is given back: they may be the same object.
  const void* old = array->values[static_cast<size_t>(idx)];
  array->values[static_cast<size_t>(idx)] = array->Take(value);
  array->Give(old);
}

}  // extern "C"
