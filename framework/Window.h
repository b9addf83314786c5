#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/Properties.h"

namespace fw {

class Control;
class MenuBar;

// A top-level window. Subclasses override the hooks; Constructor() raises them in order.
class Window : public PropertyTarget, public std::enable_shared_from_this<Window> {
 public:
  // The name under which the window is listed as the implicit window of its class, e.g.
  // "Console.Console".
  explicit Window(std::string implicitName);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Raises Layout, CreateControls, each control's Open event in creation order, then Event_Open,
  // and lists the window as the implicit window of its class until it closes. The window must be
  // owned by a shared_ptr.
  void Constructor();

  virtual void Layout() {}
  virtual void CreateControls() {}
  virtual void Event_Open() {}
  virtual bool Event_KeyDown(const std::string& key);
  // Coordinates in the window's client area.
  virtual bool Event_MouseDown(int32_t x, int32_t y);
  virtual void Event_Activate() {}
  virtual void Event_Deactivate() {}

  void Show();
  // Shows the window and returns once it is hidden or closed (or the application quits).
  void ShowModal();
  // Keeps the window and its controls.
  void Hide();
  // Ends the window and its controls: timers stop for good, the implicit instance is dropped.
  void Close();
  bool Visible() const;
  bool IsClosed() const;

  // Screen coordinates of the window's top left corner (the menu bar, if any, sits at the top).
  int32_t Left() const;
  void SetLeft(int32_t left);
  int32_t Top() const;
  void SetTop(int32_t top);
  // The size of the area the controls live in, menu bar excluded.
  int32_t Width() const;
  void SetWidth(int32_t width);
  int32_t Height() const;
  void SetHeight(int32_t height);
  std::string Title() const;
  void SetTitle(const std::string& title);

  std::shared_ptr<fw::MenuBar> MenuBar() const;
  void SetMenuBar(std::shared_ptr<fw::MenuBar> menuBar);

  // Registers the control under its name; the window owns it from then on.
  void AddControl(const std::string& name, std::shared_ptr<Control> control);
  // nullptr when there is none of that name.
  std::shared_ptr<Control> ControlByName(const std::string& name) const;
  size_t ControlCount() const;
  std::shared_ptr<Control> ControlAt(size_t index) const;

  const std::string& ImplicitName() const;

  // Window properties: "Placement", "Width", "Height", "MinWidth", "MinHeight", "MaxWidth",
  // "MaxHeight", "Frame", "Title", "FullScreen", "MenuBarVisible", "CloseButton", "Resizeable",
  // "MaximizeButton", "MinimizeButton", "Left", "Top"; others are ignored. "Visible" among them:
  // a window shows when its caller shows it, never while it is being built.
  void SetProperty(const std::string& name, const PropertyValue& value) override;

  // The window's settings as the properties left them.
  int32_t Frame() const;
  int32_t Placement() const;
  bool HasCloseButton() const;
  bool Resizeable() const;
  bool HasMinimizeButton() const;
  bool HasMaximizeButton() const;
  bool FullScreen() const;
  bool MenuBarVisible() const;
  int32_t MinWidth() const;
  int32_t MinHeight() const;
  int32_t MaxWidth() const;
  int32_t MaxHeight() const;

  struct Impl;
  Impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// The implicit window of a class, or nullptr when there is none (never built, or closed).
std::shared_ptr<Window> GetImplicitWindow(const std::string& implicitName);
// Every window built with Constructor() and not yet closed, oldest first.
std::vector<std::shared_ptr<Window>> OpenWindows();

}  // namespace fw
