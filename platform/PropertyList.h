// Reading property lists (XML or binary) into platform objects. Everything read comes from
// outside the program, so the bytes are checked for size, nesting and shared-object blow-up
// before the property-list library, whose readers recurse, sees them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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
// A dictionary with more keys is refused, in either format (counted as given, a key given twice
// counting twice). Arrays need no such bound with the C library's allocator: the reader grows its
// table of an array's elements a few at a time, which an allocator that cannot grow a block in
// place (the sanitizers') copies each time, taking seconds over the 600,000 elements that fit in
// the size limit.
inline constexpr uint64_t kMaxPropertyListKeys = 65536;
// The library's XML reader finds a key given again in its dictionary by walking the dictionary's
// keys from the first (about 15 ns a key): 32,768 keys and the last of them 32,768 times more take
// it 20 s. Distinct keys cost it nothing of the kind (65,536 take 0.15 s). So an XML list is
// refused when its repeated keys would walk more keys than this, in all its dictionaries together,
// each repeat counted as a walk over all its dictionary's keys: a quarter of a second at most. The
// binary reader has no such cost, and a binary list no such bound.
inline constexpr uint64_t kMaxRepeatedKeyWork = uint64_t{1} << 24;

// Bytes that passed the checks made before the library reads them: where the library's reader
// starts (past a byte-order mark), with which reader, and the most nodes it makes for them.
struct CheckedPropertyList {
  const char* text;
  size_t size;
  bool binary;
  uint64_t nodes;
};

// The checks alone (for the fuzz targets, which hold the library's reading to them); nothing when
// they refuse the bytes. May throw std::bad_alloc.
std::optional<CheckedPropertyList> CheckPropertyList(const void* bytes, size_t size);

// The library's reading of bytes that passed the checks: its tree (the library's plist_t, freed
// with plist_free), or NULL when the library refuses them. Throws std::bad_alloc, reading nothing,
// when the memory the reading needs is not there.
void* ReadCheckedPropertyList(const CheckedPropertyList& checked);

// The property list in `bytes` as platform objects: dictionaries, arrays, strings and the value
// types. Create rule. NULL when the bytes are not an XML or binary property list, are malformed,
// too large or nested too deep. A value that cannot be represented (a string that is not valid
// UTF-8, say) is left out, together with its key. The list is read whole or not at all: when
// memory runs out on the way, std::bad_alloc comes out, never some of the list.
CFTypeRef CreatePropertyList(const void* bytes, size_t size);

// The same for a file: only a regular file is read, and opening it never blocks. NULL when the
// file is missing, not regular, unreadable or refused as above; std::bad_alloc as above.
CFTypeRef CreatePropertyListFromFile(const std::string& path);

// Makes every object of a property list permanent, for objects kept for the life of the process.
void MakePropertyListPermanent(CFTypeRef root);

}  // namespace cfp
