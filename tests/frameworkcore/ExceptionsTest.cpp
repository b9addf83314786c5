/*
 * Checks the framework's exception types: the function-not-found raise puts both names into its
 * fields and its message, NotNil dereferences or raises, and several subclasses are caught as
 * RuntimeException.
 */
#include "framework/core/Exceptions.h"

#include <gtest/gtest.h>

namespace {

TEST(Exceptions, FunctionNotFoundNamesFunctionAndLibrary) {
  try {
    fw::RuntimeRaiseFunctionNotFoundException("CFEqual", "Carbon.framework");
    // This line runs only if the raise returned normally, and then it fails the test.
    FAIL() << "did not raise";
  } catch (const fw::FunctionNotFoundException& e) {
    EXPECT_EQ(e.FunctionName(), "CFEqual");
    EXPECT_EQ(e.LibraryName(), "Carbon.framework");
    EXPECT_NE(e.Message().find("CFEqual"), std::string::npos);
    EXPECT_NE(e.Message().find("Carbon.framework"), std::string::npos);
  }
}

TEST(Exceptions, NotNilRaisesInsteadOfDereferencing) {
  std::shared_ptr<int> nil;
  EXPECT_THROW(fw::NotNil(nil), fw::NilObjectException);
  auto value = std::make_shared<int>(7);
  EXPECT_EQ(fw::NotNil(value), 7);
}

TEST(Exceptions, SubclassesAreRuntimeExceptions) {
  EXPECT_THROW(throw fw::TypeMismatchException(), fw::RuntimeException);
  EXPECT_THROW(throw fw::OutOfBoundsException(), fw::RuntimeException);
  EXPECT_THROW(throw fw::NilObjectException(), fw::RuntimeException);
}

}  // namespace
