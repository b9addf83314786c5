#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <utility>

#include "framework/Internal.h"
#include "framework/Services.h"

namespace fw {
namespace {

// Built on the services' one-off timers. Which services start and cancel is decided at each
// call, as for any other service.
class OneOffTimers : public ServiceTimer {
 public:
  explicit OneOffTimers(std::function<void()> fire)
      : state_(std::make_shared<State>(State{std::move(fire), 0})) {}
  ~OneOffTimers() override { Stop(); }

  void Start(int ms) override {
    Stop();
    std::weak_ptr<State> weak = state_;
    // The id is known only once StartTimer returns; the callback looks it up when it fires.
    auto id = std::make_shared<uint64_t>(0);
    *id = Services::Current().StartTimer(ms, [weak, id] {
      std::shared_ptr<State> state = weak.lock();
      // A cancelled run whose callback was already on its way stays silent.
      if (!state || *id == 0 || state->pending != *id) return;
      state->pending = 0;
      state->fire();
    });
    state_->pending = *id;
  }

  void Stop() override {
    if (state_->pending != 0) Services::Current().CancelTimer(state_->pending);
    state_->pending = 0;
  }

 private:
  struct State {
    std::function<void()> fire;
    uint64_t pending;
  };
  std::shared_ptr<State> state_;
};

class QtTimer : public ServiceTimer {
 public:
  explicit QtTimer(std::function<void()> fire)
      : state_(std::make_shared<State>(State{std::move(fire), false})) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;  // no event loop: it could never fire
    // A child of the application, so that it goes with the application at the latest.
    timer_ = new QTimer(app);
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    std::weak_ptr<State> weak = state_;
    QObject::connect(timer_, &QTimer::timeout, timer_, [weak] {
      std::shared_ptr<State> state = weak.lock();  // alive to the end, whatever fire does
      if (!state) return;
      detail::QtCallbackScope scope;
      state->firing = true;
      state->fire();
      state->firing = false;
    });
  }
  ~QtTimer() override {
    if (!timer_) return;
    timer_->stop();
    // Deleting the sender inside its own signal is not allowed.
    if (state_->firing) {
      timer_->deleteLater();
    } else {
      delete timer_.data();
    }
  }

  void Start(int ms) override {
    if (timer_) timer_->start(ms < 0 ? 0 : ms);
  }
  void Stop() override {
    if (timer_) timer_->stop();
  }

 private:
  struct State {
    std::function<void()> fire;
    bool firing;
  };
  std::shared_ptr<State> state_;
  QPointer<QTimer> timer_;
};

}  // namespace

std::unique_ptr<ServiceTimer> Services::NewTimer(std::function<void()> fire) {
  return std::make_unique<OneOffTimers>(std::move(fire));
}

namespace detail {

std::unique_ptr<ServiceTimer> NewQtTimer(std::function<void()> fire) {
  return std::make_unique<QtTimer>(std::move(fire));
}

}  // namespace detail
}  // namespace fw
