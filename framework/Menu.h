#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace fw {

// A menu item, also a menu when it has children. The menu bar is the root of the tree.
class MenuItem : public std::enable_shared_from_this<MenuItem> {
 public:
  MenuItem() = default;
  virtual ~MenuItem();
  MenuItem(const MenuItem&) = delete;
  MenuItem& operator=(const MenuItem&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name);
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);
  bool AutoEnable() const { return autoEnable_; }
  void SetAutoEnable(bool autoEnable);
  // Empty: no shortcut.
  const std::string& KeyboardShortcut() const { return keyboardShortcut_; }
  void SetKeyboardShortcut(const std::string& shortcut);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  void Append(const std::shared_ptr<MenuItem>& item);
  // A direct child of that name, or nullptr.
  std::shared_ptr<MenuItem> Child(const std::string& name) const;
  // Depth-first search of the whole tree below this item (itself included).
  std::shared_ptr<MenuItem> Lookup(const std::string& name);
  size_t Count() const { return children_.size(); }
  // nullptr when out of range.
  std::shared_ptr<MenuItem> Item(size_t index) const;

 private:
  std::string name_;
  std::string text_;
  std::string keyboardShortcut_;
  bool autoEnable_ = true;
  bool enabled_ = true;
  std::vector<std::shared_ptr<MenuItem>> children_;
};

// Items the platform may place in its own spots; here they show where they were appended.
class AppleMenuItem : public MenuItem {};
class QuitMenuItem : public MenuItem {};
class MenuBar : public MenuItem {};

}  // namespace fw
