// What arrays and dictionaries share: the callbacks of the exported tables and the comparison of
// nested containers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/Runtime.h"

namespace cfp {

const void* RetainObject(CFAllocatorRef allocator, const void* value);
void ReleaseObject(CFAllocatorRef allocator, const void* value);

// Gives a value back through a container's release callback. The platform's own release of a
// CFType frees through the outermost free, as everything held does; a callback of the caller's
// runs outside it, so that what that callback releases in turn is freed at once (see OutsideFree).
inline void GiveBack(void (*release)(CFAllocatorRef, const void*), const void* value) {
  if (release == nullptr) return;
  if (release == ReleaseObject) {
    ReleaseObject(nullptr, value);
    return;
  }
  const OutsideFree outside;
  release(nullptr, value);
}

// Fills a container just made, whose only retain the caller holds, and hands it back; should
// filling fail, by the library's failure or a callback's exception, the elements taken so far are
// given back and the exception goes on. What a release callback throws meanwhile is dropped.
template <class Container, class Fill>
Container* Filled(Container* container, Fill&& fill) {
  try {
    fill(container);
  } catch (...) {
    DroppingExceptions([&] { CFRelease(container); });
    throw;
  }
  return container;
}

// Comparing two containers walks their elements, and where two elements are containers too it
// has to know whether those are equal before it can go on. The walk is kept in a frame that the
// container's step function resumes, and the frames of nested comparisons wait on a stack of
// their own (ContainersEqual): containers nested to any depth compare without taking one machine
// stack frame per level.
struct ComparisonFrame {
  const Object* left;
  const Object* right;
  size_t position = 0;  // the element (array) or slot (dictionary) of left reached
  size_t probe = 0;     // a dictionary's: the slot of right tried for the current key
  int stage = 0;        // the step's own: where the walk stands; 0 before the first step
};

// Two elements whose equality a step needs before it can go on, and the callback that says it.
struct ComparisonQuestion {
  const void* a = nullptr;
  const void* b = nullptr;
  Boolean (*equal)(const void* a, const void* b) = nullptr;
};

enum class ComparisonStep { kEqual, kNotEqual, kAsk };

// One step of a comparison. `answer` is the answer to the frame's last question, none on its first
// step. The step answers for the whole frame, or fills in the next question and asks it.
ComparisonStep StepArrayComparison(ComparisonFrame& frame, std::optional<bool> answer,
                                   ComparisonQuestion& question);
ComparisonStep StepDictionaryComparison(ComparisonFrame& frame, std::optional<bool> answer,
                                        ComparisonQuestion& question);

// Whether two distinct containers of one type are equal. Elements that are containers and
// compare with CFEqual are compared here, on the explicit stack; every other question goes to its
// callback. Containers that hold themselves meet the same pair again while it is still being
// compared: that repeat answers "not equal", so the comparison ends.
bool ContainersEqual(const Object* a, const Object* b);

// "<CFArray 0x...>{type = mutable, count = 3}": the elements are left out, so that describing a
// container never recurses.
std::u16string DescribeContainer(const char* name, const void* address, bool isMutable,
                                 size_t count);

}  // namespace cfp
