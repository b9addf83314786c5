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
  // Built by appending: GCC 12 warns falsely about "literal" + std::u16string&&.
  std::u16string text(u"<");
  text += Widen(name);
  text += u" ";
  text += AddressText(address);
  text += u">{type = ";
  text += isMutable ? u"mutable" : u"immutable";
  text += u", count = ";
  text += Widen(std::to_string(count));
  text += u"}";
  return text;
}

}  // namespace cfp
