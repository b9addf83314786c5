// Reading property lists (XML or binary) into platform objects. Everything read comes from
// outside the program, so the bytes are checked for size, nesting and shared-object blow-up
// before the property-list library, whose readers recurse, sees them.
#pragma once

#include <cstddef>
#include <string>

#include "platform/CFPlatform.h"

namespace cfp {

// Larger property lists are refused: an information dictionary is a few kilobytes.
inline constexpr size_t kMaxPropertyListBytes = size_t{4} << 20;
// Deeper nesting of arrays and dictionaries is refused.
inline constexpr int kMaxPropertyListDepth = 256;
// A binary property list may name one object many times; refused when the tree it stands for
// would have more nodes than this.
inline constexpr uint64_t kMaxPropertyListNodes = 1000000;
// A dictionary with more keys is refused, in either format. The library's XML reader looks each
// key up among the keys before it (its time grows with the square of their number: seconds for
// the 185,000 that fit in the size limit); this many take it a fraction of a second. Arrays need
// no such bound with the C library's allocator: the reader grows its table of an array's elements
// a few at a time, which an allocator that cannot grow a block in place (the sanitizers') copies
// each time, taking seconds over the 600,000 elements that fit in the size limit.
inline constexpr uint64_t kMaxPropertyListKeys = 65536;

// The property list in `bytes` as platform objects: dictionaries, arrays, strings and the value
// types. Create rule. NULL when the bytes are not an XML or binary property list, are malformed,
// too large or nested too deep. A value that cannot be represented (a string that is not valid
// UTF-8, say) is left out, together with its key.
CFTypeRef CreatePropertyList(const void* bytes, size_t size);

// The same for a file: only a regular file is read, and opening it never blocks. NULL when the
// file is missing, not regular, unreadable or refused as above.
CFTypeRef CreatePropertyListFromFile(const std::string& path);

// Makes every object of a property list permanent, for objects kept for the life of the process.
void MakePropertyListPermanent(CFTypeRef root);

}  // namespace cfp
