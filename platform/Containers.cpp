#include "platform/Containers.h"

namespace cfp {
namespace {

constexpr int kMaxComparisonDepth = 512;
thread_local int comparisonDepth = 0;

}  // namespace

const void* RetainObject(CFAllocatorRef, const void* value) { return CFRetain(value); }

void ReleaseObject(CFAllocatorRef, const void* value) { CFRelease(value); }

ComparisonDepth::ComparisonDepth() { ++comparisonDepth; }
ComparisonDepth::~ComparisonDepth() { --comparisonDepth; }
bool ComparisonDepth::TooDeep() const { return comparisonDepth > kMaxComparisonDepth; }

std::u16string DescribeContainer(const char* name, const void* address, bool isMutable,
                                 size_t count) {
  return u"<" + Widen(name) + u" " + AddressText(address) + u">{type = " +
         (isMutable ? u"mutable" : u"immutable") + u", count = " + Widen(std::to_string(count)) +
         u"}";
}

}  // namespace cfp
