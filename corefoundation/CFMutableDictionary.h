#pragma once

#include <memory>

#include "corefoundation/CFDictionary.h"

namespace CoreFoundation {

// A mutable platform dictionary. The edits are defined on a mutable platform dictionary; on an
// immutable one the platform refuses them and nothing changes.
class CFMutableDictionary : public CFDictionary {
 public:
  // A new, empty mutable dictionary.
  static std::shared_ptr<CFMutableDictionary> New();
  // A mutable copy of `other`; holds null when other is nil or holds null.
  static std::shared_ptr<CFMutableDictionary> New(const std::shared_ptr<CFDictionary>& other);
  static std::shared_ptr<CFMutableDictionary> New(CFTypeRef ref, bool hasOwnership);

  using CFDictionary::Constructor;
  void Constructor(const std::shared_ptr<CFDictionary>& other) override;
  virtual void Clear();
  virtual void Constructor();
  virtual void Remove(const std::shared_ptr<CFType>& key);
  using CFDictionary::Value;
  // The assigning form of Value: adds the entry or replaces the value of an equal key. A nil
  // key or value changes nothing; assigning nil never removes an entry.
  virtual void Value(const std::shared_ptr<CFType>& key, const std::shared_ptr<CFType>& value);

 protected:
  friend class CFType;
  CFMutableDictionary() = default;

 private:
  CFMutableDictionaryRef MutableReference() const;
};

}  // namespace CoreFoundation
