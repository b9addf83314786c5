#pragma once

#include <string>

namespace fw {

// Runs one command line as `/bin/sh -c` does and waits for it, for a bounded time.
class Shell {
 public:
  // What Result holds for a command that printed nothing before it was ended for running over
  // its time.
  static constexpr const char* kTimedOut = "timed out";

  void Execute(const std::string& command);
  // What the last command printed, standard output and standard error as they came.
  const std::string& Result() const { return result_; }
  int ErrorCode() const { return errorCode_; }

 private:
  std::string result_;
  int errorCode_ = 0;
};

}  // namespace fw
