/*
 * Wraps a platform immutable array of platform objects. Constructor gathers each wrapper's
 * reference into a pointer-sized C array (GetValuesAsCArray), fetches the type callback table from
 * the Carbon bundle, and passes both to CFArrayCreate, keeping the result as owned. Reads go
 * through Count and Value, which treat a wrapper holding null as empty and wrap each element
 * without ownership. Event_VariantValue converts elements recursively under a ConversionGuard.
 */
#include "corefoundation/CFArray.h"

#include "corefoundation/CFBundle.h"
#include "corefoundation/ConversionGuard.h"
#include "corefoundation/SharedValue.h"
#include "framework/core/Exceptions.h"

namespace CoreFoundation {

std::shared_ptr<CFArray> CFArray::New(const Values& values) { return Construct<CFArray>(values); }

std::shared_ptr<CFArray> CFArray::New(CFTypeRef ref, bool hasOwnership) {
  return Construct<CFArray>(ref, hasOwnership);
}

CFTypeID CFArray::ClassID() {
  // The type ID is computed by the lambda once per process, then reused.
  static auto& id = NewProcessValue<CFTypeID>();
  return id.Get([] { return CFTypeID(CFArrayGetTypeID()); });
}

CFTypeID CFArray::Event_ClassID() const { return ClassID(); }

CFArrayRef CFArray::ArrayReference() const { return static_cast<CFArrayRef>(Reference()); }

const void* CFArray::DefaultCallbacks() const {
  const void* callbacks =
      fw::NotNil(CFBundle::CarbonFramework()).DataPointerNotRetained("kCFTypeArrayCallBacks");
  if (!callbacks) throw fw::NilObjectException();
  return callbacks;
}

CFTypeRef CFArray::ElementReference(const std::shared_ptr<CFType>& element) {
  const CFTypeRef ref = fw::NotNil(element).Reference();
  if (!ref) throw fw::NilObjectException();
  return ref;
}

std::shared_ptr<fw::MemoryBlock> CFArray::GetValuesAsCArray(const Values& values) {
  const auto& array = fw::NotNil(values);
  // An empty array (Ubound -1) gives nil, not a zero-sized block; Constructor then passes a null
  // pointer with count 0.
  if (array.Ubound() < 0) return nullptr;
  // Example: three elements give Ubound 2, so 3 * 8 = 24 bytes on a 64-bit platform, with element
  // 2 at offset 16.
  auto block = fw::MemoryBlock::New((array.Ubound() + 1) * int64_t{sizeof(CFTypeRef)});
  for (int64_t i = 0; i <= array.Ubound(); ++i) {
    // A nil or null element raises here, so the block is dropped and no platform array is made.
    block->SetPtrValue(i * int64_t{sizeof(CFTypeRef)}, ElementReference(array(i)));
  }
  return block;
}

void CFArray::Constructor(const Values& values) {
  const auto& array = fw::NotNil(values);
  const std::shared_ptr<fw::MemoryBlock> block = GetValuesAsCArray(values);
  const auto* callbacks = static_cast<const CFArrayCallBacks*>(DefaultCallbacks());
  auto* refs = block ? static_cast<const void**>(block->Ptr()) : nullptr;
  // The count is Ubound + 1, which is 0 for an empty array; the Create result is passed as owned.
  CFType::Constructor(CFArrayCreate(nullptr, refs, array.Ubound() + 1, callbacks), true);
}

std::shared_ptr<CFArray> CFArray::Clone() const {
  // A wrapper holding null is copied as one: the platform is not handed the null reference.
  CFArrayRef copy = IsNULL() ? nullptr : CFArrayCreateCopy(nullptr, ArrayReference());
  return New(copy, true);
}

CFIndex CFArray::Count() const { return IsNULL() ? 0 : CFArrayGetCount(ArrayReference()); }

std::shared_ptr<CFType> CFArray::Value(CFIndex index) const {
  // Count is 0 for a wrapper holding null, so every index raises before the platform is called.
  if (index < 0 || index >= Count()) throw fw::OutOfBoundsException();
  return NewObject(CFArrayGetValueAtIndex(ArrayReference(), index), false, 0);
}

fw::Variant CFArray::Event_VariantValue() const {
  const ConversionGuard guard(Reference());
  // A reference already being converted further up this conversion yields nil, which ends
  // self-containing cycles.
  if (guard.Repeated()) return fw::Variant();
  const CFIndex n = Count();
  auto result = fw::CreateArray<fw::Variant>();
  for (CFIndex i = 0; i < n; ++i) result->Append(fw::NotNil(Value(i)).VariantValue());
  return fw::Variant(result);
}

}  // namespace CoreFoundation
