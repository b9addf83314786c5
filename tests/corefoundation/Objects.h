#pragma once

#include <initializer_list>
#include <memory>

#include "corefoundation/CFString.h"
#include "corefoundation/CFType.h"
#include "framework/core/Array.h"

// A framework array of layer objects, as the container constructors take them.
using Objects = fw::ArrayPtr<std::shared_ptr<CoreFoundation::CFType>>;

// One layer string per text, in order.
inline Objects Texts(std::initializer_list<const char*> texts) {
  auto objects = fw::CreateArray<std::shared_ptr<CoreFoundation::CFType>>();
  for (const char* text : texts) objects->Append(CoreFoundation::CFString::New(text));
  return objects;
}
