#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include "framework/Framework.h"
#include "framework/Internal.h"
#include "tests/support/FakeServices.h"
#include "tests/support/LoopDeadline.h"

namespace fw::testing {
namespace {

class CountingApp : public Application {
 public:
  void Event_Open() override {
    ++opens;
    Quit(exitCode);
  }
  int opens = 0;
  int exitCode = 3;
};

class RuntimeTest : public FrameworkTest {};

// Needs the real services: only they end the Qt event loop.
TEST_F(RuntimeTest, QuitFromOpenEndsTheLoopWithItsCode) {
  Services::Install(nullptr);
  auto app = std::make_shared<CountingApp>();
  int startups = 0;
  RunFrameworkInitialization([&] {
    ++startups;
    RuntimeRegisterAppObject(app);
  });
  EXPECT_EQ(app->opens, 0);  // not before the loop runs
  LoopDeadline deadline;
  RuntimeRun();
  ASSERT_FALSE(deadline.Expired()) << "Quit in Open did not end the loop";
  EXPECT_EQ(startups, 1);
  EXPECT_EQ(app->opens, 1);
  EXPECT_EQ(RuntimeExit(), 3);
}

TEST_F(RuntimeTest, ExceptionHelperHandsBackOnlyFrameworkExceptions) {
  auto nil = [](void*) { throw NilObjectException(); };
  auto fine = [](void* flag) { *static_cast<bool*>(flag) = true; };
  auto other = [](void*) { throw std::logic_error("not ours"); };
  bool ran = false;
  EXPECT_EQ(CallFunctionWithExceptionHandling(fine, &ran), nullptr);
  EXPECT_TRUE(ran);
  std::exception_ptr escaped = CallFunctionWithExceptionHandling(nil, nullptr);
  ASSERT_NE(escaped, nullptr);
  EXPECT_THROW(std::rethrow_exception(escaped), NilObjectException);
  EXPECT_THROW(CallFunctionWithExceptionHandling(other, nullptr), std::logic_error);
}

TEST_F(RuntimeTest, AFrameworkExceptionInAHandlerIsReportedAndTheLoopGoesOn) {
  RunHandler([] { throw NilObjectException(); });
  int after = 0;
  RunHandler([&after] { ++after; });
  EXPECT_EQ(after, 1);
}

// The last word on an exception nothing caught: the user's report names it and the process goes
// on to finalise.
TEST_F(RuntimeTest, UnhandledExceptionIsReportedAndReturns) {
  ::testing::internal::CaptureStderr();
  UnhandledException(std::make_exception_ptr(RuntimeException("boom")));
  std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("fw::RuntimeException: boom"), std::string::npos) << report;

  ::testing::internal::CaptureStderr();
  UnhandledException(std::make_exception_ptr(42));
  report = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("unknown type"), std::string::npos) << report;

  ::testing::internal::CaptureStderr();
  UnhandledException(nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(RuntimeTest, ReleaseModuleObjectsDropsWindowsAndTheApplication) {
  RuntimeRegisterAppObject(std::make_shared<Application>());
  auto window = std::make_shared<Window>("W.W");
  window->Constructor();
  std::weak_ptr<Window> weak = window;
  window.reset();
  ReleaseModuleObjects();
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(GetAppObject(), nullptr);
  EXPECT_EQ(GetImplicitWindow("W.W"), nullptr);
}

// The loop is over when the process winds down: what closed windows handed to deleteLater must
// still go, or it outlives the QApplication.
TEST_F(RuntimeTest, ExitDeletesWhatClosedWindowsLeftBehind) {
  auto window = std::make_shared<Window>("W.W");
  window->Constructor();
  QPointer<QMainWindow> host = window->impl().host.data();
  ASSERT_FALSE(host.isNull());
  window->Close();
  RuntimeExit();
  EXPECT_TRUE(host.isNull());
}

// Without keyboard access of its own the framework goes by the key events it saw; a window that
// loses the keyboard never sees the releases, so a Ctrl held then must not stay down for ever.
TEST_F(RuntimeTest, KeysSeenDownAreForgottenWhenTheWindowLosesTheKeyboard) {
  Services::Install(nullptr);
  auto window = std::make_shared<Window>("W.W");
  window->Constructor();
  QWidget* host = window->impl().host.data();
  ASSERT_NE(host, nullptr);
  for (int key : {Qt::Key_Control, Qt::Key_Q}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
    QCoreApplication::sendEvent(host, &press);
  }
  constexpr int kMacQ = 12;
  EXPECT_TRUE(Keyboard()->AsyncCommandKey());
  EXPECT_TRUE(Keyboard()->AsyncKeyDown(kMacQ));
  DispatchActivate(*window, false);
  EXPECT_FALSE(Keyboard()->AsyncCommandKey());
  EXPECT_FALSE(Keyboard()->AsyncKeyDown(kMacQ));
  window->Close();
}

// The real modal loop over Qt's event loop, with a timer of a millisecond.
TEST_F(RuntimeTest, RealModalLoopEndsWhenTheWindowHidesOrTheApplicationQuits) {
  Services::Install(nullptr);
  auto window = std::make_shared<Window>("calwindow.calwindow");
  window->Constructor();
  auto timer = std::make_shared<Timer>();
  window->AddControl("Timer1", timer);
  int fired = 0;
  timer->Action.Set([&](const std::shared_ptr<Timer>&) {
    ++fired;
    window->Hide();
  });
  timer->SetPeriod(1);
  timer->SetMode(1);
  {
    LoopDeadline deadline;
    window->ShowModal();
    ASSERT_FALSE(deadline.Expired()) << "hiding the window did not end the modal loop";
  }
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(window->Visible());

  timer->Action.Set([](const std::shared_ptr<Timer>&) { Quit(0); });
  timer->SetMode(1);
  {
    LoopDeadline deadline;
    window->ShowModal();
    ASSERT_FALSE(deadline.Expired()) << "quitting did not end the modal loop";
  }
  EXPECT_TRUE(window->Visible());  // still shown: the loop ended because the application quit
  window->Close();
}

// The real shell: fast commands only.
TEST(RealShellTest, MergesOutputAndErrorAndReportsTheExitStatus) {
  Services::Install(nullptr);
  Shell shell;
  shell.Execute("echo out; echo err 1>&2; exit 4");
  EXPECT_EQ(shell.Result(), "out\nerr\n");
  EXPECT_EQ(shell.ErrorCode(), 4);
  shell.Execute("printf '%s' \"a  b\"");
  EXPECT_EQ(shell.Result(), "a  b");
}

}  // namespace
}  // namespace fw::testing
