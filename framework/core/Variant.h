#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <typeindex>
#include <variant>

#include "framework/core/Exceptions.h"
#include "framework/core/String.h"

namespace fw {

class Date;

// The kind code a Variant holding a shared T reports: Object unless a kind of its own is given by
// specialising this (Date below; further object kinds join the same way).
template <class T>
struct VariantObjectKind {
  static constexpr int32_t value = 9;  // Variant::TypeObject
};
template <>
struct VariantObjectKind<Date> {
  static constexpr int32_t value = 7;  // Variant::TypeDate
};

// The framework's dynamically typed value. Its kind is one of the framework's type codes
// (Variant::TypeNil, TypeInteger, ...), which VarType reports.
class Variant {
 public:
  static constexpr int32_t TypeNil = 0;
  static constexpr int32_t TypeInteger = 2;
  static constexpr int32_t TypeInt64 = 3;
  static constexpr int32_t TypeSingle = 4;
  static constexpr int32_t TypeDouble = 5;
  static constexpr int32_t TypeDate = 7;
  static constexpr int32_t TypeString = 8;
  static constexpr int32_t TypeObject = 9;
  static constexpr int32_t TypeBoolean = 11;
  static constexpr int32_t TypeArray = 4096;

  Variant() = default;
  Variant(std::nullptr_t) {}
  Variant(bool value) : value_(value) {}
  // Integers of up to 32 signed bits are Integer, wider ones Int64. An unsigned 64-bit value
  // above INT64_MAX has no Int64 that means it: OutOfBoundsException, rather than a negative.
  template <std::integral T>
  requires(!std::same_as<T, bool>) Variant(T value) {
    if constexpr (sizeof(T) < 4 || (sizeof(T) == 4 && std::is_signed_v<T>)) {
      value_ = static_cast<int32_t>(value);
    } else {
      if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(int64_t)) {
        if (value > static_cast<T>(INT64_MAX)) throw OutOfBoundsException();
      }
      value_ = static_cast<int64_t>(value);
    }
  }
  Variant(float value) : value_(value) {}
  Variant(double value) : value_(value) {}
  Variant(String value) : value_(std::move(value)) {}
  Variant(const char* value) : value_(String(value)) {}
  Variant(std::string value) : value_(String(std::move(value))) {}
  // Any shared framework object; nil gives the nil Variant. A Date is of kind Date, a
  // MemoryBlock or any other object of kind Object.
  template <class T>
  Variant(std::shared_ptr<T> object) {
    if (object) {
      value_ = Object{std::move(object), std::type_index(typeid(T)), VariantObjectKind<T>::value};
    }
  }

  int32_t Type() const;
  bool IsNull() const { return Type() == TypeNil; }
  bool IsNumeric() const;

  // Conversions as the framework makes them: numbers convert among themselves (towards zero
  // for integers), Booleans are 1 and 0, text is read as a decimal number, nil is zero or "".
  int32_t IntegerValue() const;
  int64_t Int64Value() const;
  float SingleValue() const;
  double DoubleValue() const;
  bool BooleanValue() const;
  String StringValue() const;

  // The object when the Variant holds one of exactly type T; nil otherwise.
  template <class T>
  std::shared_ptr<T> ObjectValue() const {
    const auto* object = std::get_if<Object>(&value_);
    if (!object || object->type != std::type_index(typeid(T))) return nullptr;
    return std::static_pointer_cast<T>(object->pointer);
  }

  // Same kind group and value: numbers compare by value across their kinds, objects by
  // identity, strings by text.
  friend bool operator==(const Variant& a, const Variant& b);
  // A hash consistent with ==, for Variants used as keys.
  size_t Hash() const;

 private:
  struct Object {
    std::shared_ptr<void> pointer;
    std::type_index type;
    int32_t kind;
  };
  std::variant<std::monostate, int32_t, int64_t, float, double, String, bool, Object> value_;
};

// The kind code of a Variant.
inline int32_t VarType(const Variant& v) { return v.Type(); }

}  // namespace fw
