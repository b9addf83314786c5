#include <filesystem>
#include <fstream>

#include "app/BfnLogo.h"
#include "tests/app/AppTestSupport.h"

namespace talvenor::testing {
namespace {

namespace fs = std::filesystem;

// A 2-by-2 PNG.
constexpr unsigned char kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xfd,
    0xd4, 0x9a, 0x73, 0x00, 0x00, 0x00, 0x11, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8,
    0xcf, 0xc0, 0x00, 0x44, 0x0c, 0x60, 0xf2, 0x3f, 0x00, 0x1b, 0xf2, 0x03, 0xfd, 0xf3, 0xe7,
    0x4b, 0xb1, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

void Write(const fs::path& path, const void* bytes, size_t size) {
  std::ofstream(path, std::ios::binary).write(static_cast<const char*>(bytes), size);
}

using LogoTest = AppTest;

// The logo is kept for the life of the process once read, so the whole story runs in one test in
// an executable of its own.
TEST_F(LogoTest, TriesAgainWhileMissingThenKeepsThePicture) {
  const fs::path folder = ResourcesFolder();
  const fs::path logo = folder / "bfnlogo.png";
  fs::remove_all(folder);

  // No resources folder: nil, and the About window opens with a blank canvas.
  EXPECT_FALSE(x_bfnlogo::bfnlogo());
  auto about = AboutWindow();
  EXPECT_FALSE(fw::NotNil(about->LogoCanvas()).Backdrop());
  about->Close();

  // A folder, but no picture there, then a file that is no picture: still nil.
  fs::create_directories(folder);
  EXPECT_FALSE(x_bfnlogo::bfnlogo());
  Write(logo, "not a picture", 13);
  EXPECT_FALSE(x_bfnlogo::bfnlogo());

  // A picture at last: read, and handed to the About window's canvas.
  Write(logo, kPng, sizeof kPng);
  auto picture = x_bfnlogo::bfnlogo();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Width(), 2);
  EXPECT_EQ(fw::NotNil(AboutWindow()->LogoCanvas()).Backdrop(), picture);

  // From then on the file is not read again.
  fs::remove_all(folder);
  EXPECT_EQ(x_bfnlogo::bfnlogo(), picture);
}

}  // namespace
}  // namespace talvenor::testing
