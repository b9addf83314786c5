/*
 * Wraps immutable platform dictionaries. Construction either copies another dictionary or builds
 * one from two parallel arrays of wrappers, packing their references into C arrays held in
 * MemoryBlocks, with the callback tables taken from the Carbon bundle. Queries turn wrappers into
 * references through ReferenceOf and return what they find as new wrapper objects made by
 * NewObject. Event_VariantValue walks Keys and Value, converting nested containers in turn, while
 * a ConversionGuard cuts cycles.
 */
#include "corefoundation/CFDictionary.h"

#include "corefoundation/CFBundle.h"
#include "corefoundation/ConversionGuard.h"
#include "corefoundation/SharedValue.h"
#include "framework/core/Dictionary.h"
#include "framework/core/Exceptions.h"
#include "framework/core/MemoryBlock.h"

namespace CoreFoundation {

std::shared_ptr<CFDictionary> CFDictionary::New(const std::shared_ptr<CFDictionary>& other) {
  return Construct<CFDictionary>(other);
}

std::shared_ptr<CFDictionary> CFDictionary::New(const Objects& keys, const Objects& values) {
  return Construct<CFDictionary>(keys, values);
}

std::shared_ptr<CFDictionary> CFDictionary::New(CFTypeRef ref, bool hasOwnership) {
  return Construct<CFDictionary>(ref, hasOwnership);
}

CFTypeID CFDictionary::ClassID() {
  static auto& id = NewProcessValue<CFTypeID>();
  return id.Get([] { return CFTypeID(CFDictionaryGetTypeID()); });
}

CFTypeID CFDictionary::Event_ClassID() const { return ClassID(); }

CFDictionaryRef CFDictionary::DictionaryReference() const {
  return static_cast<CFDictionaryRef>(Reference());
}

const void* CFDictionary::DefaultCallbacks(const fw::String& name) {
  // fw::NotNil rejects a nil Carbon bundle before the lookup; a table that cannot be found raises
  // just below.
  const void* callbacks = fw::NotNil(CFBundle::CarbonFramework()).DataPointerNotRetained(name);
  if (!callbacks) throw fw::NilObjectException();
  return callbacks;
}

CFTypeRef CFDictionary::ReferenceOf(const std::shared_ptr<CFType>& object) {
  return object ? object->Reference() : nullptr;
}

void CFDictionary::Constructor(const std::shared_ptr<CFDictionary>& other) {
  const CFTypeRef source = ReferenceOf(other);
  // A nil or null source leaves this wrapper holding null; the platform copy is never called.
  if (!source) return;
  CFType::Constructor(CFDictionaryCreateCopy(nullptr, static_cast<CFDictionaryRef>(source)), true);
}

void CFDictionary::Constructor(const Objects& keys, const Objects& values) {
  const auto& keyArray = fw::NotNil(keys);
  const auto& valueArray = fw::NotNil(values);
  // The lengths are compared before the callback tables or any element are looked at, so a length
  // mismatch raises first even when elements are nil.
  if (keyArray.Ubound() != valueArray.Ubound()) throw fw::OutOfBoundsException();
  const auto* keyCallbacks = static_cast<const CFDictionaryKeyCallBacks*>(
      DefaultCallbacks("kCFTypeDictionaryKeyCallBacks"));
  const auto* valueCallbacks = static_cast<const CFDictionaryValueCallBacks*>(
      DefaultCallbacks("kCFTypeDictionaryValueCallBacks"));
  // Ubound is the last index, so an empty array gives n of 0.
  const int64_t n = keyArray.Ubound() + 1;
  // An empty dictionary needs no blocks: null key and value pointers with a count of 0.
  if (n == 0) {
    CFType::Constructor(
        CFDictionaryCreate(nullptr, nullptr, nullptr, 0, keyCallbacks, valueCallbacks), true);
    return;
  }
  // Two C arrays of references, a pointer-sized slot per entry (8 bytes here).
  constexpr int64_t kSlot = sizeof(CFTypeRef);
  // Three entries take 3 * 8 = 24 bytes per block, entry i stored at offset i * 8 in both.
  auto keyBlock = fw::MemoryBlock::New(n * kSlot);
  auto valueBlock = fw::MemoryBlock::New(n * kSlot);
  for (int64_t i = 0; i < n; ++i) {
    const CFTypeRef key = ReferenceOf(keyArray(i));
    // A nil or null key or value raises here, before anything has been passed to the platform.
    if (!key) throw fw::NilObjectException();
    keyBlock->SetPtrValue(i * kSlot, key);
    const CFTypeRef value = ReferenceOf(valueArray(i));
    if (!value) throw fw::NilObjectException();
    valueBlock->SetPtrValue(i * kSlot, value);
  }
  // With these callback tables the platform retains every key and value, so the blocks only need
  // to live until this call returns.
  CFType::Constructor(CFDictionaryCreate(nullptr, static_cast<const void**>(keyBlock->Ptr()),
                                         static_cast<const void**>(valueBlock->Ptr()), n,
                                         keyCallbacks, valueCallbacks),
                      true);
}

bool CFDictionary::HasKey(const std::shared_ptr<CFType>& key) const {
  const CFTypeRef ref = ReferenceOf(key);
  // A null wrapper or a nil or null key answers false without a platform call; HasValue below
  // follows the same rule.
  if (IsNULL() || !ref) return false;
  return CFDictionaryContainsKey(DictionaryReference(), ref) != 0;
}

bool CFDictionary::HasValue(const std::shared_ptr<CFType>& value) const {
  const CFTypeRef ref = ReferenceOf(value);
  if (IsNULL() || !ref) return false;
  return CFDictionaryContainsValue(DictionaryReference(), ref) != 0;
}

CFIndex CFDictionary::Count() const {
  return IsNULL() ? 0 : CFDictionaryGetCount(DictionaryReference());
}

CFDictionary::Objects CFDictionary::Keys() const {
  auto result = fw::CreateArray<std::shared_ptr<CFType>>();
  if (IsNULL()) return result;
  const CFIndex n = Count();
  if (n < 1) return result;
  constexpr int64_t kSlot = sizeof(CFTypeRef);
  auto block = fw::MemoryBlock::New(n * kSlot);
  // Passing nullptr for the values fetches only the keys, each into its own pointer-sized slot.
  CFDictionaryGetKeysAndValues(DictionaryReference(), static_cast<const void**>(block->Ptr()),
                               nullptr);
  // NewObject wraps each reference read back from slot i * kSlot.
  for (int64_t i = 0; i < n; ++i) result->Append(NewObject(block->PtrValue(i * kSlot), false, 0));
  return result;
}

std::shared_ptr<CFType> CFDictionary::Lookup(const std::shared_ptr<CFType>& key,
                                             const std::shared_ptr<CFType>& defaultValue) const {
  const CFTypeRef ref = ReferenceOf(key);
  if (IsNULL() || !ref) return defaultValue;
  const void* value = nullptr;
  // GetValueIfPresent tells a missing key apart from a found one; a missing key returns the
  // caller's own defaultValue object.
  if (!CFDictionaryGetValueIfPresent(DictionaryReference(), ref, &value)) return defaultValue;
  return NewObject(value, false, 0);
}

std::shared_ptr<CFType> CFDictionary::Value(const std::shared_ptr<CFType>& key) const {
  // A nil default makes a missing key give nil.
  return Lookup(key, nullptr);
}

fw::Variant CFDictionary::Event_VariantValue() const {
  auto result = fw::Dictionary::New();
  const ConversionGuard guard(Reference());
  // Repeated is true when this same reference is already being converted further up, so a
  // dictionary that contains itself gives an empty Variant there instead of recursing without end.
  if (guard.Repeated()) return fw::Variant();
  const Objects keys = Keys();
  for (const std::shared_ptr<CFType>& key : *keys) {
    // Each key and value converts through its own VariantValue, which is where nested containers
    // recurse; NotNil raises for a nil key or value wrapper.
    const fw::Variant keyValue = fw::NotNil(key).VariantValue();
    const std::shared_ptr<CFType> value = Value(key);
    result->SetValue(keyValue, fw::NotNil(value).VariantValue());
  }
  return fw::Variant(result);
}

}  // namespace CoreFoundation
