#pragma once

// The Core Foundation object layer in one include.
#include "corefoundation/CFBundle.h"
#include "corefoundation/CFMutableString.h"
#include "corefoundation/CFPropertyList.h"
#include "corefoundation/CFRange.h"
#include "corefoundation/CFString.h"
#include "corefoundation/CFType.h"
#include "corefoundation/CFTypeID.h"
#include "corefoundation/CFURL.h"
