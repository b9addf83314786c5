/*
 * Carries text between framework strings and platform strings through fw::CFStringRef holders,
 * each owning a retain of its own. Construction turns text into a holder, and Operator_Convert
 * then takes a further retain for the wrapper to adopt. Reading makes a fresh retained holder and
 * converts it back to text.
 */
#include "corefoundation/CFString.h"

#include "corefoundation/PlatformBinding.h"
#include "corefoundation/SharedValue.h"

namespace CoreFoundation {

std::shared_ptr<CFString> CFString::New(const fw::String& s) { return Construct<CFString>(s); }

std::shared_ptr<CFString> CFString::New(CFTypeRef ref, bool hasOwnership) {
  return Construct<CFString>(ref, hasOwnership);
}

std::shared_ptr<CFString> CFString::From(const fw::CFStringRef& ref) {
  // The wrapper is made bare and then converted, so a conversion that raises still leaves a
  // wrapper whose destructor gives back any retain it took.
  std::shared_ptr<CFString> object = Create<CFString>();
  object->Operator_Convert(ref);
  return object;
}

CFTypeID CFString::ClassID() {
  static auto& id = NewProcessValue<CFTypeID>();
  return id.Get([] { return CFTypeID(CFStringGetTypeID()); });
}

CFTypeID CFString::Event_ClassID() const { return ClassID(); }

fw::Variant CFString::Event_VariantValue() const { return fw::Variant(StringValue()); }

void CFString::Constructor(const fw::String& s) {
  // The conversion's own retain goes back when `ref` does, also when adopting raises.
  const fw::CFStringRef ref = fw::StringToCFString(s);
  Operator_Convert(ref);
}

void CFString::Operator_Convert(const fw::CFStringRef& ref) {
  auto retain = ByName<decltype(CFRetain)>("CFRetain");
  if (ref.IsNull()) {
    // A null reference is adopted as null; the type check passes because the wrapper IsNULL.
    Constructor(nullptr, true);
    return;
  }
  // CFRetain returns its argument, so the wrapper adopts a new retain as owned while ref keeps its
  // own.
  Constructor(retain(ref.Get()), true);
}

fw::CFStringRef CFString::Operator_ConvertToCFStringRef() const {
  if (IsNULL()) return fw::CFStringRef();
  auto retain = ByName<decltype(CFRetain)>("CFRetain");
  // The retain is taken before Adopt, so the returned holder owns a retain separate from the
  // wrapper's.
  return fw::CFStringRef::Adopt(static_cast<::CFStringRef>(retain(Reference())));
}

fw::String CFString::StringValue() const { return GetStringValue(); }

fw::String CFString::GetStringValue() const {
  // This holder gives its retain back when the call ends.
  const fw::CFStringRef ref = Operator_ConvertToCFStringRef();
  return fw::StringFromCFString(ref);
}

}  // namespace CoreFoundation
