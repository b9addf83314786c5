#include "framework/Menu.h"

#include <atomic>

namespace fw {
namespace detail {
void (*menuStructureChanged)() = nullptr;
}  // namespace detail

namespace {
std::atomic<uint64_t> revision{1};
}  // namespace

MenuItem::~MenuItem() = default;

uint64_t MenuItem::Revision() { return revision.load(); }
void MenuItem::Changed() { ++revision; }

void MenuItem::SetName(const std::string& name) {
  name_ = name;
  Changed();
}

void MenuItem::SetText(const std::string& text) {
  text_ = text;
  Changed();
}

void MenuItem::SetAutoEnable(bool autoEnable) {
  autoEnable_ = autoEnable;
  Changed();
}

void MenuItem::SetKeyboardShortcut(const std::string& shortcut) {
  keyboardShortcut_ = shortcut;
  Changed();
}

void MenuItem::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Changed();
}

void MenuItem::Append(const std::shared_ptr<MenuItem>& item) {
  if (!item || item.get() == this) return;
  children_.push_back(item);
  Changed();
  // Menus already on screen show the new item too.
  if (detail::menuStructureChanged) detail::menuStructureChanged();
}

std::shared_ptr<MenuItem> MenuItem::Child(const std::string& name) const {
  for (const auto& child : children_) {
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
