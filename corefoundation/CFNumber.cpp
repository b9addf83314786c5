/*
 * Builds and reads platform numbers. Constructor looks up the Variant's kind in kMadeAs, writes
 * the value into an 8-byte buffer in that row's platform type, and adopts the reference
 * CFNumberCreate returns. Readers call CFNumberGetValue. Value first maps the stored type through
 * ReadTypeOf to one of four read types, so the Variant's kind follows the stored width. Platform
 * functions are looked up by name on each call. The class identifier and the three special numbers
 * are computed once per process.
 */
#include "corefoundation/CFNumber.h"

#include "corefoundation/CFBundle.h"
#include "corefoundation/PlatformBinding.h"
#include "corefoundation/SharedValue.h"
#include "framework/core/MemoryBlock.h"

namespace CoreFoundation {

namespace {

using NumberPtr = std::shared_ptr<CFNumber>;

// A Variant kind the constructor takes, with the platform number type it is made as.
struct MadeAs {
  int32_t kind;
  CFNumberType type;
};
// Each kind appears once, so Constructor's scan finds at most one row, and that row's type also
// picks the buffer setter.
constexpr MadeAs kMadeAs[] = {{fw::Variant::TypeDouble, kCFNumberFloat64Type},
                              {fw::Variant::TypeSingle, kCFNumberFloat32Type},
                              {fw::Variant::TypeInteger, kCFNumberSInt32Type},
                              {fw::Variant::TypeInt64, kCFNumberSInt64Type}};

// How Value reads a platform number type: the type it asks the platform for.
CFNumberType ReadTypeOf(CFNumberType type) {
  // Every platform type becomes one of four reads. For example, kCFNumberShortType reads as SInt32
  // and comes back as an Integer Variant, and kCFNumberLongType reads as SInt64 and comes back as
  // an Int64 Variant.
  switch (type) {
    case kCFNumberFloat32Type:
    case kCFNumberFloatType:
      return kCFNumberFloat32Type;
    case kCFNumberSInt8Type:
    case kCFNumberSInt16Type:
    case kCFNumberSInt32Type:
    case kCFNumberCharType:
    case kCFNumberShortType:
    case kCFNumberIntType:
      return kCFNumberSInt32Type;
    // long, CFIndex and NSInteger are 64 bits wide here: read as 32 bits they would come back
    // nil or cut short beyond 2^31.
    case kCFNumberSInt64Type:
    case kCFNumberLongType:
    case kCFNumberLongLongType:
    case kCFNumberCFIndexType:
    case kCFNumberNSIntegerType:
      return kCFNumberSInt64Type;
    // The 64-bit floating read covers doubles and every type not listed above.
    default:  // 6, 13, 16 and any code the layer does not know
      return kCFNumberFloat64Type;
  }
}

}  // namespace

std::shared_ptr<CFNumber> CFNumber::New(const fw::Variant& value) {
  return Construct<CFNumber>(value);
}

std::shared_ptr<CFNumber> CFNumber::New(CFTypeRef ref, bool hasOwnership) {
  return Construct<CFNumber>(ref, hasOwnership);
}

CFTypeID CFNumber::Event_ClassID() const { return ClassID(); }

fw::Variant CFNumber::Event_VariantValue() const { return Value(); }

void CFNumber::Constructor(const fw::Variant& value) {
  // Eight bytes hold the widest kind, a Double or an Int64; the platform reads only as many bytes
  // as the chosen type needs.
  fw::MemoryBlock buffer(8);
  const int32_t kind = fw::VarType(value);
  const MadeAs* row = nullptr;
  for (const MadeAs& candidate : kMadeAs) {
    // The loop has no break and runs to the end; with unique kinds it still keeps the one match.
    if (candidate.kind == kind) row = &candidate;
  }
  // Refused before anything reaches the platform.
  if (!row) throw fw::TypeMismatchException();
  switch (row->type) {
    case kCFNumberFloat64Type:
      buffer.SetDoubleValue(0, value.DoubleValue());
      break;
    case kCFNumberFloat32Type:
      // A Single Variant is taken through DoubleValue and narrowed back to float; for example, 1.5
      // stays exactly 1.5.
      buffer.SetSingleValue(0, static_cast<float>(value.DoubleValue()));
      break;
    case kCFNumberSInt32Type:
      buffer.SetInt32Value(0, value.IntegerValue());
      break;
    default:
      // Only the Int64 row reaches this branch, since the table has just four types.
      buffer.SetInt64Value(0, value.Int64Value());
      break;
  }
  auto create = ByName<decltype(CFNumberCreate)>("CFNumberCreate");
  // A Create result is owned, so it is adopted with hasOwnership true before the type check
  // against ClassID. A null result leaves a wrapper holding null, which the check lets through.
  CFType::Constructor(create(nullptr, row->type, buffer.Ptr()), true);
}

CFTypeID CFNumber::ClassID() {
  static auto& id = NewProcessValue<CFTypeID>();
  return id.Get([] { return CFTypeID(CFNumberGetTypeID()); });
}

std::shared_ptr<CFNumber> CFNumber::NaN() {
  static auto& value = NewProcessValue<NumberPtr>();
  // The lambda runs only on the first call; its result, nil included, is what later calls get.
  return value.Get([] { return SpecialValue("kCFNumberNaN"); });
}

std::shared_ptr<CFNumber> CFNumber::NegativeInfinity() {
  static auto& value = NewProcessValue<NumberPtr>();
  return value.Get([] { return SpecialValue("kCFNumberNegativeInfinity"); });
}

std::shared_ptr<CFNumber> CFNumber::PositiveInfinity() {
  static auto& value = NewProcessValue<NumberPtr>();
  return value.Get([] { return SpecialValue("kCFNumberPositiveInfinity"); });
}

// The constant is not owned by the caller, so the wrapper takes a retain of its own by adopting
// with hasOwnership false.
std::shared_ptr<CFNumber> CFNumber::SpecialValue(const fw::String& name) {
  const std::shared_ptr<CFBundle> carbon = CFBundle::CarbonFramework();
  if (!carbon) throw fw::NilObjectException();
  void* address = carbon->DataPointerNotRetained(name);
  if (!address) return nullptr;
  // The symbol holds the number's reference: one pointer-sized word.
  return Construct<CFNumber>(*static_cast<const CFTypeRef*>(address), false);
}

double CFNumber::DoubleValue() const { return GetDoubleValue(); }
int64_t CFNumber::Int64Value() const { return GetInt64Value(); }
int32_t CFNumber::IntegerValue() const { return GetIntegerValue(); }
bool CFNumber::IsFloat() const { return GetIsFloat(); }
int32_t CFNumber::Type() const { return GetType(); }
fw::Variant CFNumber::Value() const { return GetValue(); }

CFNumberRef CFNumber::NumberReference() const { return static_cast<CFNumberRef>(Reference()); }

double CFNumber::GetDoubleValue() const {
  if (IsNULL()) return 0.0;
  auto getValue = ByName<decltype(CFNumberGetValue)>("CFNumberGetValue");
  double value = 0.0;
  getValue(NumberReference(), kCFNumberDoubleType, &value);
  return value;
}

int64_t CFNumber::GetInt64Value() const {
  if (IsNULL()) return 0;
  auto getValue = ByName<decltype(CFNumberGetValue)>("CFNumberGetValue");
  int64_t value = 0;
  getValue(NumberReference(), kCFNumberSInt64Type, &value);
  return value;
}

int32_t CFNumber::GetIntegerValue() const {
  if (IsNULL()) return 0;
  auto getValue = ByName<decltype(CFNumberGetValue)>("CFNumberGetValue");
  int32_t value = 0;
  getValue(NumberReference(), kCFNumberSInt32Type, &value);
  return value;
}

bool CFNumber::GetIsFloat() const {
  if (IsNULL()) return false;
  return ByName<decltype(CFNumberIsFloatType)>("CFNumberIsFloatType")(NumberReference()) != 0;
}

int32_t CFNumber::GetType() const {
  if (IsNULL()) return 0;
  return static_cast<int32_t>(
      ByName<decltype(CFNumberGetType)>("CFNumberGetType")(NumberReference()));
}

fw::Variant CFNumber::GetValue() const {
  if (IsNULL()) return fw::Variant();
  auto getType = ByName<decltype(CFNumberGetType)>("CFNumberGetType");
  // The stored type is asked first so that the read matches its width. For example, a stored
  // kCFNumberCharType is read as SInt32 and returned as an Integer.
  const CFNumberType readType = ReadTypeOf(getType(NumberReference()));
  fw::MemoryBlock buffer(8);
  auto getValue = ByName<decltype(CFNumberGetValue)>("CFNumberGetValue");
  // A false return means the platform could not give the number exactly in readType, so nil is
  // returned rather than a rounded or clamped value.
  if (!getValue(NumberReference(), readType, buffer.Ptr())) return fw::Variant();
  switch (readType) {
    case kCFNumberFloat32Type:
      // Widened: a 32-bit floating number comes back as a Double, never as a Single.
      return fw::Variant(static_cast<double>(buffer.SingleValue(0)));
    case kCFNumberSInt32Type:
      return fw::Variant(buffer.Int32Value(0));
    case kCFNumberSInt64Type:
      return fw::Variant(buffer.Int64Value(0));
    // Reached only for the Float64 read, which covers every type ReadTypeOf does not send to
    // Float32, SInt32 or SInt64.
    default:
      return fw::Variant(buffer.DoubleValue(0));
  }
}

}  // namespace CoreFoundation
