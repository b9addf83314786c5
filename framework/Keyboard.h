#pragma once

#include <memory>

namespace fw {

class KeyboardState {
 public:
  // The keys recorded with the mouse or key event being handled.
  bool ShiftKey() const;
  bool CommandKey() const;
  // The keys as they are now. Command is the Ctrl key here.
  bool AsyncCommandKey() const;
  // Mac virtual key codes: 12 is Q.
  bool AsyncKeyDown(int macVirtualKeyCode) const;
};

std::shared_ptr<KeyboardState> Keyboard();

// The mouse event being handled is a contextual click (the right button).
bool IsContextualClick();

}  // namespace fw
