// The keyboard as the quit check reads it on X11: keys held while another application has the
// focus count, and asking costs no request to the server.
#include <gtest/gtest.h>

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "framework/Keyboard.h"
#include "framework/Services.h"

// Last: its macros (None, Bool, Status) clash with names in the headers above.
#include <X11/Xlib.h>

namespace {

constexpr int kMacQ = 12;

bool Xdotool(const std::string& args) {
  return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()) == 0;
}

// The server takes the fake key from xdotool and the events reach us in their own time.
bool Eventually(const std::function<bool()>& holds, int boundMs = 3000) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
  while (!holds()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A window of another X client that holds the keyboard focus.
class OtherApplication {
 public:
  OtherApplication() : display_(XOpenDisplay(nullptr)) {
    if (!display_) return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 50, 50, 0, 0, 0);
    XSelectInput(display_, window_, StructureNotifyMask);
    XMapWindow(display_, window_);
    for (XEvent event; XNextEvent(display_, &event) == 0 && event.type != MapNotify;) {
    }
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XSync(display_, False);
  }
  ~OtherApplication() {
    if (display_) XCloseDisplay(display_);
  }
  bool HasFocus() const {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return display_ && focus == window_;
  }

 private:
  Display* display_;
  Window window_ = 0;
};

class XKeyboardTest : public ::testing::Test {
 protected:
  void TearDown() override { Xdotool("keyup ctrl q"); }
  std::shared_ptr<fw::KeyboardState> keyboard = fw::Keyboard();
};

TEST_F(XKeyboardTest, SeesKeysHeldWhileAnotherApplicationHasTheFocus) {
  OtherApplication other;
  ASSERT_TRUE(other.HasFocus());
  EXPECT_FALSE(keyboard->AsyncCommandKey());
  ASSERT_TRUE(Xdotool("keydown ctrl"));
  EXPECT_TRUE(Eventually([this] { return keyboard->AsyncCommandKey(); }));
  EXPECT_FALSE(keyboard->AsyncKeyDown(kMacQ));
  ASSERT_TRUE(Xdotool("keydown q"));
  EXPECT_TRUE(Eventually([this] { return keyboard->AsyncKeyDown(kMacQ); }));
  ASSERT_TRUE(Xdotool("keyup q keyup ctrl"));
  EXPECT_TRUE(Eventually([this] { return !keyboard->AsyncKeyDown(kMacQ); }));
  EXPECT_TRUE(Eventually([this] { return !keyboard->AsyncCommandKey(); }));
}

TEST_F(XKeyboardTest, AskingSendsNoRequestToTheServer) {
#if !defined(TALVENOR_HAVE_XINPUT)
  GTEST_SKIP() << "built without XInput 2: the keyboard is asked of the server each time";
#endif
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  ASSERT_NE(x11, nullptr);
  Display* display = x11->display();
  ASSERT_NE(display, nullptr);
  keyboard->AsyncCommandKey();  // the first question may set things up
  keyboard->AsyncKeyDown(kMacQ);
  unsigned long before = NextRequest(display);
  for (int i = 0; i < 20; ++i) {
    keyboard->AsyncCommandKey();
    keyboard->AsyncKeyDown(kMacQ);
  }
  EXPECT_EQ(NextRequest(display), before);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    std::printf("SKIP: not on X11\n");
    return 77;
  }
  return RUN_ALL_TESTS();
}
