#pragma once

#include <memory>

#include "corefoundation/CFType.h"
#include "framework/core/CFStringRef.h"

namespace CoreFoundation {

// A platform bundle. Besides the bundles themselves it is the layer's source of platform
// constants: every class reads them as CarbonFramework()->DataPointerNotRetained(name).
class CFBundle : public CFType {
 public:
  // A bundle over the process's main bundle; holds null when the platform reports none.
  static std::shared_ptr<CFBundle> New();
  static std::shared_ptr<CFBundle> New(CFTypeRef ref, bool hasOwnership);

  static CFTypeID ClassID();
  // Shared for the life of the process; nil only when their first computation raised.
  static std::shared_ptr<CFBundle> Application();
  static std::shared_ptr<CFBundle> CarbonFramework();
  static std::shared_ptr<CFBundle> CocoaFramework();
  // Always a new bundle, holding null when no bundle has the identifier; never nil.
  static std::shared_ptr<CFBundle> NewCFBundleFromID(const fw::String& identifier);

  using CFType::Constructor;
  void Constructor();

  CFTypeID Event_ClassID() const override;

  // The address of the bundle's data symbol `name`; null when there is none. Nothing is
  // retained: the address points into the bundle's loaded image.
  virtual void* DataPointerNotRetained(const fw::String& name) const;
  virtual void* FunctionPointerForName(const fw::String& name) const;
  // The string constant stored in the data symbol `name`, holding a retain of its own; null
  // when there is no such symbol or it holds a null reference. The symbol must hold a platform
  // string reference: what it holds is read as one.
  virtual fw::CFStringRef StringPointerRetained(const fw::String& name) const;
  // True when the bundle's executable code is loaded.
  virtual bool Load();

  // The bundle's identifier; "" when it has none or the bundle holds null.
  fw::String Identifier() const;

  // The members that hand out URLs, dictionaries and other bundles (the bundle's locations,
  // information dictionary, NewCFBundleFromURL and friends) join this class with those types.

 protected:
  friend class CFType;
  CFBundle() = default;

 private:
  CFBundleRef BundleReference() const;
};

}  // namespace CoreFoundation
