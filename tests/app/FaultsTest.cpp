// The clock in a hostile environment: a date command that hangs, and a resources folder whose
// files could block the clock or cannot be read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>

#include "app/BfnLogo.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/FilePermissions.h"

namespace talvenor::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using fw::testing::WithFilePermissionsEnforced;

using FaultsTest = AppTest;

// The first refresh runs before the window is shown: a date that hangs is ended by the shell's
// time limit, the window still appears, showing what the date printed (here nothing), and the
// refresh goes on.
TEST_F(FaultsTest, ClockWindowAppearsAndRefreshesWhenDateTimesOut) {
  services->shellHook = [](const std::string&) { return fw::ShellOutput{"", 143, true}; };
  auto console = OpenClock();
  EXPECT_TRUE(console->Visible());
  EXPECT_EQ(fw::NotNil(console->textTime()).Text(), "");

  services->shellHook = nullptr;
  services->Advance(1000);
  EXPECT_EQ(DateRuns(), 2);
  EXPECT_EQ(fw::NotNil(console->textTime()).Text(), "12:34");
}

// Runs `call` and fails, rather than hangs, when it waits on the FIFO at `fifo`.
void WithoutWaitingOn(const fs::path& fifo, const std::function<void()>& call) {
  auto pending = std::async(std::launch::async, call);
  if (pending.wait_for(5s) != std::future_status::ready) {
    ADD_FAILURE() << "waited on the FIFO " << fifo;
    int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) close(writer);
  }
  pending.get();
}

// One story, as the steps share the resources folder (and a logo once read would be kept; none
// is ever readable here).
TEST_F(FaultsTest, ResourcesThatCannotBeReadAreAsGoodAsMissing) {
  const fs::path folder = ResourcesFolder();
  const fs::path manual = folder / "Users Manual.pdf";
  const fs::path logo = folder / "bfnlogo.png";
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ofstream(manual) << "%PDF-1.4\n";

  // A folder that cannot be read: the manual command says the manual is not available, as it
  // does for a missing folder, and the logo stays blank.
  fs::permissions(folder, fs::perms::none);
  WithFilePermissionsEnforced([&] {
    ASSERT_NE(access(folder.c_str(), R_OK), 0) << "permissions do not bind this thread";
    EXPECT_FALSE(fw::NotNil(App()).HelpTalvenorHelp_Action());
    EXPECT_FALSE(x_bfnlogo::bfnlogo());
  });
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  EXPECT_EQ(services->messages,
            std::vector<std::string>{"Talvenor Users Manual is not available."});
  EXPECT_TRUE(services->documents.empty());

  // A logo that is a FIFO: the About window opens at once, with a blank canvas.
  mkfifo(logo.c_str(), 0644);
  WithoutWaitingOn(logo, [] { EXPECT_FALSE(x_bfnlogo::bfnlogo()); });
  ASSERT_FALSE(HasFailure());  // the window (widgets: this thread only) would wait as well
  auto about = AboutWindow();
  EXPECT_FALSE(fw::NotNil(about->LogoCanvas()).Backdrop());
  about->Close();

  // A logo file that cannot be read: blank too.
  fs::remove(logo);
  std::ofstream(logo) << "not read";
  fs::permissions(logo, fs::perms::none);
  WithFilePermissionsEnforced([] { EXPECT_FALSE(x_bfnlogo::bfnlogo()); });

  // A manual that is a FIFO is not handed to a viewer that would hang on it.
  services->messages.clear();
  fs::remove(manual);
  mkfifo(manual.c_str(), 0644);
  EXPECT_FALSE(fw::NotNil(App()).HelpTalvenorHelp_Action());
  EXPECT_TRUE(services->documents.empty());
  EXPECT_TRUE(services->messages.empty());

  fs::remove_all(folder);
}

}  // namespace
}  // namespace talvenor::testing
