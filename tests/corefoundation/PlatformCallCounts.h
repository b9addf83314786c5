// Counts of calls of a few linked platform functions made by this test program. The program
// defines the functions itself, so its own calls (the layer's and the framework's included) reach
// these definitions, which count the call and hand it on to the platform library.
#pragma once

#include <string>
#include <vector>

#include "platform/CFPlatform.h"

namespace platformcalls {

CFIndex StringTypeIDCalls();
CFIndex BundleTypeIDCalls();
CFIndex StringCreations();  // CFStringCreateWithBytes

// The type-identifier functions of the ten value classes, each by its name ("CFArrayGetTypeID"):
// the calls of one, and the names of all calls in the order they were made.
CFIndex TypeIDCalls(const std::string& function);
std::vector<std::string> TypeIDCallOrder();

CFIndex InfoValueLookups();  // CFBundleGetValueForInfoDictionaryKey

}  // namespace platformcalls
