/*
 * Tests drive the window's "timer" control against fake services whose clock moves only when the
 * test advances it or sleeps, and count the "Timer" entries in the window's log. SetUp gives every
 * test a fresh window whose timer period is 1000 ms. Mode 0 never fires, mode 1 fires once after a
 * period and returns to mode 0, and mode 2 fires on every period. The remaining tests cover
 * restarting a countdown, re-arming from inside the action, and closing the window, which must
 * silence pending callbacks, later modes and the handlers of a window that is gone.
 */
#include <gtest/gtest.h>

#include "tests/framework/TestWindows.h"
#include "tests/support/FakeServices.h"

namespace fw::testing {
namespace {

class TimerTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    window = NewWindow();
    window->timer()->SetPeriod(1000);
  }
  int Fired() const {
    // Only exact "Timer" entries are counted, so other log lines do not affect the result.
    return static_cast<int>(std::count(window->log.begin(), window->log.end(), "Timer"));
  }
  std::shared_ptr<RecordingWindow> window;
};

struct ModeCase {
  int mode;
  int64_t advance;
  int fired;
  friend void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << "mode " << c.mode << " for " << c.advance << " ms";
  }
};

class TimerModeTest : public TimerTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(TimerModeTest, FiresAsTheModeSays) {
  window->timer()->SetMode(GetParam().mode);
  services->Advance(GetParam().advance);
  EXPECT_EQ(Fired(), GetParam().fired);
}

// Mode 2 over 3500 ms fires at 1000, 2000 and 3000, giving 3. Mode 1 fires once however long the
// run, and nothing fires at 999 ms.
INSTANTIATE_TEST_SUITE_P(Modes, TimerModeTest,
                         ::testing::Values(ModeCase{0, 5000, 0}, ModeCase{1, 999, 0},
                                           ModeCase{1, 1000, 1}, ModeCase{1, 5000, 1},
                                           ModeCase{2, 999, 0}, ModeCase{2, 3500, 3}));

TEST_F(TimerTest, SingleModeEndsInModeZero) {
  window->timer()->SetMode(1);
  services->Advance(1000);
  EXPECT_EQ(window->timer()->Mode(), 0);
  EXPECT_EQ(services->PendingTimers(), 0u);
}

TEST_F(TimerTest, SettingSingleModeAgainRestartsTheCountdown) {
  window->timer()->SetMode(1);
  services->Advance(600);
  // Setting mode 1 again at 600 ms moves the fire time to 1600 ms, so nothing fires at 1200 ms and
  // one fire happens at 1600 ms.
  window->timer()->SetMode(1);
  services->Advance(600);
  EXPECT_EQ(Fired(), 0);
  services->Advance(400);
  EXPECT_EQ(Fired(), 1);
}

TEST_F(TimerTest, ModeZeroStopsAPendingRun) {
  window->timer()->SetMode(1);
  window->timer()->SetMode(0);
  services->Advance(5000);
  EXPECT_EQ(Fired(), 0);
}

// The clock re-arms its timer at the end of every action and sleeps inside it.
TEST_F(TimerTest, AnActionThatRearmsAndSleepsRunsAgainWithinTheSpan) {
  window->onTimer = [this](const std::shared_ptr<Timer>& timer) {
    services->Sleep(700);
    timer->SetMode(1);
  };
  window->timer()->SetMode(1);
  // The first fire is at 1000 ms. Each action then sleeps 700 ms and re-arms for 1000 ms, putting
  // the next fire 1700 ms later, at 2700 and then 4400, for 3 fires in all.
  services->Advance(1000 + 1700 + 1700);
  EXPECT_EQ(Fired(), 3);
}

TEST_F(TimerTest, ClosingTheWindowStopsItsTimersForGood) {
  window->timer()->SetMode(2);
  window->Close();
  EXPECT_EQ(services->PendingTimers(), 0u);
  // Once the window is closed, setting a mode schedules nothing.
  window->timer()->SetMode(1);
  services->Advance(10000);
  EXPECT_EQ(Fired(), 0);
}

TEST_F(TimerTest, ActionThatClosesItsWindowEndsTheRepeats) {
  // The first action closes the window, so the repeat stops after exactly one fire.
  window->onTimer = [this](const std::shared_ptr<Timer>&) { window->Close(); };
  window->timer()->SetMode(2);
  services->Advance(5000);
  EXPECT_EQ(Fired(), 1);
}

// A single-shot already handed to the event loop must not run once its window is closed.
TEST_F(TimerTest, APendingCallbackOfAClosedWindowStaysSilent) {
  std::function<void()> pending;
  struct Capture : FakeServices {
    std::function<void()>* into;
    // This override records the fire callback and still delegates, so the timer is really
    // scheduled.
    uint64_t StartTimer(int ms, std::function<void()> fire) override {
      *into = fire;
      return FakeServices::StartTimer(ms, fire);
    }
  };
  auto capture = std::make_shared<Capture>();
  capture->into = &pending;
  Services::Install(capture);
  window->timer()->SetMode(1);
  // The capture is installed only around SetMode; after that the usual services are restored, so
  // pending holds the callback scheduled before Close.
  Services::Install(services);
  window->Close();
  ASSERT_TRUE(pending);
  pending();
  EXPECT_EQ(Fired(), 0);
}

TEST_F(TimerTest, BindingsDoNotKeepTheWindowAlive) {
  std::weak_ptr<RecordingWindow> weak = window;
  std::shared_ptr<Timer> timer = window->timer();
  window->Close();
  window.reset();
  EXPECT_TRUE(weak.expired());
  // The handler of a gone window does nothing.
  timer->Action.Raise(timer);
}

}  // namespace
}  // namespace fw::testing
