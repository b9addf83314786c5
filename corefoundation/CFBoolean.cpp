/*
 * Wraps the platform's Boolean constants. GetTrue and GetFalse each cache, per process, the object
 * that Get builds by reading kCFBooleanTrue or kCFBooleanFalse from a Carbon bundle data symbol,
 * wrapped without ownership. Converting to bool resolves CFBooleanGetValue by name at each call,
 * and a null reference counts as false.
 */
#include "corefoundation/CFBoolean.h"

#include "corefoundation/CFBundle.h"
#include "corefoundation/PlatformBinding.h"
#include "corefoundation/SharedValue.h"

namespace CoreFoundation {

std::shared_ptr<CFBoolean> CFBoolean::New(CFTypeRef ref, bool hasOwnership) {
  return Construct<CFBoolean>(ref, hasOwnership);
}

CFTypeID CFBoolean::Event_ClassID() const { return ClassID(); }

fw::Variant CFBoolean::Event_VariantValue() const {
  return fw::Variant(Operator_ConvertToBoolean());
}

bool CFBoolean::Operator_ConvertToBoolean() const {
  const CFTypeRef ref = Reference();
  // A null reference gives false without any platform call.
  if (!ref) return false;
  auto getValue = ByName<decltype(CFBooleanGetValue)>("CFBooleanGetValue");
  return getValue(static_cast<CFBooleanRef>(ref)) != 0;
}

CFTypeID CFBoolean::ClassID() {
  static auto& id = NewProcessValue<CFTypeID>();
  return id.Get([] { return CFTypeID(CFBooleanGetTypeID()); });
}

std::shared_ptr<CFBoolean> CFBoolean::GetFalse() {
  static auto& value = NewProcessValue<std::shared_ptr<CFBoolean>>();
  return value.Get([] { return Get(false); });
}

std::shared_ptr<CFBoolean> CFBoolean::GetTrue() {
  static auto& value = NewProcessValue<std::shared_ptr<CFBoolean>>();
  return value.Get([] { return Get(true); });
}

std::shared_ptr<CFBoolean> CFBoolean::Get(bool value) {
  const char* name = value ? "kCFBooleanTrue" : "kCFBooleanFalse";
  const std::shared_ptr<CFBundle> carbon = CFBundle::CarbonFramework();
  if (!carbon) throw fw::NilObjectException();
  // The symbol holds the Boolean's reference: one pointer-sized word.
  void* address = carbon->DataPointerNotRetained(name);
  // A missing symbol yields a null reference, so the wrapper holds null; only a nil Carbon bundle
  // raises.
  const CFTypeRef ref = address ? *static_cast<const CFTypeRef*>(address) : nullptr;
  // Not owned: the constant belongs to the platform, so the wrapper does not take it over.
  return Construct<CFBoolean>(ref, false);
}

}  // namespace CoreFoundation
