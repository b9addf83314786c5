// The keyboard as the X server has it, kept from the raw key events it sends to a connection of
// our own. Raw events come for every key, whichever application has the keyboard focus, so the
// state is right for keys pressed while another application is active; reading it costs no round
// trip to the server, only a look at what the server has already sent.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "framework/Internal.h"

#if defined(TALVENOR_HAVE_XINPUT)
#include <xcb/xcb.h>
#include <xcb/xinput.h>
#endif

namespace fw::detail {

#if defined(TALVENOR_HAVE_XINPUT)
namespace {

class RawKeyMonitor {
 public:
  ~RawKeyMonitor() {
    if (connection_) xcb_disconnect(connection_);
  }

  // False when the server cannot send raw key events; the monitor is then of no use.
  bool Connect(const char* displayName) {
    int screenNumber = 0;
    connection_ = xcb_connect(displayName, &screenNumber);
    if (xcb_connection_has_error(connection_)) return false;
    const xcb_query_extension_reply_t* input = xcb_get_extension_data(connection_, &xcb_input_id);
    if (!input || !input->present) return false;
    opcode_ = input->major_opcode;
    // Raw events to every client, grabs or not, came with 2.1; 2.2 is what servers have.
    auto* version = xcb_input_xi_query_version_reply(
        connection_, xcb_input_xi_query_version(connection_, 2, 2), nullptr);
    bool recent = version && (version->major_version > 2 ||
                              (version->major_version == 2 && version->minor_version >= 1));
    std::free(version);
    if (!recent) return false;
    xcb_window_t root = RootOf(screenNumber);
    if (root == XCB_NONE) return false;
    struct {
      xcb_input_event_mask_t head;
      uint32_t mask;
    } select = {{XCB_INPUT_DEVICE_ALL_MASTER, 1},
                XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE};
    xcb_void_cookie_t selected =
        xcb_input_xi_select_events_checked(connection_, root, 1, &select.head);
    if (xcb_generic_error_t* error = xcb_request_check(connection_, selected)) {
      std::free(error);
      return false;
    }
    // Keys already down when we started listening; later events bring every change.
    auto* keymap = xcb_query_keymap_reply(connection_, xcb_query_keymap(connection_), nullptr);
    if (!keymap) return false;
    std::memcpy(keys_.data(), keymap->keys, keys_.size());
    std::free(keymap);
    return true;
  }

  // Takes in the events the server has sent so far; false once the connection is lost.
  bool Read(char keys[32]) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
      Take(event);
      std::free(event);
    }
    if (xcb_connection_has_error(connection_)) return false;
    std::memcpy(keys, keys_.data(), keys_.size());
    return true;
  }

 private:
  xcb_window_t RootOf(int screenNumber) const {
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; screens.rem > 0; ++i, xcb_screen_next(&screens)) {
      if (i == screenNumber) return screens.data->root;
    }
    return XCB_NONE;
  }

  void Take(const xcb_generic_event_t* event) {
    if ((event->response_type & 0x7F) != XCB_GE_GENERIC) return;
    const auto* raw = reinterpret_cast<const xcb_input_raw_key_press_event_t*>(event);
    if (raw->extension != opcode_ || raw->detail >= 256) return;
    auto bit = static_cast<uint8_t>(1u << (raw->detail % 8));
    if (raw->event_type == XCB_INPUT_RAW_KEY_PRESS) {
      keys_[raw->detail / 8] |= bit;
    } else if (raw->event_type == XCB_INPUT_RAW_KEY_RELEASE) {
      keys_[raw->detail / 8] &= static_cast<uint8_t>(~bit);
    }
  }

  xcb_connection_t* connection_ = nullptr;
  uint8_t opcode_ = 0;
  std::array<uint8_t, 32> keys_{};
};

}  // namespace

bool ReadKeymapFromEvents(const char* displayName, char keys[32]) {
  // One monitor for the process, made at the first question; a display that cannot serve one is
  // not asked again. Never destroyed: a keyboard query from a static destructor at exit still
  // finds it. The static pointer keeps it reachable, which leak checkers accept.
  struct Kept {
    std::unique_ptr<RawKeyMonitor> monitor;
    bool tried = false;
    std::string connectedTo;
  };
  static auto* const kept = new Kept;
  std::unique_ptr<RawKeyMonitor>& monitor = kept->monitor;
  std::string name = displayName ? displayName : "";
  if (!kept->tried || (monitor && name != kept->connectedTo)) {
    kept->tried = true;
    kept->connectedTo = name;
    monitor = std::make_unique<RawKeyMonitor>();
    if (!monitor->Connect(displayName)) monitor.reset();
  }
  if (monitor && !monitor->Read(keys)) monitor.reset();
  return monitor != nullptr;
}

#else

bool ReadKeymapFromEvents(const char*, char*) { return false; }

#endif

}  // namespace fw::detail
