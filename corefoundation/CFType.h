#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "corefoundation/CFTypeID.h"
#include "corefoundation/WrapperMemory.h"
#include "framework/core/String.h"
#include "framework/core/Variant.h"
#include "platform/CFPlatform.h"

namespace CoreFoundation {

// Base of the layer: one wrapped platform reference, of which the object owns exactly one
// retain while it is non-null, given back when the object is destroyed.
//
// Objects are made in two steps, create and then Constructor, so that a constructor that
// raises (a failed type check, say) leaves a complete wrapper behind whose destructor gives the
// retain back. The static New/Construct helpers do both steps and hand out a shared object.
class CFType {
 public:
  virtual ~CFType();
  CFType(const CFType&) = delete;
  CFType& operator=(const CFType&) = delete;

  // A wrapper of `ref`. hasOwnership true: the caller hands over its retain (Create and Copy
  // results); false: the wrapper takes a retain of its own (Get results). A plain CFType
  // accepts only the null reference: any other raises TypeMismatchException.
  static std::shared_ptr<CFType> New(CFTypeRef ref, bool hasOwnership);

  // Adopts `ref` (see New), then checks its platform type against ClassID.
  virtual void Constructor(CFTypeRef ref, bool hasOwnership);

  // Content equality through the platform. Nil other: true exactly when this holds null.
  virtual bool Equals(const std::shared_ptr<CFType>& other) const;
  // The same for a wrapper of a derived class, without the two atomic count changes that
  // converting its shared pointer would take: the object is handed on under a non-owning
  // pointer for the length of the call.
  template <class T>
  requires(std::is_base_of_v<CFType, T> &&
           !std::is_same_v<T, CFType>) bool Equals(const std::shared_ptr<T>& other) const {
    return Equals(std::shared_ptr<CFType>(std::shared_ptr<CFType>(), other.get()));
  }
  virtual CFHashCode Hash() const;
  virtual bool IsNULL() const;
  // Identity order of the references: -1, 0 or 1; 0 exactly when both are the same reference.
  // Nil other counts as the null reference.
  virtual int32_t Operator_Compare(const std::shared_ptr<CFType>& other) const;
  virtual CFTypeRef Operator_Convert() const;
  virtual CFIndex RefCount() const;
  virtual CFTypeRef Reference() const;
  virtual void Release();
  virtual void Retain();
  virtual void Show() const;
  virtual CFTypeID TypeID() const;
  virtual fw::Variant VariantValue() const;

  fw::String Description() const;

  // The class's platform type identifier, asked by the type check; the zero record when the
  // class has no type of its own. Every class over a platform type answers it.
  virtual CFTypeID Event_ClassID() const;
  // The object as a framework value; nil unless the class answers.
  virtual fw::Variant Event_VariantValue() const;

  // NewObject(handle, false, 0): the handle is a pointer-sized reference the caller keeps.
  static std::shared_ptr<CFType> FromHandle(intptr_t handle);
  // The object factory: a wrapper of the class that matches the reference's platform type
  // (never nil; a plain CFType holding null for null, or holding a reference of a type no class
  // claims). mutability 0 asks for immutable classes, 2 for the mutable arrays, dictionaries,
  // data and strings, any other value for the mutable arrays and dictionaries only. A Boolean
  // gives one of the two shared Boolean objects. Wrappers are made bare and adopt `ref` through
  // Constructor(ref, hasOwnership) alone.
  static std::shared_ptr<CFType> NewObject(CFTypeRef ref, bool hasOwnership, int32_t mutability);
  // Shared members over a bare reference; each does nothing (or gives 0) for null.
  static CFIndex RefCount(CFTypeRef ref);
  static void Release(CFTypeRef ref);
  static void Retain(CFTypeRef ref);
  static fw::String TypeDescription(CFTypeID id);
  static ::CFTypeID TypeValue(CFTypeID id) { return id.value; }

  // The order behind Operator_Compare and the comparison operators: -1, 0 or 1 by the whole
  // addresses, 0 exactly when both are the same reference.
  static int32_t CompareReferences(CFTypeRef a, CFTypeRef b);

  // Identity, not content: two wrappers are equal when they wrap the same reference.
  friend bool operator==(const CFType& a, const CFType& b) { return a.Compare(b) == 0; }
  friend std::strong_ordering operator<=>(const CFType& a, const CFType& b) {
    return a.Compare(b) <=> 0;
  }
  explicit operator CFTypeRef() const { return Operator_Convert(); }

 protected:
  CFType() = default;

  // Makes a T (which befriends CFType) in the two steps: create, then Constructor(args...).
  template <class T, class... Args>
  static std::shared_ptr<T> Construct(Args&&... args) {
    std::shared_ptr<T> object = Create<T>();
    object->Constructor(std::forward<Args>(args)...);
    return object;
  }

  // The first step alone: a T holding null, made with its shared count in one allocation.
  template <class T>
  static std::shared_ptr<T> Create() {
    return std::allocate_shared<T>(Allocator<T>());
  }

  // Takes the retain (when not owned) and stores the reference, without a type check.
  void AdoptNoVerify(CFTypeRef ref, bool hasOwnership);

 private:
  void VerifyType() const;

  // Lets std::allocate_shared reach the protected constructors of the classes that befriend
  // CFType; the memory comes from WrapperMemory.
  template <class T>
  struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&) {}
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    T* allocate(size_t n) { return static_cast<T*>(WrapperMemory::Allocate(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { WrapperMemory::Free(p, n * sizeof(T)); }
    template <class U>
    void construct(U* p) {
      ::new (static_cast<void*>(p)) U();
    }
    template <class U>
    void destroy(U* p) {
      p->~U();
    }
    friend bool operator==(const Allocator&, const Allocator&) { return true; }
  };

  int32_t Compare(const CFType& other) const;

  CFTypeRef mRef = nullptr;
};

}  // namespace CoreFoundation
