#pragma once

#include <memory>

#include "corefoundation/CFType.h"
#include "framework/core/CFStringRef.h"

namespace CoreFoundation {

class CFArray;
class CFDictionary;
class CFURL;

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
  // The bundle in the folder `url` names: nil for a nil url, a bundle holding null when the
  // folder is no bundle or the url holds null (which never reaches the platform).
  static std::shared_ptr<CFBundle> NewCFBundleFromURL(const std::shared_ptr<CFURL>& url);
  // The bundles in a folder, in name order: nil for a nil folder, one holding null, or a folder
  // that cannot be read.
  static std::shared_ptr<CFArray> NewCFBundlesFromFolder(const std::shared_ptr<CFURL>& folder);

  using CFType::Constructor;
  void Constructor();

  CFTypeID Event_ClassID() const override;

  // The address of the bundle's data symbol `name`; null when there is none. Nothing is
  // retained: the address points into the bundle's loaded image.
  virtual void* DataPointerNotRetained(const fw::String& name) const;
  // The bundle's executable file and private frameworks folder; nil when the bundle holds null
  // or has none.
  virtual std::shared_ptr<CFURL> ExecutableFile() const;
  virtual std::shared_ptr<CFURL> FrameworksDirectory() const;
  virtual void* FunctionPointerForName(const fw::String& name) const;
  // The bundle's information dictionary: nil when the bundle holds null, a dictionary holding
  // null when the bundle has no information.
  virtual std::shared_ptr<CFDictionary> InfoDictionary() const;
  // One information value as an object of its own class (a Boolean as a shared Boolean); nil
  // when the bundle holds null, the key is empty or has no value.
  virtual std::shared_ptr<CFType> InfoDictionaryValue(const fw::String& key) const;
  // True when the bundle's executable code is loaded.
  virtual bool Load();
  // Always raises RuntimeException: resources are found through ResourcesDirectory.
  virtual std::shared_ptr<CFURL> Resource(const fw::String& name, const fw::String& type,
                                          const fw::String& subfolder) const;
  // The bundle's resources folder; nil when the bundle holds null or has none.
  virtual std::shared_ptr<CFURL> ResourcesDirectory() const;
  // The string constant stored in the data symbol `name`, holding a retain of its own; null
  // when there is no such symbol or it holds a null reference. The symbol must hold a platform
  // string reference: what it holds is read as one.
  virtual fw::CFStringRef StringPointerRetained(const fw::String& name) const;

  // The bundle's identifier; "" when it has none or the bundle holds null.
  fw::String Identifier() const;
  // The bundle's folder; nil when the bundle holds null.
  std::shared_ptr<CFURL> URL() const;

 protected:
  friend class CFType;
  CFBundle() = default;

 private:
  CFBundleRef BundleReference() const;
};

}  // namespace CoreFoundation
