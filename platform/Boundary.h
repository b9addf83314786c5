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
// computed from it overflows. A count beyond it is refused before anything is allocated or read,
// so that an impossible count never reaches the allocator (a sanitizer's allocator ends the
// process on a request it cannot serve instead of failing it).
inline constexpr size_t kMaxLength = size_t{1} << 36;

inline bool PossibleLength(CFIndex count) {
  return count >= 0 && static_cast<size_t>(count) <= kMaxLength;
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
