// Containers nested far deeper than a machine stack could follow level by level, made, compared,
// released and converted through the layer.
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "LayerTest.h"
#include "corefoundation/CFType.h"
#include "corefoundation/ConversionGuard.h"
#include "framework/core/Dictionary.h"
#include "framework/core/Exceptions.h"

namespace {

using CoreFoundation::CFType;
using CoreFoundation::ConversionGuard;

constexpr int kDeep = 100000;

// How one level holds the next.
enum class Nesting { kArray, kDictionaryValue, kDictionaryKey };

// CTest names a test with its parameter printed.
void PrintTo(Nesting nesting, std::ostream* out) {
  switch (nesting) {
    case Nesting::kArray:
      *out << "Arrays";
      return;
    case Nesting::kDictionaryValue:
      *out << "DictionaryValues";
      return;
    case Nesting::kDictionaryKey:
      *out << "DictionaryKeys";
      return;
  }
}

CFTypeRef NewLevel(Nesting nesting, CFTypeRef inner, CFStringRef other) {
  const void* values[] = {inner};
  const void* others[] = {other};
  switch (nesting) {
    case Nesting::kArray:
      return CFArrayCreate(nullptr, values, 1, &kCFTypeArrayCallBacks);
    case Nesting::kDictionaryValue:
      return CFDictionaryCreate(nullptr, others, values, 1, &kCFTypeDictionaryKeyCallBacks,
                                &kCFTypeDictionaryValueCallBacks);
    case Nesting::kDictionaryKey:
      return CFDictionaryCreate(nullptr, values, others, 1, &kCFTypeDictionaryKeyCallBacks,
                                &kCFTypeDictionaryValueCallBacks);
  }
  return nullptr;
}

class DeepLayerNests : public LayerTest, public ::testing::WithParamInterface<Nesting> {
 protected:
  // `levels` containers around a string holding `leaf`, made by the platform level by level
  // (quicker than through the layer, which adds nothing deep to making them) and wrapped by the
  // factory.
  std::shared_ptr<CFType> Nest(int levels, const char* leaf = "leaf") const {
    const fw::CFStringRef other = PlatformString("other");
    CFTypeRef inner = PlatformString(leaf).Detach();
    for (int level = 0; level < levels; ++level) {
      CFTypeRef outer = NewLevel(GetParam(), inner, other.Get());
      CFRelease(inner);
      inner = outer;
    }
    return CFType::NewObject(inner, true, 0);
  }
};

// How many containers a converted value nests, down to its string.
int ConvertedLevels(fw::Variant value) {
  int levels = 0;
  for (;; ++levels) {
    if (auto array = value.ObjectValue<fw::Array<fw::Variant>>()) {
      value = (*array)(0);
    } else if (auto dictionary = value.ObjectValue<fw::Dictionary>()) {
      value = (*dictionary->Keys())(0).StringValue() == fw::String("other")
                  ? (*dictionary->Values())(0)
                  : (*dictionary->Keys())(0);
    } else {
      return value.StringValue() == fw::String("leaf") ? levels : -1;
    }
  }
}

// Releasing the outermost released each level from inside the last; comparing past 512 levels
// answered "not equal".
TEST_P(DeepLayerNests, WithEqualContentAreEqual) { EXPECT_TRUE(Nest(kDeep)->Equals(Nest(kDeep))); }

TEST_P(DeepLayerNests, DifferingOnlyAtTheBottomAreNotEqual) {
  EXPECT_FALSE(Nest(kDeep)->Equals(Nest(kDeep, "other leaf")));
}

// Converting calls itself once a level: past its bound it raises what a caller can catch, and
// leaves later conversions as they were.
TEST_P(DeepLayerNests, ConvertingPastTheBoundRaises) {
  EXPECT_THROW(Nest(kDeep)->VariantValue(), fw::StackOverflowException);
  EXPECT_EQ(ConvertedLevels(Nest(2)->VariantValue()), 2);
}

TEST_P(DeepLayerNests, ConvertUpToTheBound) {
  EXPECT_EQ(ConvertedLevels(Nest(ConversionGuard::kMaxDepth)->VariantValue()),
            ConversionGuard::kMaxDepth);
  EXPECT_THROW(Nest(ConversionGuard::kMaxDepth + 1)->VariantValue(), fw::StackOverflowException);
  // A careful caller catches the framework's own base class.
  EXPECT_THROW(Nest(ConversionGuard::kMaxDepth + 1)->VariantValue(), fw::RuntimeException);
}

INSTANTIATE_TEST_SUITE_P(Nesting, DeepLayerNests,
                         ::testing::Values(Nesting::kArray, Nesting::kDictionaryValue,
                                           Nesting::kDictionaryKey),
                         [](const ::testing::TestParamInfo<Nesting>& info) {
                           std::ostringstream name;
                           PrintTo(info.param, &name);
                           return name.str();
                         });

}  // namespace
