#pragma once

#include <memory>

#include "corefoundation/CFPropertyList.h"
#include "corefoundation/CFType.h"
#include "framework/core/MemoryBlock.h"

namespace CoreFoundation {

// Immutable platform byte data; copies bytes in from a MemoryBlock and out into a new one.
class CFData : public CFType, public CFPropertyList {
 public:
  // A new platform data with a copy of the block's bytes; holding null for a nil block.
  // TypeMismatchException for a block of negative size.
  static std::shared_ptr<CFData> New(const std::shared_ptr<fw::MemoryBlock>& data);
  // A wrapper of platform data, mutable or not (the ownership rule of CFType::New).
  static std::shared_ptr<CFData> New(CFTypeRef ref, bool hasOwnership);

  CFTypeID Event_ClassID() const override;
  // A Variant holding the MemoryBlock that Data gives.
  fw::Variant Event_VariantValue() const override;
  using CFType::Constructor;
  virtual void Constructor(const std::shared_ptr<fw::MemoryBlock>& data);

  static CFTypeID ClassID();

  // A new block with a copy of the bytes, the caller's own; of size 0 when IsNULL.
  std::shared_ptr<fw::MemoryBlock> Data() const;

  CFTypeRef Reference() const override { return CFType::Reference(); }

 protected:
  friend class CFType;
  CFData() = default;

 private:
  std::shared_ptr<fw::MemoryBlock> GetData() const;
};

}  // namespace CoreFoundation
