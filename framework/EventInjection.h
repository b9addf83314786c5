#pragma once

#include <cstdint>
#include <string>

namespace fw {

class Window;
class Control;
class Label;

enum class MouseButton { Left, Right, Middle };

struct Modifiers {
  bool shift = false;
  bool command = false;  // the Ctrl key
  bool option = false;   // the Alt key
};

// Deliver events through the same path as the user's: for tests and tools.
// (x, y) are relative to `over` when given, else to the window's client area.
void DispatchMouseDown(Window& window, Control* over, int32_t x, int32_t y,
                       MouseButton button = MouseButton::Left, Modifiers modifiers = {});
void DispatchKeyDown(Window& window, const std::string& key, Modifiers modifiers = {});
void DispatchMouseEnter(Label& label);
void DispatchMouseExit(Label& label);
void DispatchActivate(Window& window, bool active);
// The user chose the menu item of that name: see Application::HandleMenuItem.
bool ChooseMenuItem(const std::string& name);
// The user clicked the window's close box.
void CloseByUser(Window& window);

}  // namespace fw
