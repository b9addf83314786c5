#pragma once

#include <memory>

namespace fw::testing {

// A bound on a test that runs the real event loop (or a real modal loop): when the loop has not
// ended by itself within the bound, the application quits, so that the test fails instead of
// hanging. Armed from construction to destruction.
class LoopDeadline {
 public:
  explicit LoopDeadline(int ms = 5000);
  ~LoopDeadline();
  LoopDeadline(const LoopDeadline&) = delete;
  LoopDeadline& operator=(const LoopDeadline&) = delete;

  // True once the bound ran out and the deadline ended the loop.
  bool Expired() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace fw::testing
