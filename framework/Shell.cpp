#include "framework/Shell.h"

#include "framework/Services.h"

namespace fw {

void Shell::Execute(const std::string& command) {
  ShellOutput out = Services::Current().RunShell(command);
  result_ = std::move(out.output);
  errorCode_ = out.exitCode;
}

}  // namespace fw
