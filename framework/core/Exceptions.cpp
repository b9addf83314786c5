/*
 * Builds the exception raised when a named function is missing, and a plain function that throws
 * it.
 */
#include "framework/core/Exceptions.h"

namespace fw {

// The base message is built from `function` and `library` before the members move them, because
// the base class is initialised first.
FunctionNotFoundException::FunctionNotFoundException(std::string function, std::string library)
    : RuntimeException("Could not find function \"" + function + "\" in library \"" + library +
                       "\""),
      function_(std::move(function)),
      library_(std::move(library)) {}

void RuntimeRaiseFunctionNotFoundException(const std::string& function,
                                           const std::string& library) {
  throw FunctionNotFoundException(function, library);
}

}  // namespace fw
