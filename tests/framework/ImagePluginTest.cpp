// The clock's windows and its PNG logo need none of Qt's image format plug-ins; loading them costs
// a millisecond and a third of a megabyte at start.
#include <gtest/gtest.h>
#include <link.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstring>
#include <fstream>
#include <string>

#include "framework/FolderItem.h"
#include "tests/framework/TestWindows.h"
#include "tests/support/FakeServices.h"

namespace fw::testing {
namespace {

bool AnImagePluginIsLoaded() {
  bool found = false;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        if (info->dlpi_name && std::strstr(info->dlpi_name, "/imageformats/")) {
          *static_cast<bool*>(data) = true;
        }
        return 0;
      },
      &found);
  return found;
}

// 2 by 1 pixels, green and blue.
constexpr unsigned char kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
    0x00, 0x7b, 0x40, 0xe8, 0xdd, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
    0x9c, 0x63, 0xf8, 0xcf, 0x00, 0x04, 0xff, 0x01, 0x07, 0x00, 0x01, 0xff, 0xe2, 0x23,
    0x9e, 0x59, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
// A 1 by 1 pixel icon.
constexpr unsigned char kIco[] = {
    0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x20, 0x00,
    0x30, 0x00, 0x00, 0x00, 0x16, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x01, 0x00,
    0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0x7f, 0x09, 0x68, 0xb0};

class ImagePluginTest : public FrameworkTest {
 protected:
  template <size_t N>
  std::string Write(const char* name, const unsigned char (&bytes)[N]) {
    std::string path = QDir(dir.path()).filePath(name).toStdString();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), N);
    return path;
  }
  QTemporaryDir dir;
};

TEST_F(ImagePluginTest, AWindowWithAMenuBarAndAPngPictureLoadNone) {
  // Under CTest this is the process's only test, so a plug-in already loaded was loaded at start,
  // which is the fault itself; in a run of the whole program an earlier test may have loaded one.
  if (AnImagePluginIsLoaded()) {
    if (::testing::UnitTest::GetInstance()->test_to_run_count() > 1) {
      GTEST_SKIP() << "an earlier test in this process loaded one";
    }
    FAIL() << "an image plug-in was loaded before the window was made";
  }
  auto window = NewWindow();
  auto bar = std::make_shared<MenuBar>();
  auto help = std::make_shared<MenuItem>();
  help->SetText("Help");
  auto about = std::make_shared<MenuItem>();
  about->SetText("About");
  help->Append(about);
  bar->Append(help);
  window->SetMenuBar(bar);
  window->Show();
  std::shared_ptr<Picture> picture = GetFolderItem(Write("logo.png", kPng))->OpenAsPicture();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Width(), 2);
  EXPECT_FALSE(AnImagePluginIsLoaded());
}

// The PNG shortcut must not cost the other formats: they are still read, through their plug-in.
TEST_F(ImagePluginTest, OtherFormatsStillOpen) {
  std::shared_ptr<Picture> picture = GetFolderItem(Write("dot.ico", kIco))->OpenAsPicture();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Width(), 1);
}

TEST_F(ImagePluginTest, APngWithADifferentNameStillOpens) {
  EXPECT_NE(GetFolderItem(Write("logo.gif", kPng))->OpenAsPicture(), nullptr);
}

}  // namespace
}  // namespace fw::testing
