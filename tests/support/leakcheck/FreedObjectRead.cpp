// What the quarantine of the unit-test runs keeps of a freed object: its address, so that a
// second release or retain is counted instead of obeyed, and nothing readable. With "release" the
// program releases and retains a freed object again and checks that both were counted, which
// must pass under valgrind and AddressSanitizer: the check itself reads nothing of the object.
// Turning quarantine off gives back all it kept, the record of the addresses too: the program
// counts the C++ heap's live blocks. With "read" it instead reads the freed object's type, which
// valgrind and AddressSanitizer must report as a read of memory no longer to be read; CTest expects
// their report.
//
// A plain program rather than a GoogleTest one: its expected end under "read" is the tool's.
#include <stdio.h>  // dprintf: no stream objects of the C++ library

#include <cstring>

#include "platform/CFPlatformTesting.h"
#include "tests/support/leakcheck/HeapBlocks.h"

namespace {

int Fail(const char* what) {
  dprintf(2, "FAILED: %s\n", what);
  return 1;
}

// Enough freed objects that the record of their addresses needs memory of its own.
constexpr int kMoreFreed = 1000;

CFNumberRef NewNumber(int value) { return CFNumberCreate(nullptr, kCFNumberIntType, &value); }

}  // namespace

int main(int argc, char** argv) {
  const bool read = argc == 2 && std::strcmp(argv[1], "read") == 0;
  if (argc != 2 || (!read && std::strcmp(argv[1], "release") != 0)) {
    dprintf(2, "usage: %s release|read\n", argv[0]);
    return 2;
  }
  CFRelease(NewNumber(1));  // what the library makes once, at its first number
  const long blocksBefore = leakcheck::LiveHeapBlocks();
  CFPlatformTestSetQuarantine(true);
  for (int i = 0; i < kMoreFreed; ++i) CFRelease(NewNumber(i));
  CFNumberRef number = NewNumber(7);
  if (number == nullptr) return Fail("no number");
  CFRelease(number);
  CFRelease(number);
  CFRetain(number);
  if (CFGetRetainCount(number) != 0) return Fail("a freed object has a retain count");
  if (CFPlatformTestDoubleReleaseCount() != 2) return Fail("the release and retain went uncounted");
  if (read) {
    const volatile CFTypeID type = CFGetTypeID(number);
    dprintf(2, "read a freed object's type unnoticed: %lu\n", static_cast<unsigned long>(type));
    return 1;
  }
  CFPlatformTestSetQuarantine(false);
  if (CFPlatformTestLiveObjectCount() != 0) return Fail("objects left");
  if (leakcheck::LiveHeapBlocks() != blocksBefore)
    return Fail("quarantine kept memory after it ended");
  return 0;
}
