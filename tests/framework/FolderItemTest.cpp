// Files that could hang the application or that it may not read: pictures and documents are
// taken only from regular files that can be read, without ever waiting on one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>

#include "framework/FolderItem.h"
#include "tests/support/FakeServices.h"
#include "tests/support/FilePermissions.h"

namespace fw::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A 2-by-2 PNG.
constexpr unsigned char kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xfd,
    0xd4, 0x9a, 0x73, 0x00, 0x00, 0x00, 0x11, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8,
    0xcf, 0xc0, 0x00, 0x44, 0x0c, 0x60, 0xf2, 0x3f, 0x00, 0x1b, 0xf2, 0x03, 0xfd, 0xf3, 0xe7,
    0x4b, 0xb1, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

class FolderItemFilesTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    char pattern[] = "/tmp/talvenor-files-XXXXXX";
    folder_ = mkdtemp(pattern);
  }
  void TearDown() override {
    fs::remove_all(folder_);
    FrameworkTest::TearDown();
  }

  std::string Path(const char* name) const { return (folder_ / name).string(); }

  std::string Picture(const char* name, int mode = 0644) const {
    std::ofstream(Path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(kPng), sizeof kPng);
    fs::permissions(Path(name), static_cast<fs::perms>(mode));
    return Path(name);
  }

  std::string Fifo(const char* name) const {
    mkfifo(Path(name).c_str(), 0644);
    return Path(name);
  }

  // Runs `open` and fails, rather than hangs, when it waits on the FIFO at `fifo`: after a
  // bound, a writer is opened to let a blocked reader go.
  template <class Result>
  Result WithoutWaitingOn(const std::string& fifo, std::function<Result()> open) {
    auto pending = std::async(std::launch::async, std::move(open));
    if (pending.wait_for(5s) != std::future_status::ready) {
      ADD_FAILURE() << "waited on the FIFO " << fifo;
      int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) close(writer);
    }
    return pending.get();
  }

  fs::path folder_;
};

TEST_F(FolderItemFilesTest, PictureComesOnlyFromARegularFileThatCanBeRead) {
  EXPECT_TRUE(FolderItem(Picture("logo.png")).OpenAsPicture());

  const std::string fifo = Fifo("fifo.png");
  EXPECT_FALSE(WithoutWaitingOn<std::shared_ptr<fw::Picture>>(
      fifo, [&] { return FolderItem(fifo).OpenAsPicture(); }));

  fs::create_directory(Path("folder.png"));
  EXPECT_FALSE(FolderItem(Path("folder.png")).OpenAsPicture());
  EXPECT_FALSE(FolderItem("/dev/zero").OpenAsPicture());
  EXPECT_FALSE(FolderItem(Path("missing.png")).OpenAsPicture());

  // Larger than any picture worth reading: refused without reading it (the file is sparse).
  std::filesystem::copy_file(Picture("logo.png"), Path("huge.png"));
  fs::resize_file(Path("huge.png"), std::uintmax_t{64} << 20);
  EXPECT_FALSE(FolderItem(Path("huge.png")).OpenAsPicture());

  const std::string unreadable = Picture("unreadable.png", 0);
  WithFilePermissionsEnforced([&] {
    ASSERT_NE(access(unreadable.c_str(), R_OK), 0) << "permissions do not bind this thread";
    EXPECT_FALSE(FolderItem(unreadable).OpenAsPicture());
  });
}

TEST_F(FolderItemFilesTest, LaunchHandsOnOnlyWhatAViewerCanRead) {
  const std::string document = Picture("manual.pdf");
  const std::string unreadable = Picture("unreadable.pdf", 0);
  fs::create_directory(Path("folder"));
  const std::string fifo = Fifo("fifo.pdf");

  WithFilePermissionsEnforced([&] {
    FolderItem(document).Launch();
    FolderItem(Path("folder")).Launch();
    FolderItem(fifo).Launch();
    FolderItem(unreadable).Launch();
    FolderItem("/dev/null").Launch();
  });
  EXPECT_EQ(services->documents, (std::vector<std::string>{document, Path("folder")}));
}

}  // namespace
}  // namespace fw::testing
