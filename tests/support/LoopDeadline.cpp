#include "tests/support/LoopDeadline.h"

#include <QTimer>

#include "framework/Functions.h"

namespace fw::testing {

struct LoopDeadline::State {
  QTimer timer;
  bool expired = false;
};

LoopDeadline::LoopDeadline(int ms) : state_(std::make_unique<State>()) {
  state_->timer.setSingleShot(true);
  State* state = state_.get();
  QObject::connect(&state->timer, &QTimer::timeout, [state] {
    state->expired = true;
    // Quit, not a bare exit of the Qt loop: a modal loop ends on the recorded quit.
    Quit(124);
  });
  state_->timer.start(ms);
}

LoopDeadline::~LoopDeadline() = default;

bool LoopDeadline::Expired() const { return state_->expired; }

}  // namespace fw::testing
