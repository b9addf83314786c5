// The keyboard as the quit check reads it on X11: keys held while another application has the
// focus count, the Q key is the key in the Q place whatever the layout, and asking costs no
// request to the server.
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

bool Run(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

bool Xdotool(const std::string& args) { return Run("xdotool " + args); }

// Switches the server's keyboard map as a user does. The test's own connection keeps the server
// from resetting the map when setxkbmap disconnects.
bool SetKeyboardMap(const std::string& args) { return Run("setxkbmap " + args); }

bool HaveSetxkbmap() { return Run("command -v setxkbmap"); }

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

// One keyboard map after another, each set while the application runs.
struct KeyboardMap {
  const char* setxkbmap;  // its arguments
  const char* typedAtQ;   // what the key in the Q place types
  const char* typedQ;     // the key that types q elsewhere, when it is elsewhere
};

class XKeyboardTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Xdotool("keyup Control_L keyup Control_R keyup q keyup a");
    if (mapChanged_) SetKeyboardMap("us");
  }

  void ExpectTheQuitKeyFollowsTheQPlace(std::initializer_list<KeyboardMap> maps) {
    for (const KeyboardMap& map : maps) {
      SCOPED_TRACE(std::string("setxkbmap ") + map.setxkbmap);
      mapChanged_ = true;
      ASSERT_TRUE(SetKeyboardMap(map.setxkbmap));
      ExpectCountsAsQ(map.typedAtQ);
      if (map.typedQ) ExpectNotCountedAsQ(map.typedQ);
    }
  }

  // Holds the key that xdotool names (by what it types under the layout now), and lets it go.
  void ExpectCountsAsQ(const std::string& key) {
    ASSERT_TRUE(Xdotool("keydown " + key));
    EXPECT_TRUE(Eventually([this] { return keyboard->AsyncKeyDown(kMacQ); })) << key;
    ASSERT_TRUE(Xdotool("keyup " + key));
    EXPECT_TRUE(Eventually([this] { return !keyboard->AsyncKeyDown(kMacQ); })) << key;
  }

  // Control goes down after the key: once Control is seen down, the key's event is in too.
  void ExpectNotCountedAsQ(const std::string& key) {
    ASSERT_TRUE(Xdotool("keydown " + key + " keydown Control_L"));
    ASSERT_TRUE(Eventually([this] { return keyboard->AsyncCommandKey(); }));
    EXPECT_FALSE(keyboard->AsyncKeyDown(kMacQ)) << key;
    ASSERT_TRUE(Xdotool("keyup Control_L keyup " + key));
    EXPECT_TRUE(Eventually([this] { return !keyboard->AsyncCommandKey(); }));
  }

  std::shared_ptr<fw::KeyboardState> keyboard = fw::Keyboard();

 private:
  bool mapChanged_ = false;
};

// The key code of the key that types `symbol`, for xdotool: given the Control_R key symbol,
// xdotool holds Control_L with it.
std::string KeyCodeOf(const char* symbol) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return symbol;
  KeyCode code = XKeysymToKeycode(display, XStringToKeysym(symbol));
  XCloseDisplay(display);
  return std::to_string(code);
}

// Either Control key is the Command key.
class XCommandKeyTest : public XKeyboardTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(XCommandKeyTest, SeesKeysHeldWhileAnotherApplicationHasTheFocus) {
  const std::string control = KeyCodeOf(GetParam());
  OtherApplication other;
  ASSERT_TRUE(other.HasFocus());
  EXPECT_FALSE(keyboard->AsyncCommandKey());
  ASSERT_TRUE(Xdotool("keydown " + control));
  EXPECT_TRUE(Eventually([this] { return keyboard->AsyncCommandKey(); }));
  EXPECT_FALSE(keyboard->AsyncKeyDown(kMacQ));
  ASSERT_TRUE(Xdotool("keydown q"));
  EXPECT_TRUE(Eventually([this] { return keyboard->AsyncKeyDown(kMacQ); }));
  ASSERT_TRUE(Xdotool("keyup q keyup " + control));
  EXPECT_TRUE(Eventually([this] { return !keyboard->AsyncKeyDown(kMacQ); }));
  EXPECT_TRUE(Eventually([this] { return !keyboard->AsyncCommandKey(); }));
}

INSTANTIATE_TEST_SUITE_P(BothControlKeys, XCommandKeyTest,
                         ::testing::Values("Control_L", "Control_R"),
                         [](const auto& info) { return std::string(info.param); });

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

constexpr KeyboardMap kUs = {"us", "q", nullptr};
// AZERTY: the Q place types a, and q sits in the A place.
constexpr KeyboardMap kFrench = {"fr", "a", "q"};
// Other key codes for the same places: the Q place is key code 20 here, 24 under evdev's.
constexpr KeyboardMap kOldMacintoshCodes = {"-keycodes 'macintosh(old)' us", "q", nullptr};

TEST_F(XKeyboardTest, TheQuitKeyFollowsTheQPlaceThroughLayoutChanges) {
  if (!HaveSetxkbmap()) GTEST_SKIP() << "setxkbmap is not installed";
  ExpectTheQuitKeyFollowsTheQPlace({kUs, kFrench, kUs, kOldMacintoshCodes, kFrench, kUs});
}

// Each of these must be the process's first question to show its fault, so CTest runs each in a
// process of its own (run with the others they pass without proving it).
using XFirstQuestionTest = XKeyboardTest;

TEST_F(XFirstQuestionTest, KeysHeldBeforeItCount) {
  ASSERT_TRUE(Xdotool("keydown Control_L keydown q"));
  EXPECT_TRUE(Eventually([this] { return keyboard->AsyncCommandKey(); }));
  EXPECT_TRUE(keyboard->AsyncKeyDown(kMacQ));
}

TEST_F(XFirstQuestionTest, FrenchLayoutFromTheStart) {
  if (!HaveSetxkbmap()) GTEST_SKIP() << "setxkbmap is not installed";
  ExpectTheQuitKeyFollowsTheQPlace({kFrench, kUs, kFrench});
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
