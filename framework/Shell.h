#pragma once

#include <string>

namespace fw {

// Runs one command line through `/bin/sh -c` and waits for it.
class Shell {
 public:
  void Execute(const std::string& command);
  // What the last command printed, standard output and standard error as they came.
  const std::string& Result() const { return result_; }
  int ErrorCode() const { return errorCode_; }

 private:
  std::string result_;
  int errorCode_ = 0;
};

}  // namespace fw
