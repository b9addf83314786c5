#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <functional>
#include <thread>

namespace fw::testing {

// Runs `body` on a thread of its own that file permissions bind. Root reads and enters anything
// through its override capabilities, so a file of mode 000 is no test there; this thread gives
// those capabilities up (other threads keep theirs), and an unreadable file means the same for
// root as for any user.
inline void WithFilePermissionsEnforced(const std::function<void()>& body) {
  std::thread thread([&body] {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) == 0) {
      for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        data[CAP_TO_INDEX(capability)].effective &= ~CAP_TO_MASK(capability);
        data[CAP_TO_INDEX(capability)].permitted &= ~CAP_TO_MASK(capability);
      }
      syscall(SYS_capset, &header, data);
    }
    body();
  });
  thread.join();
}

}  // namespace fw::testing
