// Threads whose first wrapper is made and dropped in the thread's body, in a thread-local
// destructor, and in a key destructor (a pthread_key_create one, which runs after every
// thread-local destructor of its thread). The blocks a thread keeps for its next wrappers must be
// given back at its end whichever came first: the program counts the C++ heap's live blocks
// before and after each case's threads, and CTest runs the normal build's program under valgrind
// too, where memory definitely lost fails it. (The sanitizer build keeps no blocks.)
//
// A plain program rather than a GoogleTest one: what it tests happens as threads end.
#include <stdio.h>   // dprintf: no stream objects of the C++ library
#include <unistd.h>  // _exit

#include "corefoundation/CFMutableArray.h"
#include "corefoundation/CFNumber.h"
#include "corefoundation/CFString.h"
#include "platform/CFPlatformTesting.h"
#include "tests/support/leakcheck/ThreadEnds.h"

namespace {

using CoreFoundation::CFMutableArray;
using CoreFoundation::CFNumber;
using CoreFoundation::CFString;

constexpr int kThreads = 50;

// Wrappers of several sizes, each dropped at once: the thread keeps their blocks.
void MakeAndDropWrappers(const char* when) {
  auto array = CFMutableArray::New(0);
  array->Append(CFString::New("x"));
  array->Append(CFNumber::New(1));
  if (array->Count() == 2) return;
  dprintf(2, "FAILED %s: the array holds %ld values\n", when, static_cast<long>(array->Count()));
  _exit(1);
}

}  // namespace

int main() {
  return leakcheck::EndedThreadsGiveBackAll(
             "wrapper", kThreads, MakeAndDropWrappers,
             [] { return static_cast<long>(CFPlatformTestLiveObjectCount()); })
             ? 0
             : 1;
}
