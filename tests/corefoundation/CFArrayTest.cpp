#include <memory>

#include "LayerTest.h"
#include "Objects.h"
#include "corefoundation/CFArray.h"
#include "corefoundation/CFMutableArray.h"
#include "corefoundation/CFString.h"
#include "framework/core/Exceptions.h"

namespace {

using CoreFoundation::CFArray;
using CoreFoundation::CFMutableArray;
using CoreFoundation::CFString;
using CoreFoundation::CFType;

fw::String TextAt(const CFArray& array, CFIndex index) {
  return std::dynamic_pointer_cast<CFString>(array.Value(index))->StringValue();
}

// Reaches the C array the constructors hand to the platform.
struct CArrayProbe : CFArray {
  using CFArray::GetValuesAsCArray;
};

class Arrays : public LayerTest {};

TEST_F(Arrays, CArrayHasAPointerSizedSlotPerElement) {
  const Objects values = Texts({"a", "b", "c"});
  const auto block = CArrayProbe::GetValuesAsCArray(values);
  ASSERT_TRUE(block);
  ASSERT_EQ(block->Size(), 3 * 8);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(block->PtrValue(8 * i), (*values)(i)->Reference());
  EXPECT_EQ(CArrayProbe::GetValuesAsCArray(fw::CreateArray<std::shared_ptr<CFType>>()), nullptr);
  EXPECT_THROW(CArrayProbe::GetValuesAsCArray(nullptr), fw::NilObjectException);
}

TEST_F(Arrays, MadeFromObjectsInIndexOrder) {
  auto array = CFArray::New(Texts({"first", "second", "third"}));
  ASSERT_FALSE(array->IsNULL());
  EXPECT_EQ(array->Count(), 3);
  EXPECT_EQ(TextAt(*array, 0), fw::String("first"));
  EXPECT_EQ(TextAt(*array, 2), fw::String("third"));
  // Reading an index twice gives two wrappers over one platform object.
  EXPECT_TRUE(array->Value(1)->Equals(array->Value(1)));
  EXPECT_EQ(*array->Value(1), *array->Value(1));

  auto empty = CFArray::New(fw::CreateArray<std::shared_ptr<CFType>>());
  EXPECT_FALSE(empty->IsNULL());
  EXPECT_EQ(empty->Count(), 0);
}

// The bounds check comes first: nothing else is looked at for an index outside the array.
TEST_F(Arrays, BoundsAreCheckedBeforeAnythingElse) {
  auto array = CFMutableArray::New(0);
  array->Append(CFString::New("only"));
  auto holdingNull = CFMutableArray::New(nullptr, false);
  for (CFIndex index : {CFIndex{-1}, CFIndex{1}}) {
    EXPECT_THROW(array->Value(index), fw::OutOfBoundsException) << index;
    EXPECT_THROW(array->Value(index, nullptr), fw::OutOfBoundsException) << index;
  }
  EXPECT_THROW(holdingNull->Value(0), fw::OutOfBoundsException);
  EXPECT_THROW(holdingNull->Value(0, CFString::New("x")), fw::OutOfBoundsException);
  EXPECT_THROW(array->Value(0, nullptr), fw::NilObjectException);
  EXPECT_EQ(holdingNull->Count(), 0);
}

TEST_F(Arrays, ElementsOutliveTheirArrayAndTheirMaker) {
  std::shared_ptr<CFType> element;
  ::CFTypeRef raw = nullptr;
  {
    auto array = CFArray::New(Texts({"kept"}));
    raw = array->Value(0)->Reference();
    element = array->Value(0);
  }
  // The array and the wrapper it was made from are gone; the element read out still holds it.
  EXPECT_EQ(element->Reference(), raw);
  EXPECT_EQ(CFGetRetainCount(raw), 1);
  EXPECT_EQ(std::dynamic_pointer_cast<CFString>(element)->StringValue(), fw::String("kept"));
}

TEST_F(Arrays, AppendAndReplace) {
  auto array = CFMutableArray::New(0);
  auto text = CFString::New("x");
  array->Append(text);
  array->Append(CFString::New("y"));
  array->Value(0, CFString::New("z"));
  ASSERT_EQ(array->Count(), 2);
  EXPECT_EQ(TextAt(*array, 0), fw::String("z"));
  EXPECT_EQ(TextAt(*array, 1), fw::String("y"));
  EXPECT_THROW(array->Append(nullptr), fw::NilObjectException);
  // An element holding null never reaches the platform.
  EXPECT_THROW(array->Append(CFString::New(nullptr, false)), fw::NilObjectException);
  EXPECT_EQ(array->Count(), 2);
  CFMutableArray::New(nullptr, false)->Append(text);  // nothing to append to
}

TEST_F(Arrays, CloneOfAMutableArrayIsImmutable) {
  auto array = CFMutableArray::New(0);
  array->Append(CFString::New("x"));
  std::shared_ptr<CFArray> clone = array->Clone();
  EXPECT_EQ(std::dynamic_pointer_cast<CFMutableArray>(clone), nullptr);
  EXPECT_NE(clone->Reference(), array->Reference());
  EXPECT_TRUE(clone->Equals(array));
  // The platform copy itself is immutable: a mutable wrapper over it changes nothing.
  auto forced = CFMutableArray::New(clone->Reference(), false);
  forced->Append(CFString::New("y"));
  EXPECT_EQ(clone->Count(), 1);
  EXPECT_TRUE(CFMutableArray::New(nullptr, false)->Clone()->IsNULL());
}

TEST_F(Arrays, NilElementsMakeNoPlatformArray) {
  auto withNil = Texts({"a"});
  withNil->Append(nullptr);
  EXPECT_THROW(CFArray::New(withNil), fw::NilObjectException);
  EXPECT_THROW(CFArray::New(Objects()), fw::NilObjectException);
}

// Without the callback table the platform array would neither retain nor compare by content.
TEST_F(Arrays, MissingCallbackTableIsRefused) {
  CFPlatformTestSetDataSymbolHidden("kCFTypeArrayCallBacks", true);
  EXPECT_THROW(CFArray::New(Texts({"a"})), fw::NilObjectException);
  EXPECT_THROW(CFMutableArray::New(0), fw::NilObjectException);
}

TEST_F(Arrays, NestedArraysConvertToNestedFrameworkArrays) {
  auto inner = CFArray::New(Texts({"in"}));
  auto outer = CFMutableArray::New(0);
  outer->Append(inner);
  outer->Append(CFString::New("out"));
  const fw::Variant value = outer->VariantValue();
  auto converted = value.ObjectValue<fw::Array<fw::Variant>>();
  ASSERT_TRUE(converted);
  ASSERT_EQ(converted->Ubound(), 1);
  auto nested = (*converted)(0).ObjectValue<fw::Array<fw::Variant>>();
  ASSERT_TRUE(nested);
  EXPECT_EQ((*nested)(0).StringValue(), fw::String("in"));
  EXPECT_EQ((*converted)(1).StringValue(), fw::String("out"));

  auto null = CFArray::New(nullptr, false)->VariantValue().ObjectValue<fw::Array<fw::Variant>>();
  ASSERT_TRUE(null);
  EXPECT_EQ(null->Ubound(), -1);
}

// An array that holds itself converts once; where it meets itself again it gives nil.
TEST_F(Arrays, SelfContainingArrayConvertsWithNilForTheRepeat) {
  auto array = CFMutableArray::New(0);
  array->Append(CFString::New("x"));
  array->Append(array);
  auto converted = array->VariantValue().ObjectValue<fw::Array<fw::Variant>>();
  ASSERT_TRUE(converted);
  ASSERT_EQ(converted->Ubound(), 1);
  EXPECT_EQ((*converted)(0).StringValue(), fw::String("x"));
  EXPECT_TRUE((*converted)(1).IsNull());
  array->Value(1, CFString::New("end"));  // break the cycle so that the array goes
}

}  // namespace
