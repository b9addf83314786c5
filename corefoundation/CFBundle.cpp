#include "corefoundation/CFBundle.h"

#include "corefoundation/CFString.h"
#include "corefoundation/PlatformBinding.h"
#include "corefoundation/SharedValue.h"

namespace CoreFoundation {

namespace {

using BundlePtr = std::shared_ptr<CFBundle>;

}  // namespace

std::shared_ptr<CFBundle> CFBundle::New() {
  std::shared_ptr<CFBundle> bundle = Create<CFBundle>();
  bundle->Constructor();
  return bundle;
}

std::shared_ptr<CFBundle> CFBundle::New(CFTypeRef ref, bool hasOwnership) {
  return Construct<CFBundle>(ref, hasOwnership);
}

void CFBundle::Constructor() {
  CFBundleRef main = ByName<decltype(CFBundleGetMainBundle)>("CFBundleGetMainBundle")();
  if (!main) return;
  // The main bundle is a Get result. Its retain is taken before the reference is stored, so a
  // wrapper whose retain failed (CFRetain missing) or whose type check failed never gives back
  // a retain it did not take.
  CFType::Constructor(main, false);
}

CFTypeID CFBundle::ClassID() {
  static auto& id = NewProcessValue<CFTypeID>();
  return id.Get([] { return CFTypeID(CFBundleGetTypeID()); });
}

CFTypeID CFBundle::Event_ClassID() const { return ClassID(); }

std::shared_ptr<CFBundle> CFBundle::Application() {
  static auto& app = NewProcessValue<BundlePtr>();
  return app.Get([] { return New(); });
}

std::shared_ptr<CFBundle> CFBundle::CarbonFramework() {
  static auto& v = NewProcessValue<BundlePtr>();
  return v.Get([] { return NewCFBundleFromID("com.apple.Carbon"); });
}

std::shared_ptr<CFBundle> CFBundle::CocoaFramework() {
  static auto& v = NewProcessValue<BundlePtr>();
  return v.Get([] { return NewCFBundleFromID("com.apple.Cocoa"); });
}

std::shared_ptr<CFBundle> CFBundle::NewCFBundleFromID(const fw::String& identifier) {
  auto getBundle =
      ByName<decltype(CFBundleGetBundleWithIdentifier)>("CFBundleGetBundleWithIdentifier");
  const fw::CFStringRef id = fw::StringToCFString(identifier);
  // An identifier the framework cannot convert names no bundle.
  CFBundleRef ref = id.IsNull() ? nullptr : getBundle(id.Get());
  return Construct<CFBundle>(ref, false);
}

CFBundleRef CFBundle::BundleReference() const {
  return static_cast<CFBundleRef>(const_cast<void*>(Reference()));
}

void* CFBundle::DataPointerNotRetained(const fw::String& name) const {
  if (IsNULL()) return nullptr;
  const fw::CFStringRef symbol = fw::StringToCFString(name);
  if (symbol.IsNull()) return nullptr;
  return CFBundleGetDataPointerForName(BundleReference(), symbol.Get());
}

void* CFBundle::FunctionPointerForName(const fw::String& name) const {
  if (IsNULL()) return nullptr;
  const fw::CFStringRef symbol = fw::StringToCFString(name);
  if (symbol.IsNull()) return nullptr;
  return CFBundleGetFunctionPointerForName(BundleReference(), symbol.Get());
}

fw::CFStringRef CFBundle::StringPointerRetained(const fw::String& name) const {
  if (IsNULL()) return fw::CFStringRef();
  auto getDataPointer =
      ByName<decltype(CFBundleGetDataPointerForName)>("CFBundleGetDataPointerForName");
  const fw::CFStringRef symbol = fw::StringToCFString(name);
  if (symbol.IsNull()) return fw::CFStringRef();
  void* address = getDataPointer(BundleReference(), symbol.Get());
  if (!address) return fw::CFStringRef();
  // The symbol holds a platform string reference; a null one is handed out as the null value
  // rather than retained.
  return fw::CFStringRef::Retain(*static_cast<::CFStringRef*>(address));
}

bool CFBundle::Load() {
  if (IsNULL()) return false;
  return CFBundleLoadExecutable(BundleReference()) != 0;
}

fw::String CFBundle::Identifier() const {
  if (IsNULL()) return fw::String();
  CFStringRef identifier =
      ByName<decltype(CFBundleGetIdentifier)>("CFBundleGetIdentifier")(BundleReference());
  const fw::CFStringRef ref = *CFString::New(identifier, false);
  return fw::StringFromCFString(ref);
}

}  // namespace CoreFoundation
