#include "corefoundation/CFType.h"

#include <array>

#include "corefoundation/CFArray.h"
#include "corefoundation/CFBoolean.h"
#include "corefoundation/CFBundle.h"
#include "corefoundation/CFData.h"
#include "corefoundation/CFDate.h"
#include "corefoundation/CFDictionary.h"
#include "corefoundation/CFMutableArray.h"
#include "corefoundation/CFMutableData.h"
#include "corefoundation/CFMutableDictionary.h"
#include "corefoundation/CFMutableString.h"
#include "corefoundation/CFNull.h"
#include "corefoundation/CFNumber.h"
#include "corefoundation/CFString.h"
#include "corefoundation/CFURL.h"
#include "corefoundation/PlatformBinding.h"
#include "corefoundation/SharedValue.h"
#include "framework/core/CFStringRef.h"
#include "framework/core/Exceptions.h"

namespace CoreFoundation {

CFType::~CFType() {
  if (!mRef) return;
  // A destructor cannot raise: when CFRelease cannot be found by name the linked one gives the
  // retain back, so the object neither leaks nor takes the program down.
  try {
    Release(mRef);
  } catch (const fw::FunctionNotFoundException&) {
    CFRelease(mRef);
  }
}

std::shared_ptr<CFType> CFType::New(CFTypeRef ref, bool hasOwnership) {
  return Construct<CFType>(ref, hasOwnership);
}

void CFType::Constructor(CFTypeRef ref, bool hasOwnership) {
  AdoptNoVerify(ref, hasOwnership);
  VerifyType();
}

void CFType::AdoptNoVerify(CFTypeRef ref, bool hasOwnership) {
  // A wrapper adopts once; taking a second reference would lose the first one's retain. A
  // retain handed over with the refused reference is given back.
  if (mRef) {
    if (hasOwnership) fw::PlatformRef<CFTypeRef>::Adopt(ref);
    throw fw::RuntimeException();
  }
  if (!hasOwnership && ref) Retain(ref);
  mRef = ref;
}

void CFType::VerifyType() const {
  if (IsNULL()) return;
  if (TypeValue(Event_ClassID()) != TypeValue(TypeID())) throw fw::TypeMismatchException();
}

bool CFType::Equals(const std::shared_ptr<CFType>& other) const {
  if (!other) return mRef == nullptr;
  auto equal = ByName<decltype(CFEqual)>("CFEqual");
  const CFTypeRef theirs = other->Reference();
  // The platform is never handed a null reference: null equals only null.
  if (!mRef || !theirs) return mRef == theirs;
  return equal(mRef, theirs) != 0;
}

CFHashCode CFType::Hash() const {
  if (!mRef) return 0;
  return ByName<decltype(CFHash)>("CFHash")(mRef);
}

bool CFType::IsNULL() const { return Operator_Compare(nullptr) == 0; }

int32_t CFType::CompareReferences(CFTypeRef a, CFTypeRef b) {
  // Whole addresses, ordered; a difference narrowed to 32 bits could call two different
  // references equal.
  const auto left = reinterpret_cast<uintptr_t>(a);
  const auto right = reinterpret_cast<uintptr_t>(b);
  return left < right ? -1 : (left > right ? 1 : 0);
}

int32_t CFType::Compare(const CFType& other) const {
  return CompareReferences(Reference(), other.Reference());
}

int32_t CFType::Operator_Compare(const std::shared_ptr<CFType>& other) const {
  return CompareReferences(Reference(), other ? other->Reference() : nullptr);
}

CFTypeRef CFType::Operator_Convert() const { return Reference(); }

CFIndex CFType::RefCount() const { return RefCount(mRef); }

CFTypeRef CFType::Reference() const { return mRef; }

void CFType::Release() { Release(mRef); }

void CFType::Retain() { Retain(mRef); }

void CFType::Show() const {
  if (!mRef) return;
  ByName<decltype(CFShow)>("CFShow")(mRef);
}

CFTypeID CFType::TypeID() const {
  if (!mRef) return CFTypeID();
  return CFTypeID(CFGetTypeID(mRef));
}

fw::Variant CFType::VariantValue() const { return Event_VariantValue(); }

CFTypeID CFType::Event_ClassID() const { return CFTypeID(); }

fw::Variant CFType::Event_VariantValue() const { return fw::Variant(); }

fw::String CFType::Description() const {
  if (IsNULL()) return fw::String();
  auto copyDescription = ByName<decltype(CFCopyDescription)>("CFCopyDescription");
  return fw::StringFromCFString(fw::CFStringRef::Adopt(copyDescription(mRef)));
}

CFIndex CFType::RefCount(CFTypeRef ref) {
  if (!ref) return 0;
  return ByName<decltype(CFGetRetainCount)>("CFGetRetainCount")(ref);
}

void CFType::Release(CFTypeRef ref) {
  if (!ref) return;
  ByName<decltype(CFRelease)>("CFRelease")(ref);
}

void CFType::Retain(CFTypeRef ref) {
  if (!ref) return;
  ByName<decltype(CFRetain)>("CFRetain")(ref);
}

fw::String CFType::TypeDescription(CFTypeID id) {
  if (TypeValue(id) == 0) return fw::String();
  return fw::StringFromCFString(fw::CFStringRef::Adopt(CFCopyTypeIDDescription(TypeValue(id))));
}

// ---------------------------------------------------------------------------------------------
// The object factory

namespace {

// The wrapper chosen for a claimed type: made bare, it takes over the retain the factory holds
// through Constructor(ref, true), whose type check passes since the type chose the class.
template <class Immutable, class Mutable = Immutable>
std::shared_ptr<CFType> Wrap(CFTypeRef ref, bool asMutable) {
  if (asMutable) return Mutable::New(ref, true);
  return Immutable::New(ref, true);
}

struct FactoryEntry {
  CFTypeID (*classID)();
  std::shared_ptr<CFType> (*make)(CFTypeRef ref, int32_t mutability);
};

// A Boolean is one of the two shared objects, never a wrapper of its own. The retain the factory
// holds is given back: the shared objects own retains of their own.
std::shared_ptr<CFType> SharedBoolean(CFTypeRef ref, int32_t) {
  static auto& b = NewProcessValue<std::shared_ptr<CFBoolean>>();
  std::shared_ptr<CFType> result;
  try {
    const std::shared_ptr<CFBoolean>& shared = b.Get([] { return CFBoolean::GetTrue(); });
    result = fw::NotNil(shared).Reference() == ref ? CFBoolean::GetTrue() : CFBoolean::GetFalse();
  } catch (...) {
    CFType::Release(ref);
    throw;
  }
  CFType::Release(ref);
  return result;
}

// The classes in the order they are tried; each ClassID is first computed when reached.
const std::array kFactoryTable{
    FactoryEntry{CFArray::ClassID,
                 [](CFTypeRef ref, int32_t mutability) {
                   return Wrap<CFArray, CFMutableArray>(ref, mutability != 0);
                 }},
    FactoryEntry{CFBoolean::ClassID, SharedBoolean},
    FactoryEntry{CFBundle::ClassID,
                 [](CFTypeRef ref, int32_t) { return Wrap<CFBundle>(ref, false); }},
    FactoryEntry{CFData::ClassID,
                 [](CFTypeRef ref, int32_t mutability) {
                   return Wrap<CFData, CFMutableData>(ref, mutability == 2);
                 }},
    FactoryEntry{CFDate::ClassID, [](CFTypeRef ref, int32_t) { return Wrap<CFDate>(ref, false); }},
    FactoryEntry{CFDictionary::ClassID,
                 [](CFTypeRef ref, int32_t mutability) {
                   return Wrap<CFDictionary, CFMutableDictionary>(ref, mutability != 0);
                 }},
    FactoryEntry{CFNumber::ClassID,
                 [](CFTypeRef ref, int32_t) { return Wrap<CFNumber>(ref, false); }},
    FactoryEntry{CFString::ClassID,
                 [](CFTypeRef ref, int32_t mutability) {
                   return Wrap<CFString, CFMutableString>(ref, mutability == 2);
                 }},
    FactoryEntry{CFURL::ClassID, [](CFTypeRef ref, int32_t) { return Wrap<CFURL>(ref, false); }},
    FactoryEntry{CFNull::ClassID, [](CFTypeRef ref, int32_t) { return Wrap<CFNull>(ref, false); }},
};

}  // namespace

std::shared_ptr<CFType> CFType::NewObject(CFTypeRef ref, bool hasOwnership, int32_t mutability) {
  if (!ref) return Create<CFType>();
  if (!hasOwnership) Retain(ref);
  // From here the call holds exactly one retain of ref, which the result takes over.
  const CFTypeID type(CFGetTypeID(ref));
  for (const FactoryEntry& entry : kFactoryTable) {
    if (entry.classID() == type) return entry.make(ref, mutability);
  }
  // A type no class claims is kept as a plain CFType.
  std::shared_ptr<CFType> object = Create<CFType>();
  object->AdoptNoVerify(ref, true);
  return object;
}

std::shared_ptr<CFType> CFType::FromHandle(intptr_t handle) {
  return NewObject(reinterpret_cast<CFTypeRef>(handle), false, 0);
}

}  // namespace CoreFoundation
