/*
 * Setters only store the item's fields. Append also calls the menuStructureChanged hook, when one
 * is set, so that menus on screen can show the change. Child looks only at direct children, Lookup
 * searches depth-first from the item itself, and Item reads by position.
 */
#include "framework/Menu.h"

namespace fw {
namespace detail {
// Null until a handler is set; Append checks it before calling.
void (*menuStructureChanged)() = nullptr;
}  // namespace detail

MenuItem::~MenuItem() = default;

void MenuItem::SetName(const std::string& name) { name_ = name; }

void MenuItem::SetText(const std::string& text) { text_ = text; }

void MenuItem::SetAutoEnable(bool autoEnable) { autoEnable_ = autoEnable; }

void MenuItem::SetKeyboardShortcut(const std::string& shortcut) { keyboardShortcut_ = shortcut; }

void MenuItem::SetEnabled(bool enabled) { enabled_ = enabled; }

void MenuItem::Append(const std::shared_ptr<MenuItem>& item) {
  // An item appended to itself would make Lookup recurse without end. The same item may still be
  // appended more than once.
  if (!item || item.get() == this) return;
  children_.push_back(item);
  // Menus already on screen show the new item too.
  if (detail::menuStructureChanged) detail::menuStructureChanged();
}

std::shared_ptr<MenuItem> MenuItem::Child(const std::string& name) const {
  for (const auto& child : children_) {
    // With duplicate names, the first child in append order is returned.
    if (child->Name() == name) return child;
  }
  return nullptr;
}

std::shared_ptr<MenuItem> MenuItem::Lookup(const std::string& name) {
  if (name_ == name) return shared_from_this();
  for (const auto& child : children_) {
    if (auto found = child->Lookup(name)) return found;
  }
  return nullptr;
}

std::shared_ptr<MenuItem> MenuItem::Item(size_t index) const {
  return index < children_.size() ? children_[index] : nullptr;
}

}  // namespace fw
