/*
 * Wraps the platform's null object. Every instance answers Reference with one process-wide null
 * reference, read once from a symbol in the Carbon framework bundle, while CFType still owns and
 * gives back the reference the wrapper was made with.
 */
#include "corefoundation/CFNull.h"

#include "corefoundation/CFBundle.h"
#include "corefoundation/SharedValue.h"
#include "framework/core/Exceptions.h"

namespace CoreFoundation {

std::shared_ptr<CFNull> CFNull::New(CFTypeRef ref, bool hasOwnership) {
  return Construct<CFNull>(ref, hasOwnership);
}

CFTypeID CFNull::Event_ClassID() const { return ClassID(); }

fw::Variant CFNull::Event_VariantValue() const { return fw::Variant(); }

CFTypeID CFNull::ClassID() {
  static auto& id = NewProcessValue<CFTypeID>();
  return id.Get([] { return CFTypeID(CFNullGetTypeID()); });
}

CFTypeRef CFNull::Reference() const { return CFNullRef(); }

CFTypeRef CFNull::NewCFNullRef() {
  const std::shared_ptr<CFBundle> carbon = CFBundle::CarbonFramework();
  if (!carbon) throw fw::NilObjectException();
  // The platform keeps its null object for good: no retain is taken.
  void* address = carbon->DataPointerNotRetained("kCFNull");
  // The symbol's address holds the reference itself, so one dereference gives it; a missing symbol
  // gives null instead of raising.
  return address ? *static_cast<const CFTypeRef*>(address) : nullptr;
}

CFTypeRef CFNull::CFNullRef() {
  static auto& ref = NewProcessValue<CFTypeRef>();
  return ref.Get([] { return NewCFNullRef(); });
}

}  // namespace CoreFoundation
