// A by-name lookup in another library made from a static destructor at exit, after the statics
// made later (the lookup's own table of opened libraries among them) are gone. A lookup that
// still used its destroyed table would read freed memory: the sanitizer build stops the program
// there, and CTest runs the normal build's program under valgrind where it is installed. The
// program checks by itself that the function found at exit is the one found before and works.
//
// The argument picks the case: "again" (the library was opened in main, so the lookup at exit
// finds it in the table) or "first" (the lookup at exit is the process's first in it).
//
// A plain program rather than a GoogleTest one: what it tests happens after main returns.
#include <stdio.h>   // dprintf: no stream objects of the C++ library
#include <unistd.h>  // _exit

#include <cstring>

#include "framework/core/Library.h"

namespace {

using Strlen = size_t (*)(const char*);

[[noreturn]] void Fail(const char* what) {
  dprintf(2, "FAILED: %s\n", what);
  _exit(1);
}

// Both ways in: names as C strings, and as the framework's strings.
Strlen LookUp() {
  void* byChars = fw::LoadFunctionPointerFromLibrary("strlen", "libc.so.6");
  void* byStrings =
      fw::LoadFunctionPointerFromLibrary(fw::String("strlen"), fw::String("libc.so.6"));
  if (!byChars || byChars != byStrings) Fail("the two lookups disagree");
  auto found = reinterpret_cast<Strlen>(byChars);
  if (found("four") != 4) Fail("the function found is not strlen");
  return found;
}

struct LooksUpWhenDestroyed {
  Strlen before = nullptr;
  bool armed = false;
  ~LooksUpWhenDestroyed() {
    if (!armed) return;
    Strlen atExit = LookUp();
    if (before && atExit != before) Fail("the lookup at exit found another address");
  }
};

// Made before anything of the framework's, so destroyed after it.
LooksUpWhenDestroyed lookUpAtExit;

}  // namespace

int main(int argc, char** argv) {
  const char* which = argc == 2 ? argv[1] : "";
  if (std::strcmp(which, "again") == 0) {
    lookUpAtExit.before = LookUp();
  } else if (std::strcmp(which, "first") != 0) {
    dprintf(2, "usage: %s again|first\n", argv[0]);
    return 2;
  }
  lookUpAtExit.armed = true;
  return 0;
}
