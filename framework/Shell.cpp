#include "framework/Shell.h"

#include "framework/Services.h"

namespace fw {

// Only what the command printed: a caller shows it as it is, and a word of the framework's own
// would pass for the command's output.
void Shell::Execute(const std::string& command) {
  ShellOutput out = Services::Current().RunShell(command);
  result_ = std::move(out.output);
  errorCode_ = out.exitCode;
}

}  // namespace fw
