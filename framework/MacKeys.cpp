// The keyboard as it is now, asked by Mac virtual key code. A letter's key code names a place on
// the keyboard, not a letter: 12 is the key in the Q position of an ANSI keyboard, whatever the
// layout makes it type. On X11 the answer is about that physical key, found by its XKB name.
#include <QGuiApplication>
#include <array>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "framework/Internal.h"

#if defined(TALVENOR_HAVE_X11)
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#endif

namespace fw::detail {
namespace {

// The letter keys by Mac virtual key code (ANSI layout): the letter printed on the key and the
// XKB name of its place (row AD is the Q row, AC the A row, AB the Z row).
struct MacLetterKey {
  int code;
  char letter;
  char xkbName[5];
};
constexpr MacLetterKey kMacLetters[] = {
    {0, 'A', "AC01"},  {1, 'S', "AC02"},  {2, 'D', "AC03"},  {3, 'F', "AC04"},  {4, 'H', "AC06"},
    {5, 'G', "AC05"},  {6, 'Z', "AB01"},  {7, 'X', "AB02"},  {8, 'C', "AB03"},  {9, 'V', "AB04"},
    {11, 'B', "AB05"}, {12, 'Q', "AD01"}, {13, 'W', "AD02"}, {14, 'E', "AD03"}, {15, 'R', "AD04"},
    {16, 'Y', "AD06"}, {17, 'T', "AD05"}, {31, 'O', "AD09"}, {32, 'U', "AD07"}, {34, 'I', "AD08"},
    {35, 'P', "AD10"}, {37, 'L', "AC09"}, {38, 'J', "AC07"}, {40, 'K', "AC08"}, {45, 'N', "AB06"},
    {46, 'M', "AB07"}};
constexpr size_t kLetterCount = std::size(kMacLetters);

// The modifiers go by what a key does, not where it is: a key the layout makes a Control key
// counts as Control.
enum Modifier { kControl, kShift, kAlt, kModifierCount };
constexpr int kMacShiftKey = 56, kMacOptionKey = 58, kMacControlKey = 59;

std::optional<Modifier> ModifierOf(int macKeyCode) {
  switch (macKeyCode) {
    case kMacCommandKey:
    case kMacControlKey:
      return kControl;
    case kMacShiftKey:
      return kShift;
    case kMacOptionKey:
      return kAlt;
    default:
      return std::nullopt;
  }
}

// Index in kMacLetters, or nothing for a key code that is no letter.
std::optional<size_t> LetterIndexOf(int macKeyCode) {
  for (size_t i = 0; i < kLetterCount; ++i) {
    if (kMacLetters[i].code == macKeyCode) return i;
  }
  return std::nullopt;
}

// Where the keyboard cannot be asked: the keys seen in the application's own key events, which
// carry what a key types.
bool SeenKeyDown(int macKeyCode) {
  if (std::optional<Modifier> modifier = ModifierOf(macKeyCode)) {
    constexpr int kQtKeys[kModifierCount] = {Qt::Key_Control, Qt::Key_Shift, Qt::Key_Alt};
    return KeySeenDown(kQtKeys[*modifier]);
  }
  std::optional<size_t> letter = LetterIndexOf(macKeyCode);
  return letter && KeySeenDown(Qt::Key_A + (kMacLetters[*letter].letter - 'A'));
}

#if defined(TALVENOR_HAVE_X11)

// The key codes that the questions need, as the server's keyboard map has them.
struct KeyCodes {
  std::array<KeyCode, kLetterCount> letters{};  // by index in kMacLetters; 0: no such key
  std::array<std::vector<KeyCode>, kModifierCount> modifiers;
};

constexpr KeySym kModifierSymbols[kModifierCount][2] = {
    {XK_Control_L, XK_Control_R}, {XK_Shift_L, XK_Shift_R}, {XK_Alt_L, XK_Alt_R}};

// The server's keyboard map, kept on a connection of our own that hears of every change of it (a
// new layout, new key codes): the map is read again at the first question after a change, and
// between changes a question sends no request.
class XKeyMap {
 public:
  explicit XKeyMap(Display* display) : display_(display) {
    own_ = XOpenDisplay(DisplayString(display));
    int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (own_ && XkbQueryExtension(own_, &opcode, &xkbEvent_, &error, &major, &minor)) {
      constexpr unsigned kChanges =
          XkbNewKeyboardNotifyMask | XkbMapNotifyMask | XkbNamesNotifyMask;
      hearsChanges_ = XkbSelectEvents(own_, XkbUseCoreKbd, kChanges, kChanges);
    }
  }
  ~XKeyMap() {
    if (own_) XCloseDisplay(own_);
  }
  XKeyMap(const XKeyMap&) = delete;
  XKeyMap& operator=(const XKeyMap&) = delete;

  const KeyCodes& Codes() {
    TakeChanges();
    if (stale_) {
      stale_ = false;
      if (!hearsChanges_ || !LoadByName()) LoadBySymbol();
    }
    return codes_;
  }

 private:
  // Reads what the server has sent so far, without waiting and without a request.
  void TakeChanges() {
    if (!hearsChanges_) return;
    while (XPending(own_) > 0) {
      XEvent event;
      XNextEvent(own_, &event);
      if (event.type == xkbEvent_) stale_ = true;
    }
  }

  // The letters by the names of their places, the modifiers by the symbols on their keys.
  bool LoadByName() {
    XkbDescPtr map = XkbGetMap(own_, XkbKeySymsMask, XkbUseCoreKbd);
    if (!map) return false;
    bool named =
        XkbGetNames(own_, XkbKeyNamesMask, map) == Success && map->names && map->names->keys;
    if (named) {
      codes_ = KeyCodes{};
      for (int code = map->min_key_code; code <= map->max_key_code; ++code) {
        TakeKey(map, static_cast<KeyCode>(code));
      }
    }
    XkbFreeKeyboard(map, 0, True);
    return named;
  }

  void TakeKey(XkbDescPtr map, KeyCode code) {
    const char* name = map->names->keys[code].name;
    for (size_t i = 0; i < kLetterCount; ++i) {
      if (std::strncmp(name, kMacLetters[i].xkbName, XkbKeyNameLength) == 0) {
        codes_.letters[i] = code;
      }
    }
    const KeySym* symbols = XkbKeySymsPtr(map, code);
    for (int s = 0; s < XkbKeyNumSyms(map, code); ++s) {
      for (int m = 0; m < kModifierCount; ++m) {
        if (symbols[s] == kModifierSymbols[m][0] || symbols[s] == kModifierSymbols[m][1]) {
          codes_.modifiers[m].push_back(code);
        }
      }
    }
  }

  // A server without XKB has no names for places: the letters go by what their keys type, in
  // the map as it was at the first question.
  void LoadBySymbol() {
    codes_ = KeyCodes{};
    for (size_t i = 0; i < kLetterCount; ++i) {
      codes_.letters[i] = XKeysymToKeycode(display_, XK_a + (kMacLetters[i].letter - 'A'));
    }
    for (int m = 0; m < kModifierCount; ++m) {
      for (KeySym symbol : kModifierSymbols[m]) {
        if (KeyCode code = XKeysymToKeycode(display_, symbol)) codes_.modifiers[m].push_back(code);
      }
    }
  }

  Display* display_;  // the application's
  Display* own_ = nullptr;
  int xkbEvent_ = -1;
  bool hearsChanges_ = false;
  bool stale_ = true;
  KeyCodes codes_;
};

// The X display of the running application, or one of our own when Qt runs on X11 without
// handing its display out.
Display* LookUpXDisplay() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
    if (Display* display = x11->display()) return display;
  }
  static Display* own = XOpenDisplay(nullptr);
  return own;
}

// Looked up once per application: the quit check asks several times a second.
struct XKeyboard {
  QGuiApplication* app = nullptr;  // the application the display belongs to
  Display* display = nullptr;
  std::unique_ptr<XKeyMap> map;
};

// Never destroyed: the application's end, which may come at exit, clears it, and a keyboard
// query from a static destructor still reads it. The static pointer keeps it reachable, which
// leak checkers accept.
XKeyboard& CurrentXKeyboard() {
  static auto* const keyboard = new XKeyboard;
  return *keyboard;
}

XKeyboard* XKeyboardOfApplication() {
  if (!qGuiApp) return nullptr;
  XKeyboard& keyboard = CurrentXKeyboard();
  if (keyboard.app != qGuiApp) {
    Display* display = LookUpXDisplay();
    keyboard = XKeyboard{qGuiApp, display, display ? std::make_unique<XKeyMap>(display) : nullptr};
    // A later application may come up at the same address with a display of its own.
    QObject::connect(qGuiApp, &QObject::destroyed, [] { CurrentXKeyboard() = XKeyboard{}; });
  }
  return keyboard.display ? &keyboard : nullptr;
}

bool IsDown(const char keys[32], KeyCode code) {
  return code != 0 && (keys[code / 8] & (1 << (code % 8)));
}

std::optional<bool> XKeyDown(int macKeyCode) {
  XKeyboard* keyboard = XKeyboardOfApplication();
  if (!keyboard) return std::nullopt;
  char keys[32] = {};
  if (!ReadKeymapFromEvents(DisplayString(keyboard->display), keys)) {
    XQueryKeymap(keyboard->display, keys);
  }
  const KeyCodes& codes = keyboard->map->Codes();
  if (std::optional<Modifier> modifier = ModifierOf(macKeyCode)) {
    for (KeyCode code : codes.modifiers[*modifier]) {
      if (IsDown(keys, code)) return true;
    }
    return false;
  }
  std::optional<size_t> letter = LetterIndexOf(macKeyCode);
  return letter && IsDown(keys, codes.letters[*letter]);
}

#else

std::optional<bool> XKeyDown(int) { return std::nullopt; }

#endif

}  // namespace

bool MacKeyDown(int macKeyCode) {
  if (std::optional<bool> down = XKeyDown(macKeyCode)) return *down;
  return SeenKeyDown(macKeyCode);
}

}  // namespace fw::detail
