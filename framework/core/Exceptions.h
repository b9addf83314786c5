#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace fw {

// Base of every exception the framework raises. The system's own code never adds a message; the
// framework fills one in where it has something to say (a missing function, say).
class RuntimeException : public std::runtime_error {
 public:
  RuntimeException() : std::runtime_error("") {}
  explicit RuntimeException(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

class NilObjectException : public RuntimeException {
 public:
  using RuntimeException::RuntimeException;
};

class TypeMismatchException : public RuntimeException {
 public:
  using RuntimeException::RuntimeException;
};

class OutOfBoundsException : public RuntimeException {
 public:
  using RuntimeException::RuntimeException;
};

class KeyNotFoundException : public RuntimeException {
 public:
  using RuntimeException::RuntimeException;
};

// Going on would nest calls deeper than the stack can be trusted to hold (converting containers
// nested thousands deep, say): raised instead of letting the process crash.
class StackOverflowException : public RuntimeException {
 public:
  using RuntimeException::RuntimeException;
};

// A function looked up by name was not there. The message names both the function and the library.
class FunctionNotFoundException : public RuntimeException {
 public:
  FunctionNotFoundException(std::string function, std::string library);
  const std::string& FunctionName() const { return function_; }
  const std::string& LibraryName() const { return library_; }

 private:
  std::string function_;
  std::string library_;
};

// Raises FunctionNotFoundException for `function` in `library`; never returns.
[[noreturn]] void RuntimeRaiseFunctionNotFoundException(const std::string& function,
                                                        const std::string& library);

// Using a nil object raises NilObjectException instead of dereferencing null.
template <class T>
T& NotNil(const std::shared_ptr<T>& object) {
  if (!object) throw NilObjectException();
  return *object;
}

template <class T>
T& NotNil(T* object) {
  if (!object) throw NilObjectException();
  return *object;
}

}  // namespace fw
