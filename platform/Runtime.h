// The object runtime shared by every platform type: object header, type registry, allocation,
// permanence and the RAII holder that the library uses internally.
#pragma once

#include <cxxabi.h>

#include <atomic>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/CFPlatform.h"

namespace cfp {

// One fixed identifier per type, so identifiers never depend on the order in which types are
// first used. Later types take the slots reserved for them here.
enum TypeIDs : CFTypeID {
  kNoTypeID = 0,
  kStringTypeID = 1,
  kLocaleTypeID = 2,
  kBundleTypeID = 3,
  kBooleanTypeID = 4,
  kNullTypeID = 5,
  kNumberTypeID = 6,
  kDateTypeID = 7,
  kDataTypeID = 8,
  kArrayTypeID = 9,
  kDictionaryTypeID = 10,
  kURLTypeID = 11,
  kTypeIDLimit = 64
};

struct Object;

// Whether objects of a type may hold retains of other objects, which freeing them gives back.
// Freeing one that holds none can start no chain of further frees, so it is freed at once even
// inside another free instead of waiting for the outermost one (see Free in Runtime.cpp).
enum class Holds { kNoObjects, kObjects };

// What the runtime needs to know about a type. Only name, destroy and holds are required: without
// equal the type compares by identity, without hash it hashes its address, without describe it
// is described as "<Name 0xADDRESS>".
struct TypeClass {
  CFTypeID id;
  const char* name;
  void (*destroy)(Object* object);  // runs the type's destructor; the runtime frees the memory
  bool (*equal)(const Object* a, const Object* b);  // both of this type, distinct
  CFHashCode (*hash)(const Object* object);
  std::u16string (*describe)(const Object* object);
  Holds holds;
};

// Registers a type's class at library load; see PLATFORM_REGISTER_TYPE.
struct TypeRegistration {
  explicit TypeRegistration(const TypeClass& typeClass);
};

const TypeClass* FindClass(CFTypeID id);

// Header of every platform object. Types derive from it (single, non-virtual inheritance, so an
// object's address is its header's address).
struct Object {
  CFTypeID typeID = kNoTypeID;
  std::atomic<CFIndex> retainCount{1};
  bool permanent = false;
};

void CountNewObject();

// Allocates an object of type T with one retain for the caller.
template <class T, class... Args>
T* NewObject(CFTypeID id, Args&&... args) {
  T* object = new (::operator new(sizeof(T))) T(std::forward<Args>(args)...);
  object->typeID = id;
  CountNewObject();
  return object;
}

template <class T>
void DestroyAs(Object* object) {
  std::destroy_at(static_cast<T*>(object));
}

// Runs a caller's callback (a container's release callback) from inside a free as if no free
// were running: what the callback releases is freed at once, by a free of its own, instead of
// waiting for the outermost free to end. A callback may make and drop any number of objects of
// its own, and those must not pile up. Each such free is one level deeper on the stack, so this
// holds for the first few levels of a nest whose containers all have callbacks of the caller's
// (see kMostOutermostFrees in Runtime.cpp); deeper down, what a callback releases waits on the
// list of the deepest of those frees, and is freed before the release that started that free
// returns. That, and the platform's own release of what it holds taking the waiting path, keeps
// nests of any depth off the stack.
class OutsideFree {
 public:
  OutsideFree();
  ~OutsideFree();
  OutsideFree(const OutsideFree&) = delete;
  OutsideFree& operator=(const OutsideFree&) = delete;

 private:
  std::vector<Object*>* setAside_;  // the thread's waiting list, put back at the end
};

// Gives back everything a destroyed object holds even when a release callback of the caller's
// throws on the way: each step runs, and the first exception goes on after the last step. A later
// one is dropped, since only one can go on.
class FirstException {
 public:
  template <class Step>
  void Run(Step&& step) {
    try {
      step();
    } catch (abi::__forced_unwind&) {
      throw;  // a cancelled thread must go on unwinding
    } catch (...) {
      if (!first_) first_ = std::current_exception();
    }
  }
  void Rethrow() {
    if (first_) std::rethrow_exception(std::exchange(first_, nullptr));
  }

 private:
  std::exception_ptr first_;
};

// Runs a step that gives something back from the handler of an exception already on its way
// out, which goes on: what the step throws is dropped, since only one exception can go on.
template <class Step>
void DroppingExceptions(Step&& step) {
  try {
    step();
  } catch (abi::__forced_unwind&) {
    throw;  // a cancelled thread must go on unwinding
  } catch (...) {
  }
}

// Makes an object permanent: never freed, not counted as live; its count never drops below
// the platform's own retain.
void MarkPermanent(Object* object);
template <class T>
T* MakePermanent(T* object) {
  MarkPermanent(object);
  return object;
}

inline const Object* AsObject(CFTypeRef cf) { return static_cast<const Object*>(cf); }

// Holds one retain of a platform reference. Adopt takes over a Create/Copy result; Retain takes
// its own retain of a borrowed reference.
template <class Ref>
class Holder {
 public:
  Holder() = default;
  static Holder Adopt(Ref ref) { return Holder(ref); }
  static Holder Retain(Ref ref) { return Holder(static_cast<Ref>(CFRetain(ref))); }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  Holder(Holder&& other) noexcept : ref_(std::exchange(other.ref_, nullptr)) {}
  Holder& operator=(Holder&& other) noexcept {
    if (this != &other) {
      Reset();
      ref_ = std::exchange(other.ref_, nullptr);
    }
    return *this;
  }
  ~Holder() { Reset(); }

  Ref Get() const { return ref_; }
  Ref Release() { return std::exchange(ref_, nullptr); }
  explicit operator bool() const { return ref_ != nullptr; }

 private:
  explicit Holder(Ref ref) : ref_(ref) {}
  void Reset() {
    if (ref_ != nullptr) CFRelease(std::exchange(ref_, nullptr));
  }
  Ref ref_ = nullptr;
};

// Text helpers shared by descriptions.
std::u16string Widen(const std::string& utf8);
std::string Narrow(const std::u16string& utf16);
std::u16string AddressText(const void* address);

}  // namespace cfp

#define PLATFORM_CONCAT2(a, b) a##b
#define PLATFORM_CONCAT(a, b) PLATFORM_CONCAT2(a, b)
#define PLATFORM_REGISTER_TYPE(typeClass)                                                 \
  namespace {                                                                             \
  const ::cfp::TypeRegistration PLATFORM_CONCAT(typeRegistration, __LINE__){(typeClass)}; \
  }
