#include "framework/Shell.h"

#include "framework/Services.h"

namespace fw {

// A command ended for running over its time shows what it printed; one that printed nothing says
// so in a few words rather than leaving its reader blank.
void Shell::Execute(const std::string& command) {
  ShellOutput out = Services::Current().RunShell(command);
  result_ = std::move(out.output);
  if (out.timedOut && result_.empty()) result_ = kTimedOut;
  errorCode_ = out.exitCode;
}

}  // namespace fw
