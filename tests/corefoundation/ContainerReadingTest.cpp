// What comes out of a container: every element, key and value read out is wrapped in the
// immutable class of its type, mutable platform objects included; and a container converts to
// the same framework value however often it is converted and however many parents share it.
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <typeindex>
#include <vector>

#include "LayerTest.h"
#include "Objects.h"
#include "corefoundation/CoreFoundation.h"
#include "framework/core/Dictionary.h"

namespace {

using namespace CoreFoundation;

struct ReadOutCase {
  const char* name;
  std::function<CFTypeRef()> make;  // a mutable platform object; the caller gives it back
  std::type_index expected;
  friend void PrintTo(const ReadOutCase& c, std::ostream* os) { *os << c.name; }
};

class ReadOut : public LayerTest, public ::testing::WithParamInterface<ReadOutCase> {
 protected:
  // The class of each object read out of containers holding `element`, in the order: array
  // element, dictionary value by Value and by Lookup, dictionary key; each container read
  // through its immutable and its mutable wrapper.
  static std::vector<std::type_index> ClassesReadOut(CFTypeRef element) {
    const void* elements[] = {element};
    const void* keys[] = {CFSTR("key")};
    CFTypeRef array = CFArrayCreate(nullptr, elements, 1, &kCFTypeArrayCallBacks);
    CFTypeRef byValue =
        CFDictionaryCreate(nullptr, keys, elements, 1, &kCFTypeDictionaryKeyCallBacks,
                           &kCFTypeDictionaryValueCallBacks);
    CFTypeRef byKey = CFDictionaryCreate(nullptr, elements, keys, 1, &kCFTypeDictionaryKeyCallBacks,
                                         &kCFTypeDictionaryValueCallBacks);
    std::vector<std::type_index> classes;
    auto add = [&](const std::shared_ptr<CFType>& object) {
      classes.emplace_back(object ? typeid(*object) : typeid(nullptr));
    };
    const auto key = CFString::New("key");
    for (const std::shared_ptr<CFArray>& a :
         {CFArray::New(array, false),
          std::shared_ptr<CFArray>(CFMutableArray::New(array, false))}) {
      add(a->Value(0));
    }
    for (const std::shared_ptr<CFDictionary>& d :
         {CFDictionary::New(byValue, false),
          std::shared_ptr<CFDictionary>(CFMutableDictionary::New(byValue, false))}) {
      add(d->Value(key));
      add(d->Lookup(key, nullptr));
    }
    add((*CFDictionary::New(byKey, false)->Keys())(0));
    add((*CFMutableDictionary::New(byKey, false)->Keys())(0));
    for (CFTypeRef container : {array, byValue, byKey}) CFRelease(container);
    return classes;
  }
};

TEST_P(ReadOut, IsOfTheImmutableClass) {
  const CFTypeRef element = GetParam().make();
  const auto classes = ClassesReadOut(element);
  CFRelease(element);
  ASSERT_EQ(classes.size(), 8u);
  for (size_t i = 0; i < classes.size(); ++i) {
    EXPECT_EQ(classes[i], GetParam().expected) << "read-out " << i << ": " << classes[i].name();
  }
}

INSTANTIATE_TEST_SUITE_P(
    MutableElements, ReadOut,
    ::testing::Values(
        ReadOutCase{
            "Array",
            [] { return CFTypeRef(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks)); },
            typeid(CFArray)},
        ReadOutCase{"Dictionary",
                    [] {
                      return CFTypeRef(CFDictionaryCreateMutable(nullptr, 0,
                                                                 &kCFTypeDictionaryKeyCallBacks,
                                                                 &kCFTypeDictionaryValueCallBacks));
                    },
                    typeid(CFDictionary)},
        ReadOutCase{"Data", [] { return CFTypeRef(CFDataCreateMutable(nullptr, 0)); },
                    typeid(CFData)},
        ReadOutCase{"String", [] { return CFTypeRef(CFStringCreateMutable(nullptr, 0)); },
                    typeid(CFString)}),
    [](const auto& info) { return std::string(info.param.name); });

using Variants = fw::ArrayPtr<fw::Variant>;

Variants ArrayOf(const fw::Variant& value) { return value.ObjectValue<fw::Array<fw::Variant>>(); }

// ["x", "y"] as converted, or a note of what came instead.
::testing::AssertionResult IsInner(const fw::Variant& value) {
  const Variants inner = ArrayOf(value);
  if (!inner)
    return ::testing::AssertionFailure() << "not an array (nil: " << value.IsNull() << ")";
  if (inner->Ubound() != 1 || (*inner)(0).StringValue() != fw::String("x") ||
      (*inner)(1).StringValue() != fw::String("y")) {
    return ::testing::AssertionFailure() << "an array of " << inner->Ubound() + 1 << " entries";
  }
  return ::testing::AssertionSuccess();
}

class Conversion : public LayerTest {
 protected:
  std::shared_ptr<CFArray> inner_ = CFArray::New(Texts({"x", "y"}));

  // [inner, "z", inner]
  std::shared_ptr<CFMutableArray> Parent() const {
    auto parent = CFMutableArray::New(0);
    parent->Append(inner_);
    parent->Append(CFString::New("z"));
    parent->Append(inner_);
    return parent;
  }
};

// Each conversion starts afresh: what the last one met does not count as met again.
TEST_F(Conversion, SameContainerConvertsAlikeEveryTime) {
  const auto parent = Parent();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    EXPECT_TRUE(IsInner(inner_->VariantValue()));
    const Variants converted = ArrayOf(parent->VariantValue());
    ASSERT_TRUE(converted);
    ASSERT_EQ(converted->Ubound(), 2);
    EXPECT_TRUE(IsInner((*converted)(0)));
    EXPECT_TRUE(IsInner((*converted)(2)));
  }
}

// A container met twice in one conversion, but not inside itself, is no repeat.
TEST_F(Conversion, SubContainerSharedByTwoParents) {
  const auto first = Parent();
  const auto second = Parent();
  auto both = CFMutableArray::New(0);
  both->Append(first);
  both->Append(second);
  const Variants converted = ArrayOf(both->VariantValue());
  ASSERT_TRUE(converted);
  ASSERT_EQ(converted->Ubound(), 1);
  for (int64_t parent = 0; parent <= 1; ++parent) {
    const Variants entries = ArrayOf((*converted)(parent));
    ASSERT_TRUE(entries) << parent;
    EXPECT_TRUE(IsInner((*entries)(0))) << parent;
    EXPECT_TRUE(IsInner((*entries)(2))) << parent;
  }
  const Variants alone = ArrayOf(second->VariantValue());
  ASSERT_TRUE(alone);
  EXPECT_TRUE(IsInner((*alone)(0)));
}

TEST_F(Conversion, DictionaryValuesSharingAContainer) {
  auto dictionary = CFMutableDictionary::New();
  dictionary->Value(CFString::New("a"), inner_);
  dictionary->Value(CFString::New("b"), inner_);
  auto outer = CFMutableDictionary::New();
  outer->Value(CFString::New("first"), dictionary);
  outer->Value(CFString::New("second"), dictionary);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const auto converted = outer->VariantValue().ObjectValue<fw::Dictionary>();
    ASSERT_TRUE(converted);
    for (const char* key : {"first", "second"}) {
      const auto nested = std::as_const(*converted).Value(key).ObjectValue<fw::Dictionary>();
      ASSERT_TRUE(nested) << key;
      EXPECT_TRUE(IsInner(std::as_const(*nested).Value("a"))) << key;
      EXPECT_TRUE(IsInner(std::as_const(*nested).Value("b"))) << key;
    }
  }
}

}  // namespace
