// The blocks of the C++ heap (operator new and its forms) that a program holds, counted by the
// replaced allocation functions that a test program links in (the heap_blocks library). A program
// that checks what it gives back compares the count before and after the work.
#pragma once

#include "tests/support/allocation/Allocation.h"

namespace leakcheck {

// Blocks allocated by any form of operator new and not yet deleted, by any thread.
inline long LiveHeapBlocks() { return allocation::LiveBlocks(); }

}  // namespace leakcheck
