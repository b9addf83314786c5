// The edge between the library and its callers. No C++ exception of the library's crosses it: a C
// caller cannot catch one, and every caller has been promised answers (NULL, 0, false, or nothing
// done), not exceptions.
#pragma once

#include <cstddef>
#include <new>
#include <stdexcept>
#include <type_traits>

#include "platform/CFPlatform.h"

namespace cfp {

// The most elements any one object holds: code units of a string, bytes of data, values of an
// array, entries of a dictionary. Far more than memory holds, yet small enough that no size
// computed from it overflows.
inline constexpr size_t kMaxLength = size_t{1} << 36;

// The largest single request that an accepted count may lead to, growth included: half of what
// a sanitizer's allocator serves at most (1 TiB on x86_64), which ends the process on a larger
// request instead of failing it.
inline constexpr size_t kMaxRequestBytes = size_t{1} << 39;

// The most bytes that one element may cost in a single request, with the storage's growth.
// A string's code units and data's bytes grow by doubling, and a string may be asked for as UTF-8
// (three bytes a unit); an array's pointers double; a dictionary's slots (key, value, hash) are
// kept at most half full in a power-of-two table: up to four slots an entry.
inline constexpr size_t kStringUnitBytes = 3 * sizeof(char16_t);
inline constexpr size_t kDataByteBytes = 2;
inline constexpr size_t kArrayElementBytes = 2 * sizeof(void*);
inline constexpr size_t kDictionaryEntryBytes = 4 * (2 * sizeof(void*) + sizeof(CFHashCode));

// The most elements of elementBytes each (see above) that one object holds.
constexpr size_t MaxLength(size_t elementBytes) {
  return kMaxRequestBytes / elementBytes < kMaxLength ? kMaxRequestBytes / elementBytes
                                                      : kMaxLength;
}

// A count beyond the bound for its elements is refused before anything is allocated or read, so
// that an impossible count never reaches the allocator, and no accepted one asks it for more
// than kMaxRequestBytes.
inline bool PossibleLength(CFIndex count, size_t elementBytes) {
  return count >= 0 && static_cast<size_t>(count) <= MaxLength(elementBytes);
}

// Runs the body of an exported function that allocates. The library's own failures, memory
// running out (std::bad_alloc) and a size beyond what a container takes (std::length_error),
// end in the function's failure answer: NULL, 0 or false, or nothing done for a function without
// a result. The bodies allocate before they change anything, so such a failure leaves every object
// as it was. Any other exception, such as one a caller's own callback throws, is the caller's and
// passes through untouched.
template <class Body>
std::invoke_result_t<Body&> Guarded(Body&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  if constexpr (!std::is_void_v<std::invoke_result_t<Body&>>) return {};
}

}  // namespace cfp
