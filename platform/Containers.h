// What arrays and dictionaries share: the callbacks of the exported tables and a bound on how
// deep a comparison of nested containers may go.
#pragma once

#include <string>

#include "platform/Runtime.h"

namespace cfp {

const void* RetainObject(CFAllocatorRef allocator, const void* value);
void ReleaseObject(CFAllocatorRef allocator, const void* value);

// Counts the containers being compared on this thread. A container that holds itself, or a chain
// of thousands, would otherwise recurse until the stack runs out: past the limit the comparison
// answers "not equal".
class ComparisonDepth {
 public:
  ComparisonDepth();
  ~ComparisonDepth();
  ComparisonDepth(const ComparisonDepth&) = delete;
  ComparisonDepth& operator=(const ComparisonDepth&) = delete;
  bool TooDeep() const;
};

// "<CFArray 0x...>{type = mutable, count = 3}": the elements are left out, so that describing a
// container never recurses.
std::u16string DescribeContainer(const char* name, const void* address, bool isMutable,
                                 size_t count);

}  // namespace cfp
