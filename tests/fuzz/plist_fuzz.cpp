// Property lists come from outside the program (every bundle's Info.plist): any bytes must give
// a property list or nothing, without a crash, a hang or a leak.
#include <cstddef>
#include <cstdint>

#include "platform/CFPlatform.h"
#include "platform/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CFRelease(cfp::CreatePropertyList(data, size));
  return 0;
}
