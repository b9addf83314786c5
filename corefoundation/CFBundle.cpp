#include "corefoundation/CFBundle.h"

#include "corefoundation/CFArray.h"
#include "corefoundation/CFDictionary.h"
#include "corefoundation/CFString.h"
#include "corefoundation/CFURL.h"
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

// ---------------------------------------------------------------------------------------------
// Locations, information and bundles from folders

namespace {

// The shared sequence of the location getters: a new URL over the platform's Copy result, nil
// when there is none.
template <class Function>
std::shared_ptr<CFURL> CopiedURL(const CFBundle& bundle, const fw::SymbolName& name) {
  if (bundle.IsNULL()) return nullptr;
  auto copy = ByName<Function>(name);
  auto url =
      CFURL::New(copy(static_cast<CFBundleRef>(const_cast<void*>(bundle.Reference()))), true);
  return url->IsNULL() ? nullptr : url;
}

}  // namespace

std::shared_ptr<CFURL> CFBundle::ExecutableFile() const {
  return CopiedURL<decltype(CFBundleCopyExecutableURL)>(*this, "CFBundleCopyExecutableURL");
}

std::shared_ptr<CFURL> CFBundle::FrameworksDirectory() const {
  return CopiedURL<decltype(CFBundleCopyPrivateFrameworksURL)>(*this,
                                                               "CFBundleCopyPrivateFrameworksURL");
}

std::shared_ptr<CFURL> CFBundle::ResourcesDirectory() const {
  return CopiedURL<decltype(CFBundleCopyResourcesDirectoryURL)>(
      *this, "CFBundleCopyResourcesDirectoryURL");
}

std::shared_ptr<CFURL> CFBundle::URL() const {
  return CopiedURL<decltype(CFBundleCopyBundleURL)>(*this, "CFBundleCopyBundleURL");
}

std::shared_ptr<CFDictionary> CFBundle::InfoDictionary() const {
  if (IsNULL()) return nullptr;
  auto getInfo = ByName<decltype(CFBundleGetInfoDictionary)>("CFBundleGetInfoDictionary");
  return CFDictionary::New(getInfo(BundleReference()), false);
}

std::shared_ptr<CFType> CFBundle::InfoDictionaryValue(const fw::String& key) const {
  if (IsNULL() || fw::LenB(key) <= 0) return nullptr;
  const fw::CFStringRef platformKey = fw::StringToCFString(key);
  // A key the framework cannot convert names no value.
  if (platformKey.IsNull()) return nullptr;
  CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(BundleReference(), platformKey.Get());
  if (!value) return nullptr;
  return NewObject(value, false, 0);
}

std::shared_ptr<CFURL> CFBundle::Resource(const fw::String&, const fw::String&,
                                          const fw::String&) const {
  throw fw::RuntimeException();
}

std::shared_ptr<CFBundle> CFBundle::NewCFBundleFromURL(const std::shared_ptr<CFURL>& url) {
  if (!url) return nullptr;
  const auto ref = static_cast<CFURLRef>(url->Reference());
  // A URL holding null names no folder: a bundle holding null, without asking the platform or
  // looking anything up.
  if (!ref) return New(nullptr, true);
  auto create = ByName<decltype(CFBundleCreate)>("CFBundleCreate");
  return New(create(nullptr, ref), true);
}

std::shared_ptr<CFArray> CFBundle::NewCFBundlesFromFolder(const std::shared_ptr<CFURL>& folder) {
  if (!folder) return nullptr;
  const auto ref = static_cast<CFURLRef>(folder->Reference());
  // A URL holding null names no folder: nil, without asking the platform or looking anything up.
  if (!ref) return nullptr;
  auto create =
      ByName<decltype(CFBundleCreateBundlesFromDirectory)>("CFBundleCreateBundlesFromDirectory");
  CFArrayRef bundles = create(nullptr, ref, nullptr);
  if (!bundles) return nullptr;
  return CFArray::New(bundles, true);
}

}  // namespace CoreFoundation
