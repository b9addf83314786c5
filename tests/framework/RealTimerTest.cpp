// The Timer control on the real services: one Qt timer per control, started again at each arming,
// as the clock does several times a minute.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "tests/framework/TestWindows.h"
#include "tests/support/FakeServices.h"

namespace fw::testing {
namespace {

class RealTimerTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    window = NewWindow();
    Services::Install(nullptr);
  }
  void TearDown() override {
    if (window) window->Close();
    FrameworkTest::TearDown();
  }

  static QList<QTimer*> AppTimers() {
    return QCoreApplication::instance()->findChildren<QTimer*>(Qt::FindDirectChildrenOnly);
  }

  // Runs the event loop until done() holds, for at most boundMs.
  static bool RunUntil(const std::function<bool()>& done, int boundMs) {
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(boundMs);
    while (!done() && bound.isActive()) loop.processEvents(QEventLoop::WaitForMoreEvents);
    return done();
  }

  int Fired() const {
    return static_cast<int>(std::count(window->log.begin(), window->log.end(), "Timer"));
  }

  std::shared_ptr<RecordingWindow> window;
};

TEST_F(RealTimerTest, ReArmingKeepsOneQtTimer) {
  QList<QTimer*> before = AppTimers();
  window->timer()->SetPeriod(60000);
  window->timer()->SetMode(1);
  QList<QTimer*> armed = AppTimers();
  ASSERT_EQ(armed.size(), before.size() + 1);
  for (int i = 0; i < 20; ++i) {
    window->timer()->SetMode(0);
    window->timer()->SetMode(i % 2 + 1);
  }
  EXPECT_EQ(AppTimers(), armed);
}

TEST_F(RealTimerTest, ClosingTheWindowLetsItsQtTimerGo) {
  QList<QTimer*> before = AppTimers();
  window->timer()->SetMode(1);
  std::shared_ptr<Timer> timer = window->timer();
  window->Close();
  window.reset();
  timer.reset();
  EXPECT_EQ(AppTimers(), before);
}

// The clock's own pattern: the action arms its timer again from inside the timer's callback.
TEST_F(RealTimerTest, AnActionThatReArmsRunsAgain) {
  window->onTimer = [](const std::shared_ptr<Timer>& timer) { timer->SetMode(1); };
  window->timer()->SetPeriod(5);
  window->timer()->SetMode(1);
  EXPECT_TRUE(RunUntil([this] { return Fired() >= 3; }, 5000));
}

TEST_F(RealTimerTest, ModeZeroStopsARunThatIsDue) {
  window->timer()->SetPeriod(0);
  window->timer()->SetMode(2);
  window->timer()->SetMode(0);
  // The zero-length run would be the first thing the loop does; a later one proves the loop ran.
  bool later = false;
  QTimer::singleShot(20, [&later] { later = true; });
  RunUntil([&later] { return later; }, 5000);
  EXPECT_EQ(Fired(), 0);
}

}  // namespace
}  // namespace fw::testing
