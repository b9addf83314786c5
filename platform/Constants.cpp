// The platform constants: data symbols of this library, found by name through the Carbon bundle.
#include "platform/CFPlatform.h"

extern "C" {

const CFTimeInterval kCFAbsoluteTimeIntervalSince1904 = 3061152000.0;
const CFTimeInterval kCFAbsoluteTimeIntervalSince1970 = 978307200.0;

}  // extern "C"
