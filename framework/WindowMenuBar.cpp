// A window's menu bar: the framework's menu tree shown as the window's Qt menu bar.
#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "framework/Application.h"
#include "framework/Internal.h"
#include "framework/Menu.h"
#include "framework/Runtime.h"
#include "framework/Window.h"

namespace fw {
namespace detail {

namespace {

// Rebuilds the menu bars of the open windows once the current handler is over.
void ScheduleMenuRebuild() {
  static bool scheduled = false;
  if (scheduled || !QCoreApplication::instance()) return;
  scheduled = true;
  QTimer::singleShot(0, [] {
    scheduled = false;
    for (const auto& window : OpenWindows()) {
      if (window->MenuBar()) {
        RebuildMenuBar(*window);
        ApplyGeometry(*window);
      }
    }
  });
}

void AddItems(Window& window, const std::shared_ptr<MenuItem>& item, QWidget* into);

void AddItem(Window& window, const std::shared_ptr<MenuItem>& item, QWidget* into) {
  Window::Impl& w = window.impl();
  QString text = QString::fromStdString(item->Text());
  if (item->Count() > 0) {
    auto* menu = new QMenu(text, into);
    std::weak_ptr<Window> weak = window.weak_from_this();
    QObject::connect(menu, &QMenu::aboutToShow, menu, [weak] {
      // As a menu bar does when it opens: let the application enable its items first.
      std::shared_ptr<Window> self = weak.lock();
      if (!self) return;
      QtCallbackScope scope;
      if (auto app = GetAppObject()) RunHandler([&app] { PrepareMenus(*app); });
      RefreshMenuActions(*self);
    });
    into->addAction(menu->menuAction());
    w.actions.emplace_back(menu->menuAction(), item);
    AddItems(window, item, menu);
    return;
  }
  if (text == "-") {
    QAction* separator = new QAction(into);
    separator->setSeparator(true);
    into->addAction(separator);
    return;
  }
  auto* action = new QAction(text, into);
  if (!item->KeyboardShortcut().empty()) {
    action->setShortcut(QKeySequence(QString::fromStdString(item->KeyboardShortcut())));
  }
  std::string name = item->Name();
  QObject::connect(action, &QAction::triggered, action, [name] {
    QtCallbackScope scope;
    if (auto app = GetAppObject()) RunHandler([&app, &name] { app->HandleMenuItem(name); });
  });
  into->addAction(action);
  w.actions.emplace_back(action, item);
}

void AddItems(Window& window, const std::shared_ptr<MenuItem>& item, QWidget* into) {
  for (size_t i = 0; i < item->Count(); ++i) AddItem(window, item->Item(i), into);
}

}  // namespace

void RebuildMenuBar(Window& window) {
  Window::Impl& w = window.impl();
  if (!w.host) return;
  menuStructureChanged = &ScheduleMenuRebuild;
  QMenuBar* bar = w.host->menuBar();
  // clear() deletes the bar's own actions but not the menus hanging from it.
  for (QAction* action : bar->actions()) {
    if (QMenu* menu = action->menu(); menu && menu->parent() == bar) menu->deleteLater();
  }
  bar->clear();
  w.actions.clear();
  if (w.menuBar) AddItems(window, w.menuBar, bar);
  RefreshMenuActions(window);
}

void RefreshMenuActions(Window& window) {
  for (auto& [action, weakItem] : window.impl().actions) {
    std::shared_ptr<MenuItem> item = weakItem.lock();
    if (!action || !item) continue;
    action->setText(QString::fromStdString(item->Text()));
    action->setEnabled(item->Enabled());
  }
}

}  // namespace detail
}  // namespace fw
