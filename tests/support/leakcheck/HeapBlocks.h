// The blocks of the C++ heap (operator new and its forms) that a program holds, counted by
// replacements of the allocation functions that a test program links in. A program that checks
// what it gives back compares the count before and after the work.
#pragma once

namespace leakcheck {

// Blocks allocated by any form of operator new and not yet deleted, by any thread.
long LiveHeapBlocks();

}  // namespace leakcheck
