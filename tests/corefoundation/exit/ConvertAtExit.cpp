// Conversions and releases made after a thread's own thread-local objects are gone: from a static
// destructor, which runs at exit after the main thread's thread-local objects, and from a
// thread-local destructor that runs after the others of its thread. One that still used the
// thread's destroyed objects would write into freed memory: the sanitizer build stops the program
// there, and CTest runs the normal build's program under valgrind where it is installed. The
// program checks by itself that the conversions still give their values and that every platform
// object is freed.
//
// A plain program rather than a GoogleTest one: what it tests happens after main returns.
#include <stdio.h>   // dprintf: no stream objects of the C++ library
#include <unistd.h>  // _exit

#include <memory>
#include <thread>

#include "corefoundation/CFMutableArray.h"
#include "corefoundation/CFMutableDictionary.h"
#include "corefoundation/CFString.h"
#include "corefoundation/CFURL.h"
#include "framework/core/Dictionary.h"
#include "platform/CFPlatformTesting.h"

namespace {

using CoreFoundation::CFMutableArray;
using CoreFoundation::CFMutableDictionary;
using CoreFoundation::CFString;
using CoreFoundation::CFURL;

[[noreturn]] void Fail(const char* what) {
  dprintf(2, "FAILED: %s\n", what);
  _exit(1);
}

// ["x", ["x"]], which holds itself too: its conversion opens nested conversions and meets a
// container that it is already converting.
std::shared_ptr<CFMutableArray> NewNestedArray() {
  auto inner = CFMutableArray::New(0);
  inner->Append(CFString::New("x"));
  auto outer = CFMutableArray::New(0);
  outer->Append(CFString::New("x"));
  outer->Append(inner);
  outer->Append(outer);
  return outer;
}

void Convert(const std::shared_ptr<CFMutableArray>& array) {
  auto converted = array->VariantValue().ObjectValue<fw::Array<fw::Variant>>();
  if (!converted || converted->Count() != 3) Fail("the array did not convert");
  auto nested = (*converted)(1).ObjectValue<fw::Array<fw::Variant>>();
  if (!nested || nested->Count() != 1) Fail("the nested array did not convert");
  if (!(*converted)(2).IsNull()) Fail("the array met in its own conversion is not nil");
  auto dictionary = CFMutableDictionary::New();
  dictionary->Value(CFString::New("k"), array);
  if (dictionary->VariantValue().ObjectValue<fw::Dictionary>()->Count() != 1)
    Fail("the dictionary did not convert");
}

// Converts, then gives back, a nested array and a URL with a base, when it is destroyed.
struct ConvertedWhenDestroyed {
  std::shared_ptr<CFMutableArray> array;
  std::shared_ptr<CFURL> url;
  ~ConvertedWhenDestroyed() {
    if (!array) return;
    Convert(array);
    array->Value(2, CFString::New("end"));  // the cycle broken, so that the array can go
  }
};

std::shared_ptr<CFURL> NewRelativeURL() { return CFURL::New(CFURL::New("http://h/a/"), "b"); }

// Made first, destroyed last: by then everything above must have been freed.
struct EverythingFreedAtTheEnd {
  ~EverythingFreedAtTheEnd() {
    if (CFPlatformTestLiveObjectCount() != 0) Fail("platform objects left at exit");
  }
} everythingFreed;

ConvertedWhenDestroyed convertedAtExit;

void KeepUntilThreadEnds() {
  // Made before anything of the layer's on this thread, so destroyed after it.
  thread_local ConvertedWhenDestroyed convertedAtThreadEnd;
  auto array = NewNestedArray();
  Convert(array);
  array->Value(2, CFString::New("end"));
  NewRelativeURL();
  convertedAtThreadEnd.array = NewNestedArray();
  convertedAtThreadEnd.url = NewRelativeURL();
}

}  // namespace

int main() {
  std::thread(KeepUntilThreadEnds).join();
  if (CFPlatformTestLiveObjectCount() != 0) Fail("what the thread held was not freed at its end");
  auto array = NewNestedArray();
  Convert(array);
  array->Value(2, CFString::New("end"));
  NewRelativeURL();
  convertedAtExit.array = NewNestedArray();
  convertedAtExit.url = NewRelativeURL();
  return 0;
}
