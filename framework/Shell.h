#pragma once

#include <string>

namespace fw {

// Runs one command line as `/bin/sh -c` does and waits for it, for a bounded time.
class Shell {
 public:
  void Execute(const std::string& command);
  // What the last command printed, standard output and standard error as they came, up to a
  // bound; for a command ended for running over its time, what it printed until then, possibly
  // nothing.
  const std::string& Result() const { return result_; }
  int ErrorCode() const { return errorCode_; }

 private:
  std::string result_;
  int errorCode_ = 0;
};

}  // namespace fw
