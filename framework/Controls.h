#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/Event.h"
#include "framework/Properties.h"
#include "framework/Services.h"

class QLabel;

namespace fw {

class Window;
class Picture;

// A control of a window. Created on its own, then handed to Window::AddControl.
class Control : public PropertyTarget, public std::enable_shared_from_this<Control> {
 public:
  Control();
  ~Control() override;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  int32_t Left() const { return left_; }
  void SetLeft(int32_t left);
  int32_t Top() const { return top_; }
  void SetTop(int32_t top);
  int32_t Width() const { return width_; }
  void SetWidth(int32_t width);
  int32_t Height() const { return height_; }
  void SetHeight(int32_t height);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  // The window the control belongs to; nullptr before AddControl or once the window is gone.
  std::shared_ptr<fw::Window> Window() const { return window_.lock(); }
  bool IsClosed() const { return closed_; }

  // "Name", "Left", "Top", "Width", "Height", "Visible", "Enabled"; others are ignored.
  void SetProperty(const std::string& name, const PropertyValue& value) override;

  // Used by the window.
  void AttachTo(const std::shared_ptr<fw::Window>& window);
  virtual void RaiseOpen() {}
  virtual void Close();

  struct View;
  View* view() const { return view_.get(); }

 protected:
  // Pushes the control's whole state to what shows on screen, once its view is made.
  virtual void Refresh();
  virtual void CreateView();

  std::unique_ptr<View> view_;

 private:
  void ApplyGeometry();
  void ApplyVisible();
  void ApplyEnabled();

  std::string name_;
  int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
  bool closed_ = false;
  std::weak_ptr<fw::Window> window_;
};

// Runs its Action through the services' timers. Mode 0 is off, 1 runs Action once, one Period
// after the mode was set (setting 1 again starts the countdown anew), 2 runs it every Period.
class Timer : public Control {
 public:
  ~Timer() override;
  void Constructor() {}

  int32_t Period() const { return period_; }
  void SetPeriod(int32_t ms);
  int32_t Mode() const { return mode_; }
  void SetMode(int32_t mode);

  Event<void(const std::shared_ptr<Timer>&)> Action;

  // "Period", "Mode" and the Control ones.
  void SetProperty(const std::string& name, const PropertyValue& value) override;
  void Close() override;

 private:
  void Arm();
  void Disarm();
  void Fire();

  int32_t period_ = 1000;
  int32_t mode_ = 0;
  bool armed_ = false;
  // Made on the first arming and started again at every later one.
  std::unique_ptr<ServiceTimer> clock_;
  const Services* clockServices_ = nullptr;
};

// Static text.
class Label : public Control {
 public:
  Label();
  ~Label() override;
  void Constructor() {}

  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);
  // "System" is the desktop's default UI font; "Monaco" falls back to the fixed-width font.
  const std::string& TextFont() const { return textFont_; }
  void SetTextFont(const std::string& font);
  // Points; 0 is the font's default size.
  double TextSize() const { return textSize_; }
  void SetTextSize(double size);
  int32_t TextUnit() const { return textUnit_; }
  void SetTextUnit(int32_t unit);
  Color TextColor() const { return textColor_; }
  void SetTextColor(Color color);
  // 0 left, 1 centre, 2 right.
  int32_t TextAlign() const { return textAlign_; }
  void SetTextAlign(int32_t align);
  bool Underline() const { return underline_; }
  void SetUnderline(bool underline);
  bool Bold() const { return bold_; }
  void SetBold(bool bold);
  bool Italic() const { return italic_; }
  void SetItalic(bool italic);
  bool Multiline() const { return multiline_; }
  void SetMultiline(bool multiline);
  // Shown as a tooltip; carriage returns break lines.
  const std::string& HelpTag() const { return helpTag_; }
  void SetHelpTag(const std::string& helpTag);

  // Without a handler of its own, a mouse-down goes to the window's Event_MouseDown.
  Event<bool(const std::shared_ptr<Label>&, int32_t, int32_t)> MouseDown;
  Event<void(const std::shared_ptr<Label>&)> MouseEnter;
  Event<void(const std::shared_ptr<Label>&)> MouseExit;

  void SetProperty(const std::string& name, const PropertyValue& value) override;

 protected:
  void Refresh() override;
  void CreateView() override;

 private:
  QLabel* Widget() const;
  void ApplyText();
  void ApplyFont();
  void ApplyColor();
  void ApplyAlignment();
  void ApplyHelpTag();

  std::string text_;
  std::string textFont_ = "System";
  double textSize_ = 0;
  int32_t textUnit_ = 0;
  Color textColor_{0x000000};
  int32_t textAlign_ = 0;
  bool underline_ = false, bold_ = false, italic_ = false, multiline_ = false;
  std::string helpTag_;
};

// A drawing area; here it shows its backdrop picture.
class Canvas : public Control {
 public:
  Canvas();
  ~Canvas() override;
  void Constructor() {}

  std::shared_ptr<Picture> Backdrop() const { return backdrop_; }
  // nullptr: no picture.
  void SetBackdrop(std::shared_ptr<Picture> picture);

 protected:
  void Refresh() override;
  void CreateView() override;

 private:
  void ApplyBackdrop();

  std::shared_ptr<Picture> backdrop_;
};

// A pop-up menu of text rows.
class ContextualMenu : public Control {
 public:
  ~ContextualMenu() override;

  void AddRow(const std::string& caption);
  void AddSeparator();
  const std::vector<MenuRow>& Rows() const { return rows_; }
  // Pops up the rows; raises Action with the chosen caption, nothing when dismissed.
  void Open();

  // Raised once, when the window that owns the menu is built.
  Event<void(const std::shared_ptr<ContextualMenu>&)> OpenEvent;
  Event<void(const std::shared_ptr<ContextualMenu>&, const std::string&)> Action;

  void RaiseOpen() override;

 private:
  std::vector<MenuRow> rows_;
};

}  // namespace fw
