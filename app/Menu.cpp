/*
 * Builds the menu bar from a table of rows, making each item as the class its row names and
 * appending it to the bar or to a named parent. One shared bar is kept and built on demand. The
 * Help lookups go through the menu bar set on the application rather than through that shared
 * pointer, and cast each found item to the class its row gave it.
 */
#include "app/Menu.h"

#include <string>

#include "app/App.h"

namespace talvenor::app {
namespace {

enum class ItemClass { kMenuItem, kAppleMenuItem, kQuitMenuItem };

struct ItemRow {
  const char* name;
  ItemClass itemClass;
  const char* text;
  const char* parent;  // nullptr: the menu bar itself
};

// The items in the order they are built.
constexpr ItemRow kItems[] = {
    {"HelpMenu", ItemClass::kMenuItem, "Help", nullptr},
    {"HelpTalvenorHelp", ItemClass::kMenuItem, "Talvenor Help", "HelpMenu"},
    {"HelpAboutTalvenor", ItemClass::kAppleMenuItem, "About Talvenor", "HelpMenu"},
    {"HelpFollowusonTwitter", ItemClass::kAppleMenuItem, "Follow us on Twitter...", "HelpMenu"},
    {"HelpVisitOurWebsite", ItemClass::kAppleMenuItem, "Visit Our Website...", "HelpMenu"},
    {"HelpQuit", ItemClass::kQuitMenuItem, "Quit", "HelpMenu"},
};

// The plain case falls through to the shared return, so a value that no case names also yields a
// plain item.
std::shared_ptr<fw::MenuItem> NewItem(ItemClass itemClass) {
  switch (itemClass) {
    case ItemClass::kAppleMenuItem:
      return std::make_shared<fw::AppleMenuItem>();
    case ItemClass::kQuitMenuItem:
      return std::make_shared<fw::QuitMenuItem>();
    case ItemClass::kMenuItem:
      break;
  }
  return std::make_shared<fw::MenuItem>();
}

std::shared_ptr<Menu>& Instance() {
  static std::shared_ptr<Menu> instance;
  return instance;
}

}  // namespace

void Menu::Constructor() { Untitled2(); }

void Menu::Untitled2() {
  // Rows run in table order, and a parent must come before its children because Child(row.parent)
  // finds only items already appended: "HelpMenu" goes onto the bar first, then its five items go
  // under it.
  for (const ItemRow& row : kItems) {
    std::shared_ptr<fw::MenuItem> item = NewItem(row.itemClass);
    item->SetName(row.name);
    item->SetAutoEnable(true);
    item->SetText(row.text);
    item->SetKeyboardShortcut("");
    if (row.parent == nullptr) {
      Append(item);
    } else {
      fw::NotNil(Child(row.parent)).Append(item);
    }
  }
}

}  // namespace talvenor::app

namespace talvenor {
namespace {

std::shared_ptr<fw::MenuItem> LookupItem(const std::string& name) {
  return fw::NotNil(fw::NotNil(App()).MenuBar()).Lookup(name);
}

}  // namespace

std::shared_ptr<app::Menu> Menu() {
  std::shared_ptr<app::Menu>& instance = app::Instance();
  if (!instance) {
    instance = std::make_shared<app::Menu>();
    // The pointer is stored before Constructor runs, so a call to Menu() made while the bar is
    // being built returns this bar rather than building another.
    instance->Constructor();
  }
  return instance;
}

void ReleaseMenu() { app::Instance().reset(); }

std::shared_ptr<fw::QuitMenuItem> HelpQuit() {
  // The cast gives null when no item has the name or the item is of another class;
  // Event_EnableMenuItems meets that through NotNil.
  return std::dynamic_pointer_cast<fw::QuitMenuItem>(LookupItem("HelpQuit"));
}

std::shared_ptr<fw::AppleMenuItem> HelpVisitOurWebsite() {
  return std::dynamic_pointer_cast<fw::AppleMenuItem>(LookupItem("HelpVisitOurWebsite"));
}

std::shared_ptr<fw::AppleMenuItem> HelpFollowusonTwitter() {
  return std::dynamic_pointer_cast<fw::AppleMenuItem>(LookupItem("HelpFollowusonTwitter"));
}

std::shared_ptr<fw::AppleMenuItem> HelpAboutTalvenor() {
  return std::dynamic_pointer_cast<fw::AppleMenuItem>(LookupItem("HelpAboutTalvenor"));
}

}  // namespace talvenor
