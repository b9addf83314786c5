/*
 * Wraps platform byte data: construction copies a MemoryBlock's bytes into new platform data, and
 * Data copies them back out into a fresh block. The platform's data functions are looked up by
 * name through ByName at each call, while ClassID keeps the platform type ID in a process value
 * computed on first use.
 */
#include "corefoundation/CFData.h"

#include "corefoundation/PlatformBinding.h"
#include "corefoundation/SharedValue.h"

namespace CoreFoundation {

std::shared_ptr<CFData> CFData::New(const std::shared_ptr<fw::MemoryBlock>& data) {
  return Construct<CFData>(data);
}

std::shared_ptr<CFData> CFData::New(CFTypeRef ref, bool hasOwnership) {
  return Construct<CFData>(ref, hasOwnership);
}

CFTypeID CFData::Event_ClassID() const { return ClassID(); }

fw::Variant CFData::Event_VariantValue() const { return fw::Variant(Data()); }

void CFData::Constructor(const std::shared_ptr<fw::MemoryBlock>& data) {
  // A nil block never reaches CFType::Constructor, so the wrapper stays holding null.
  if (!data) return;
  if (data->Size() < 0) throw fw::TypeMismatchException();
  auto create = ByName<decltype(CFDataCreate)>("CFDataCreate");
  const auto* bytes = static_cast<const UInt8*>(data->Ptr());
  // The new platform data holds its own copy of the bytes, so the block may change or go away
  // afterwards.
  CFType::Constructor(create(nullptr, bytes, static_cast<CFIndex>(data->Size())), true);
}

CFTypeID CFData::ClassID() {
  static auto& id = NewProcessValue<CFTypeID>();
  return id.Get([] { return CFTypeID(CFDataGetTypeID()); });
}

std::shared_ptr<fw::MemoryBlock> CFData::Data() const { return GetData(); }

std::shared_ptr<fw::MemoryBlock> CFData::GetData() const {
  // A null wrapper gives an empty block rather than nil.
  if (IsNULL()) return fw::MemoryBlock::New(0);
  const auto ref = static_cast<CFDataRef>(Reference());
  const CFIndex length = ByName<decltype(CFDataGetLength)>("CFDataGetLength")(ref);
  // Zero length returns an empty block without asking the platform for bytes.
  if (length <= 0) return fw::MemoryBlock::New(0);
  auto block = fw::MemoryBlock::New(length);
  auto getBytes = ByName<decltype(CFDataGetBytes)>("CFDataGetBytes");
  // The range starts at 0 and spans the whole length: for 5 bytes, bytes 0 to 4 land in the 5-byte
  // block.
  getBytes(ref, CFRangeMake(0, length), static_cast<UInt8*>(block->Ptr()));
  return block;
}

}  // namespace CoreFoundation
