#pragma once

// The framework's own plumbing over Qt; never included by the application.

#include <QImage>
#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/Application.h"
#include "framework/Controls.h"
#include "framework/EventInjection.h"
#include "framework/FolderItem.h"
#include "framework/Menu.h"
#include "framework/Window.h"

class QAction;
class QMenu;

namespace fw {

// Hands Date the services' clock and the desktop's date form; done once when the services come
// in, which every program of the framework uses.
void InstallDateEnvironment();

struct Control::View {
  QPointer<QWidget> widget;
  // How often each part of the control's state was pushed to the widget.
  struct Pushes {
    int geometry = 0, visible = 0, enabled = 0;
    int text = 0, font = 0, color = 0, alignment = 0, helpTag = 0, picture = 0;
  } pushes;
};

struct Picture::Impl {
  QImage image;
};

struct Window::Impl {
  std::string implicitName;
  std::vector<std::pair<std::string, std::shared_ptr<Control>>> controls;
  std::shared_ptr<fw::MenuBar> menuBar;
  int32_t left = 0, top = 0, width = 100, height = 100;
  int32_t minWidth = 64, minHeight = 64, maxWidth = 32000, maxHeight = 32000;
  int32_t frame = 0, placement = 0;
  bool positionSet = false;
  bool closeButton = true, resizeable = true, minimizeButton = true, maximizeButton = true;
  bool fullScreen = false, menuBarVisible = true;
  std::string title;
  bool visible = false, closed = false;
  QPointer<QMainWindow> host;
  QPointer<QWidget> client;
  QPointer<QObject> clientEvents;
  // The menu shown in the window: which action stands for which item.
  std::vector<std::pair<QPointer<QAction>, std::weak_ptr<MenuItem>>> actions;
};

namespace detail {

// True when a QApplication exists: the Qt side of windows and controls is built only then.
bool HaveWidgets();

// What the event being handled recorded of the keyboard and mouse.
struct EventState {
  Modifiers modifiers;
  bool contextual = false;
};
EventState& CurrentEvent();
void RecordModifiers(Qt::KeyboardModifiers modifiers);
Modifiers FromQt(Qt::KeyboardModifiers modifiers);
Qt::KeyboardModifiers ToQt(const Modifiers& modifiers);
// Keys seen in key events, for platforms whose keyboard cannot be asked directly.
void RecordKey(int qtKey, bool down);
bool KeySeenDown(int qtKey);
// A window that loses the keyboard sees no more releases: what it saw held is not held any more.
void ForgetKeys();

// Whether the key of a Mac virtual key code is down now. Command is the Control key here.
inline constexpr int kMacCommandKey = 55;
bool MacKeyDown(int macKeyCode);

// The X keyboard in XQueryKeymap's form (one bit per key code), from the raw key events the X
// server sends, without asking the server; false where it cannot, and the server must be asked.
bool ReadKeymapFromEvents(const char* displayName, char keys[32]);

// Marks code running as a Qt callback: an exception must not unwind into Qt from there.
class QtCallbackScope {
 public:
  QtCallbackScope();
  ~QtCallbackScope();
};
// Re-raises an exception a handler left behind while it ran as a Qt callback.
void RethrowPending();

// The user's actions, as the widgets report them.
void MouseDownInWindow(Window& window, int32_t x, int32_t y, bool contextual,
                       Qt::KeyboardModifiers modifiers);
void MouseDownOnLabel(Label& label, int32_t x, int32_t y, bool contextual,
                      Qt::KeyboardModifiers modifiers);

// Wraps the application's style so that it loads what it needs only when it is needed; before the
// first widget, since a new style re-polishes every widget there is.
void UseLeanStyle();

// Builds, refreshes and tears down the window's Qt side.
void CreateHost(Window& window);
void DestroyHost(Window& window);
void ApplyGeometry(Window& window);
void ApplyFlags(Window& window);
void RebuildMenuBar(Window& window);
// Called when an item is appended anywhere; set once windows have a Qt side.
extern void (*menuStructureChanged)();
void RefreshMenuActions(Window& window);
QWidget* ClientWidget(const Window& window);

// What a menu bar does before a menu opens or a command runs: autoenabled items are enabled,
// then the application's Event_EnableMenuItems has its say.
void PrepareMenus(Application& app);

// A ServiceTimer on one QTimer of its own; it fires as a Qt callback.
std::unique_ptr<ServiceTimer> NewQtTimer(std::function<void()> fire);

// Puts the runtime back to its state before the first test.
void ResetRuntimeForTests();

// Exit code handed to Quit.
void RecordQuit(int exitCode);
bool QuitRequested();

}  // namespace detail
}  // namespace fw
