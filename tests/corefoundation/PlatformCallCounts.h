// Counts of calls of a few linked platform functions made by this test program. The program
// defines the functions itself, so its own calls (the layer's and the framework's included) reach
// these definitions, which count the call and hand it on to the platform library.
#pragma once

#include "platform/CFPlatform.h"

namespace platformcalls {

CFIndex StringTypeIDCalls();
CFIndex BundleTypeIDCalls();
CFIndex StringCreations();  // CFStringCreateWithBytes

}  // namespace platformcalls
