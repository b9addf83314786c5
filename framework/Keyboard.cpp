#include "framework/Keyboard.h"

#include <algorithm>
#include <type_traits>
#include <vector>

#include "framework/Internal.h"
#include "framework/Services.h"

namespace fw {

bool KeyboardState::ShiftKey() const { return detail::CurrentEvent().modifiers.shift; }
bool KeyboardState::CommandKey() const { return detail::CurrentEvent().modifiers.command; }
bool KeyboardState::AsyncCommandKey() const { return Services::Current().AsyncCommandKey(); }
bool KeyboardState::AsyncKeyDown(int macVirtualKeyCode) const {
  return Services::Current().AsyncKeyDown(macVirtualKeyCode);
}

std::shared_ptr<KeyboardState> Keyboard() { return std::make_shared<KeyboardState>(); }

bool IsContextualClick() { return detail::CurrentEvent().contextual; }

namespace detail {

// Asked by a keyboard query from a static destructor at exit too: nothing here may be destroyed
// before then.
static_assert(std::is_trivially_destructible_v<EventState>);

EventState& CurrentEvent() {
  static constinit EventState state;
  return state;
}

Modifiers FromQt(Qt::KeyboardModifiers modifiers) {
  Modifiers m;
  m.shift = modifiers.testFlag(Qt::ShiftModifier);
  m.command = modifiers.testFlag(Qt::ControlModifier);
  m.option = modifiers.testFlag(Qt::AltModifier);
  return m;
}

Qt::KeyboardModifiers ToQt(const Modifiers& modifiers) {
  Qt::KeyboardModifiers m;
  if (modifiers.shift) m |= Qt::ShiftModifier;
  if (modifiers.command) m |= Qt::ControlModifier;
  if (modifiers.option) m |= Qt::AltModifier;
  return m;
}

void RecordModifiers(Qt::KeyboardModifiers modifiers) {
  CurrentEvent().modifiers = FromQt(modifiers);
}

namespace {
// Never destroyed: a keyboard query from a static destructor at exit, where no display can be
// asked, reads it. The static pointer keeps it reachable, which leak checkers accept.
std::vector<int>& KeysDown() {
  static auto* const keys = new std::vector<int>;
  return *keys;
}
}  // namespace

void RecordKey(int qtKey, bool down) {
  auto& keys = KeysDown();
  std::erase(keys, qtKey);
  if (down) keys.push_back(qtKey);
}

bool KeySeenDown(int qtKey) { return std::ranges::find(KeysDown(), qtKey) != KeysDown().end(); }

void ForgetKeys() { KeysDown().clear(); }

}  // namespace detail
}  // namespace fw
